/*
 * Creates rows through the overridable createProperty and gives each its kind's default value and
 * attribute set. The manager owns each row in a vector until the row is removed or the manager is
 * destroyed. Value changes pass through acceptedValue, which converts, clamps or refuses, and only
 * a changed value is stored and signalled. A Flags row and its Boolean sub-rows update one another
 * through setValue. An attribute change may clamp the value again or rebuild the sub-rows.
 */
#include "variant_property_manager.h"

#include <QStringList>

#include <algorithm>
#include <cfloat>
#include <climits>

namespace {

const QString readOnlyName = QStringLiteral("readOnly");
const QString minimumName = QStringLiteral("minimum");
const QString maximumName = QStringLiteral("maximum");
const QString singleStepName = QStringLiteral("singleStep");
const QString decimalsName = QStringLiteral("decimals");
const QString flagNamesName = QStringLiteral("flagNames");

QVariant defaultValue(VariantProperty::Kind kind)
{
    switch (kind) {
    case VariantProperty::Text:
        return QString();
    case VariantProperty::Integer:
    case VariantProperty::Flags:
        return 0;
    case VariantProperty::Floating:
        return 0.0;
    case VariantProperty::Boolean:
        return false;
    // A Group gets an invalid value, and acceptedValue refuses every value for it.
    case VariantProperty::Group:
        break;
    }
    return {};
}

QVariantMap defaultAttributes(VariantProperty::Kind kind)
{
    switch (kind) {
    case VariantProperty::Text:
        return {{readOnlyName, false}};
    case VariantProperty::Integer:
        return {{readOnlyName, false}, {minimumName, INT_MIN}, {maximumName, INT_MAX}, {singleStepName, 1}};
    case VariantProperty::Floating:
        return {{readOnlyName, false}, {minimumName, -DBL_MAX}, {maximumName, DBL_MAX}, {singleStepName, 1.0},
                {decimalsName, 2}};
    case VariantProperty::Flags:
        return {{flagNamesName, QStringList()}};
    case VariantProperty::Boolean:
    // Boolean and Group rows get no attributes, so setAttribute ignores every name for them.
    case VariantProperty::Group:
        break;
    }
    return {};
}

// The attribute as its kind holds it.
QVariant attributeOfKind(VariantProperty::Kind kind, const QString& name, const QVariant& value)
{
    // Only names already in the row's map reach here. The minimum, maximum and singleStep of an
    // Integer row become int; those of a Floating row become double.
    if (name == readOnlyName)
        return value.toBool();
    if (name == flagNamesName)
        return value.toStringList();
    if (name == decimalsName || kind == VariantProperty::Integer)
        return value.toInt();
    return value.toDouble();
}

uint32_t namedBits(const VariantProperty& flags)
{
    const int count = flags.attribute(flagNamesName).toStringList().size();
    // Three names give 0b111. At 32 or more names all bits are allowed, which also avoids shifting
    // a 32-bit value by 32.
    return count >= 32 ? ~0u : (1u << count) - 1u;
}

} // namespace

VariantPropertyManager::VariantPropertyManager(QObject* parent) : QObject(parent) {}

VariantPropertyManager::~VariantPropertyManager() = default;

VariantProperty* VariantPropertyManager::createProperty(VariantProperty::Kind kind, const QString& label)
{
    return new VariantProperty(this, kind, label);
}

VariantProperty* VariantPropertyManager::addProperty(VariantProperty::Kind kind, const QString& label)
{
    VariantProperty* property = createProperty(kind, label);
    property->value_ = defaultValue(kind);
    property->attributes_ = defaultAttributes(kind);
    properties_.emplace_back(property);
    return property;
}

QVariant VariantPropertyManager::acceptedValue(const VariantProperty& property, const QVariant& value) const
{
    switch (property.kind()) {
    case VariantProperty::Text:
        return value.toString();
    case VariantProperty::Integer:
        return std::clamp(value.toInt(), property.attribute(minimumName).toInt(),
                          property.attribute(maximumName).toInt());
    case VariantProperty::Floating:
        return std::clamp(value.toDouble(), property.attribute(minimumName).toDouble(),
                          property.attribute(maximumName).toDouble());
    case VariantProperty::Boolean:
        return value.toBool();
    case VariantProperty::Flags: {
        // The value is refused rather than masked. With three names, 9 (0b1001) has bit 3 outside
        // 0b111, so the result is invalid and setValue keeps the old value.
        const uint32_t bits = value.toUInt();
        if (bits & ~namedBits(property))
            return {};
        return int(bits);
    }
    case VariantProperty::Group:
        break;
    }
    return {};
}

