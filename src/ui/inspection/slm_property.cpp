/*
 * Presents one data handle as property rows. rowSpecs lists the rows in display order, and
 * readRows reads every row's value from the handle into an array indexed by row id. buildRows
 * creates the rows once, and refreshRows writes fresh values into them. While either of them runs,
 * loading_ is set, so the value changes they cause are not sent back. Any other change to a row
 * goes to writePropertyEdit with that row's id.
 */
#include "slm_property.h"

#include "SLMRendererBGFX/data/color_table.h"
#include "slm_property_edits.h"
#include "slm_property_timing.h"

#include <QStringList>

#include <utility>
#include <vector>

namespace {

enum class Place { Top, InGroup };  // InGroup: under the last group above

struct RowSpec {
    int32_t rowId;  // NoRow for a group
    const char* label;
    VariantProperty::Kind kind;
    Place place;
    // Name and value pairs set on the row as attributes, such as range, step, decimals or flag
    // names.
    std::vector<std::pair<const char*, QVariant>> attributes;
};

// Range attributes of floating rows are taken as 32-bit floats.
QVariant asFloat(float value)
{
    // Example: 0.01f becomes about 0.0099999998, the double nearest to the float, not 0.01.
    return double(value);
}

const std::pair<const char*, QVariant> readOnly{"readOnly", true};

// Each InGroup spec goes under the nearest Group spec above it.
std::vector<RowSpec> rowSpecs()
{
    using K = VariantProperty::Kind;
    constexpr int32_t group = SLMProperty::NoRow;
    std::vector<RowSpec> specs = {
        {1, "State", K::Text, Place::Top, {readOnly}},
        {2, "Error Code", K::Text, Place::Top, {readOnly}},
        {3, "Filename", K::Text, Place::Top, {readOnly}},
        {group, "Size", K::Group, Place::Top, {}},
        {4, "Width", K::Integer, Place::InGroup, {readOnly}},
        {5, "Height", K::Integer, Place::InGroup, {readOnly}},
        {6, "Pitch", K::Integer, Place::InGroup, {readOnly}},
        {7, "Format", K::Text, Place::InGroup, {readOnly}},
        {11, "Handle ID", K::Integer, Place::Top, {readOnly}},
        {8, "Color Table", K::Text, Place::Top, {readOnly}},
        {12, "Phase Wrap", K::Floating, Place::Top,
         {{"minimum", asFloat(0)}, {"maximum", asFloat(1000)}, {"singleStep", asFloat(0.01f)}, {"decimals", 6}}},
        {13, "Duration in Frames", K::Integer, Place::Top, {{"minimum", 1}, {"maximum", 1000}, {"singleStep", 1}}},
        {14, "Show Flags", K::Flags, Place::Top,
         {{"flagNames", QStringList{"PresentCentered", "PresentFitWithBars", "PresentFitNoBars", "PresentFitScreen",
                                    "PresentTiledCentered", "TransposeData", "FlipHorizontal", "FlipVertical",
                                    "InvertValues"}}}},
        {group, "Transform", K::Group, Place::Top, {}},
        // The handle keeps the shifts as 16-bit numbers.
        {15, "Shift X", K::Integer, Place::InGroup, {{"minimum", -32768}, {"maximum", 32767}, {"singleStep", 1}}},
        {16, "Shift Y", K::Integer, Place::InGroup, {{"minimum", -32768}, {"maximum", 32767}, {"singleStep", 1}}},
        {17, "Scale", K::Floating, Place::InGroup,
         {{"minimum", asFloat(0.01f)}, {"maximum", asFloat(100)}, {"singleStep", asFloat(0.1f)}, {"decimals", 3}}},
        {group, "Beam Manipulation", K::Group, Place::Top, {}},
        {18, "Steer X", K::Floating, Place::InGroup, {{"singleStep", asFloat(0.01f)}, {"decimals", 3}}},
        {19, "Steer Y", K::Floating, Place::InGroup, {{"singleStep", asFloat(0.01f)}, {"decimals", 3}}},
        {20, "Lens", K::Floating, Place::InGroup, {{"singleStep", asFloat(0.1f)}, {"decimals", 3}}},
        {21, "Gamma", K::Floating, Place::Top,
         {{"minimum", asFloat(0)}, {"maximum", asFloat(10)}, {"singleStep", asFloat(0.1f)}, {"decimals", 3}}},
        {22, "Cyclic Shift", K::Floating, Place::Top,
         {{"minimum", asFloat(0)}, {"maximum", asFloat(1)}, {"singleStep", asFloat(0.01f)}, {"decimals", 3}}},
        {group, "Timing", K::Group, Place::Top, {}},
    };
    // Appended after the Timing group spec, so every timing row lands in that group as read-only
    // text.
    for (const TimingRow& timing : timingRows)
        specs.push_back({timing.rowId, timing.label, K::Text, Place::InGroup, {readOnly}});
    return specs;
}

QString text(const char* value)
{
    // A null name gives an empty string.
    return value ? QString::fromLatin1(value) : QString();
}

// Every row's value, read from the handle once.
std::array<QVariant, SLMPropertyManager::RowCount> readRows(const SLMData& handle, uint32_t now)
{
    // Slots that no row uses stay invalid QVariants.
    std::array<QVariant, SLMPropertyManager::RowCount> values;
    values[1] = text(SLMData::stateName(handle.state.load()));
    values[2] = text(SLMData::errorText(handle.errorCode.load()));
    // The file name is cut at its first null character; without one, the whole string is kept.
    // "a.bmp" followed by zeros gives "a.bmp".
    values[3] = QString::fromStdWString(handle.fileName.substr(0, handle.fileName.find(L'\0')));
    const SLMData::Size size = handle.size();
    values[4] = int(size.width);
    values[5] = int(size.height);
    values[6] = int(size.pitch);
    std::string format;
    SLMData::formatName(size.format, format);
    values[7] = QString::fromStdString(format);
    values[11] = uint(handle.id());
    const std::shared_ptr<SLMData::ColorTable> table = handle.colorTable();
    // A null table or zero colours gives "<None>"; 256 colours give "256 Colors".
    values[8] = table && table->count > 0 ? QString::number(table->count) + QStringLiteral(" Colors")
                                          : QStringLiteral("<None>");
    values[12] = double(handle.phaseWrap.load());
    values[13] = handle.durationInFrames.load();
    // Only the low 16 bits reach the Flags row.
    values[14] = uint(handle.showFlags.load() & 0xFFFFu);
    const SLMData::Transform transform = handle.transform.load();
    values[15] = int(transform.shiftX);
    values[16] = int(transform.shiftY);
    values[17] = double(transform.scale);
    const SLMData::Beam beam = handle.beam();
    values[18] = double(beam.steerX);
    values[19] = double(beam.steerY);
    values[20] = double(beam.lens);
    values[21] = double(handle.gamma.load());
    values[22] = double(handle.cyclicShift.load());
    // The stamps are read once, so all timing rows are measured against the same snapshot and the
    // same now.
    const HandleStamps stamps = readStamps(handle);
    for (const TimingRow& timing : timingRows)
        values[timing.rowId] = timingText(timingSpan(timing.rowId, stamps, now));
    return values;
}

} // namespace