void VariantPropertyManager::setValue(VariantProperty* property, const QVariant& value)
{
    const QVariant accepted = acceptedValue(*property, value);
    if (!accepted.isValid() || accepted == property->value_)
        return;
    // The value is stored before the sub-rows are set. Each sub-row's call back into its parent
    // below then computes the value already held and stops at the equality check. Sub-rows report
    // their changes before the parent does.
    property->value_ = accepted;
    if (property->kind() == VariantProperty::Flags) {
        const int bits = accepted.toInt();
        for (int i = 0; i < property->children_.size(); ++i)
            setValue(property->children_[i], (bits & (1 << i)) != 0);
    }
    emit propertyChanged(property);
    emit valueChanged(property, accepted);

    VariantProperty* parent = property->parent_;
    if (property->kind() == VariantProperty::Boolean && parent && parent->kind() == VariantProperty::Flags) {
        // The bit is the sub-row's position: switching on the third sub-row of a row whose value
        // is 1 sets the parent to 5.
        const int bit = 1 << parent->children_.indexOf(property);
        const int bits = parent->value_.toInt();
        setValue(parent, accepted.toBool() ? bits | bit : bits & ~bit);
    }
}

void VariantPropertyManager::setAttribute(VariantProperty* property, const QString& name, const QVariant& value)
{
    // The map holds exactly the kind's default names, so this drops any name the kind lacks.
    if (!property->attributes_.contains(name))
        return;
    const QVariant converted = attributeOfKind(property->kind(), name, value);
    if (converted == property->attributes_.value(name))
        return;
    QVariantMap& attributes = property->attributes_;
    attributes[name] = converted;
    // This keeps minimum at or below maximum. With a range of 0 to 10, a minimum of 20 moves the
    // maximum to 20, and the value is then clamped up to 20.
    if (name == minimumName && attributes[maximumName].toDouble() < converted.toDouble())
        attributes[maximumName] = converted;
    if (name == maximumName && attributes[minimumName].toDouble() > converted.toDouble())
        attributes[minimumName] = converted;
    if (name == flagNamesName)
        replaceFlagRows(property);
    emit propertyChanged(property);

    if (name == flagNamesName) {
        // The fresh sub-rows all start false, so the value is cleared to match them and the change
        // is reported.
        if (property->value_.toInt() != 0) {
            property->value_ = 0;
            emit propertyChanged(property);
            emit valueChanged(property, property->value_);
        }
    } else if (name == minimumName || name == maximumName) {
        // Passing the current value clamps it into the new range; signals follow only if clamping
        // changed it.
        setValue(property, property->value_);
    }
}

void VariantPropertyManager::replaceFlagRows(VariantProperty* flags)
{
    while (!flags->children_.isEmpty())
        removeProperty(flags->children_.last());
    for (const QString& name : flags->attribute(flagNamesName).toStringList())
        insertSubProperty(flags, addProperty(VariantProperty::Boolean, name));
}

void VariantPropertyManager::insertSubProperty(VariantProperty* parent, VariantProperty* child)
{
    // Refuses a row of another manager, a row that already has a parent, and a row placed under
    // itself.
    if (child->manager_ != this || child->parent_ || child == parent)
        return;
    child->parent_ = parent;
    parent->children_.append(child);
    emit propertyInserted(child, parent);
}

void VariantPropertyManager::removeProperty(VariantProperty* property)
{
    // Emitted before the row leaves its parent's list and is destroyed with its unique_ptr, so
    // listeners still see it whole.
    emit propertyRemoved(property);
    if (property->parent_)
        property->parent_->children_.removeOne(property);
    properties_.erase(std::find_if(properties_.begin(), properties_.end(),
                                   [&](const auto& owned) { return owned.get() == property; }));
}