SLMProperty::SLMProperty(VariantPropertyManager* manager, Kind kind, const QString& label)
    : VariantProperty(manager, kind, label)
{
}

SLMProperty::~SLMProperty() = default;

SLMPropertyManager::SLMPropertyManager(const SLMDataRef& handle, QObject* parent)
    : VariantPropertyManager(parent), handle_(handle)
{
}

SLMPropertyManager::~SLMPropertyManager() = default;

VariantProperty* SLMPropertyManager::createProperty(VariantProperty::Kind kind, const QString& label)
{
    return new SLMProperty(this, kind, label);
}

QList<VariantProperty*> SLMPropertyManager::buildRows(uint32_t now)
{
    QList<VariantProperty*> top;
    // Without a handle, no rows are made and an empty list is returned.
    if (!handle_)
        return top;
    loading_ = true;
    const auto values = readRows(*handle_, now);
    VariantProperty* group = nullptr;
    for (const RowSpec& spec : rowSpecs()) {
        // A handle with id 0 gets no Handle ID row; refreshRows repeats this test.
        if (spec.rowId == 11 && handle_->id() == 0)
            continue;
        auto* row = static_cast<SLMProperty*>(addProperty(spec.kind, QString::fromLatin1(spec.label)));
        // Flags rows take their attributes before their value, other rows take them after it, and
        // group rows take neither.
        if (spec.kind == VariantProperty::Flags) {
            for (const auto& [name, value] : spec.attributes)
                row->setAttribute(QString::fromLatin1(name), value);
            row->setValue(values[spec.rowId]);
        } else if (spec.kind != VariantProperty::Group) {
            row->setValue(values[spec.rowId]);
            for (const auto& [name, value] : spec.attributes)
                row->setAttribute(QString::fromLatin1(name), value);
        }
        // The last group seen receives the InGroup rows that follow it; group rows are not kept in
        // rows_.
        if (spec.kind == VariantProperty::Group)
            group = row;
        else
            rows_[spec.rowId] = row;
        // Group rows carry NoRow here.
        row->rowId = spec.rowId;
        if (spec.place == Place::InGroup)
            group->addSubProperty(row);
        else
            top.append(row);
    }
    loading_ = false;
    return top;
}

void SLMPropertyManager::refreshRows(uint32_t now)
{
    if (!handle_)
        return;
    loading_ = true;
    const auto values = readRows(*handle_, now);
    // Writes each built row, and the Handle ID row only for a nonzero id.
    for (int id = 0; id < RowCount; ++id)
        if (rows_[id] && (id != 11 || handle_->id() != 0))
            rows_[id]->setValue(values[id]);
    loading_ = false;
}

void SLMPropertyManager::onPropertyValueChanged(VariantProperty* property, const QVariant& val)
{
    // During buildRows and refreshRows the change comes from the handle itself, so writing it back
    // is skipped.
    if (loading_ || !handle_)
        return;
    writePropertyEdit(*handle_, static_cast<SLMProperty*>(property)->rowId, val);
}
