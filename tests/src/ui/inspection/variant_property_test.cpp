/*
 * Tests of VariantPropertyManager rows and of PropertyTreeBrowser showing them. Rows come from
 * manager.addProperty, and attributes, values and flag sub-rows are set on them directly, while
 * ChangeLog records every valueChanged the manager emits so each test can count reports. The
 * browser test binds a PropertyEditorFactory to the manager, adds rows, then drives both the
 * editor widgets and the rows to check that changes travel each way once. A derived manager's
 * createProperty override is checked to make every row, sub-rows included.
 */
#include "inspection/property_editor_factory.h"
#include "inspection/property_tree_browser.h"
#include "inspection/variant_property_manager.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <vector>

namespace {

using Kind = VariantProperty::Kind;

// Nine names cover bits 0 to 8, so a flags row with them takes values up to 0x1FF.
const QStringList nineNames{"A", "B", "C", "D", "E", "F", "G", "H", "I"};

// Every valueChanged of a manager, in order.
struct ChangeLog {
    // Only signals emitted after the log is made are recorded, so tests build it after the setup
    // they do not want counted.
    explicit ChangeLog(VariantPropertyManager& manager)
    {
        QObject::connect(&manager, &VariantPropertyManager::valueChanged,
                         [this](VariantProperty* p, const QVariant& v) { changes.push_back({p, v}); });
    }
    std::vector<std::pair<VariantProperty*, QVariant>> changes;
};

TEST(VariantPropertyManager, KindsStartWithTheirDefaults)
{
    const struct {
        Kind kind;
        QVariant value;
        QVariantMap attributes;
    } cases[] = {
        {Kind::Text, QString(), {{"readOnly", false}}},
        {Kind::Integer, 0, {{"readOnly", false}, {"minimum", INT_MIN}, {"maximum", INT_MAX}, {"singleStep", 1}}},
        {Kind::Floating, 0.0,
         {{"readOnly", false}, {"minimum", -DBL_MAX}, {"maximum", DBL_MAX}, {"singleStep", 1.0}, {"decimals", 2}}},
        {Kind::Boolean, false, {}},
        {Kind::Flags, 0, {{"flagNames", QStringList()}}},
        {Kind::Group, QVariant(), {}},
    };
    // A fresh manager per kind keeps one case's rows and signals out of the next.
    for (const auto& c : cases) {
        VariantPropertyManager manager;
        VariantProperty* property = manager.addProperty(c.kind, "row");
        SCOPED_TRACE(int(c.kind));
        EXPECT_EQ(property->label(), "row");
        EXPECT_EQ(property->value(), c.value);
        // Names a kind lacks are missing from its map, so value() gives an invalid QVariant and
        // the row must also report none for them.
        for (const char* name : {"readOnly", "minimum", "maximum", "singleStep", "decimals", "flagNames"})
            EXPECT_EQ(property->attribute(name), c.attributes.value(name)) << name;
        // An attribute the kind does not have is ignored.
        property->setAttribute("maximum", 5);
        // Only kinds with a maximum keep the 5: Text, Boolean, Flags and Group leave it invalid,
        // so isValid() is false and matches contains().
        EXPECT_EQ(property->attribute("maximum").isValid(), c.attributes.contains("maximum"));
    }
}

TEST(VariantPropertyManager, ValuesAreClampedAndReportedOnlyWhenTheyChange)
{
    struct Step {
        const char* what;  // "value", or an attribute name
        QVariant set;
        QVariant value;    // the row's value afterwards
        // Counted from a log cleared before the step, so only this step's signals are seen.
        int reports;       // valueChanged signals of the step
    };
    const struct {
        const char* name;
        Kind kind;
        std::vector<Step> steps;
    } cases[] = {
        {"integer range",
         Kind::Integer,
         {{"minimum", 1, 1, 1},
          {"maximum", 1000, 1, 0},
          {"value", 2000, 1000, 1},
          {"value", 1000, 1000, 0},
          {"value", -5, 1, 1},
          {"maximum", 0, 0, 1},  // a maximum below the minimum takes the minimum down
          {"value", 7, 0, 0}}},
        {"integer minimum above maximum", Kind::Integer, {{"maximum", 3, 0, 0}, {"minimum", 10, 10, 1}, {"value", 11, 10, 0}}},
        {"floating range",
         Kind::Floating,
         {{"value", 12.5, 12.5, 1}, {"maximum", 10.0, 10.0, 1}, {"value", 9.75, 9.75, 1}, {"value", 9.75, 9.75, 0}}},
        {"text", Kind::Text, {{"value", "abc", "abc", 1}, {"value", "abc", "abc", 0}, {"readOnly", true, "abc", 0}}},
        {"group takes no value", Kind::Group, {{"value", 3, QVariant(), 0}}},
        {"boolean", Kind::Boolean, {{"value", true, true, 1}, {"value", 1, true, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VariantPropertyManager manager;
        VariantProperty* property = manager.addProperty(c.kind, "row");
        ChangeLog log(manager);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.what);
            log.changes.clear();
            if (QString(step.what) == "value")
                property->setValue(step.set);
            else
                property->setAttribute(step.what, step.set);
            EXPECT_EQ(property->value(), step.value);
            // ASSERT stops the case before back() is read on an empty log.
            ASSERT_EQ(int(log.changes.size()), step.reports);
            if (step.reports) {
                EXPECT_EQ(log.changes.back().second, step.value);
            }
        }
    }
}

TEST(VariantPropertyManager, FlagsRowOfNineNamesKeepsItsValueForOtherBits)
{
    VariantPropertyManager manager;
    VariantProperty* flags = manager.addProperty(Kind::Flags, "flags");
    flags->setAttribute("flagNames", nineNames);
    ASSERT_EQ(flags->subProperties().size(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(flags->subProperties()[i]->label(), nineNames[i]);
        EXPECT_EQ(flags->subProperties()[i]->kind(), Kind::Boolean);
    }

    const struct {
        uint32_t set;
        int value;
    } cases[] = {
        {0x181, 0x181}, {0x200, 0x181}, {0x10001, 0x181}, {0xFFFFFFFF, 0x181}, {0x1FF, 0x1FF}, {0, 0},
    };
    for (const auto& c : cases) {
        flags->setValue(c.set);
        EXPECT_EQ(flags->value().toInt(), c.value) << std::hex << c.set;
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(flags->subProperties()[i]->value().toBool(), (c.value >> i) & 1) << i;
    }

    // A sub-row's check sets its bit in the row, which reports the new value.
    ChangeLog log(manager);
    flags->subProperties()[7]->setValue(true);
    EXPECT_EQ(flags->value().toInt(), 0x80);
    // The last case left the value 0, so checking sub-row 7 gives 0x80; the log holds the
    // sub-row's own report first and the flags row's second.
    ASSERT_EQ(log.changes.size(), 2u);
    EXPECT_EQ(log.changes[1].first, flags);
    EXPECT_EQ(log.changes[1].second, 0x80);

    // New names make new sub-rows and clear the value.
    flags->setAttribute("flagNames", QStringList{"X", "Y"});
    EXPECT_EQ(flags->value().toInt(), 0);
    ASSERT_EQ(flags->subProperties().size(), 2);
    EXPECT_EQ(flags->subProperties()[1]->label(), "Y");
}

// The rows of a derived manager, sub-rows included, are of its own type.
class TaggedProperty : public VariantProperty {
public:
    TaggedProperty(VariantPropertyManager* manager, Kind kind, const QString& label)
        : VariantProperty(manager, kind, label)
    {
    }
};

class TaggingManager : public VariantPropertyManager {
protected:
    // Every row the manager makes, also the sub-rows flagNames creates, comes from this override.
    VariantProperty* createProperty(Kind kind, const QString& label) override
    {
        return new TaggedProperty(this, kind, label);
    }
};

TEST(VariantPropertyManager, DerivedFactoryMakesEveryRow)
{
    TaggingManager manager;
    VariantProperty* flags = manager.addProperty(Kind::Flags, "flags");
    flags->setAttribute("flagNames", nineNames);
    EXPECT_NE(dynamic_cast<TaggedProperty*>(flags), nullptr);
    for (VariantProperty* sub : flags->subProperties())
        EXPECT_NE(dynamic_cast<TaggedProperty*>(sub), nullptr);
}

TEST(PropertyTreeBrowser, RowsWithEditorsAndTexts)
{
    VariantPropertyManager manager;
    PropertyEditorFactory factory;
    PropertyTreeBrowser browser;
    browser.setFactoryForManager(&manager, &factory);
    browser.setGroupRowsMarked(true);
    browser.setRootIsDecorated(false);

    VariantProperty* group = manager.addProperty(Kind::Group, "Group");
    VariantProperty* count = manager.addProperty(Kind::Integer, "Count");
    count->setAttribute("minimum", 1);
    count->setAttribute("maximum", 50);
    VariantProperty* ratio = manager.addProperty(Kind::Floating, "Ratio");
    ratio->setAttribute("decimals", 3);
    ratio->setValue(0.125);
    VariantProperty* fixed = manager.addProperty(Kind::Integer, "Fixed");
    fixed->setAttribute("readOnly", true);
    fixed->setValue(42);
    VariantProperty* flags = manager.addProperty(Kind::Flags, "Flags");
    flags->setAttribute("flagNames", QStringList{"A", "B", "C"});
    flags->setValue(5);
    // The group enters the browser before its children are attached, so the rows below test that
    // later sub-rows still get items and editors.
    browser.addProperty(group);
    // Rows put under a group already in the browser appear under it.
    for (VariantProperty* row : {count, ratio, fixed, flags})
        group->addSubProperty(row);

    QTreeWidget* tree = browser.treeWidget();
    EXPECT_FALSE(tree->rootIsDecorated());
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* groupItem = tree->topLevelItem(0);
    EXPECT_TRUE(groupItem->font(0).bold());
    ASSERT_EQ(groupItem->childCount(), 4);
    // A read-only row shows its value as text and gets no editor.
    EXPECT_EQ(browser.itemOf(fixed)->text(1), "42");
    EXPECT_EQ(browser.editorOf(fixed), nullptr);
    // 5 has bits 0 and 2 set, so the text joins names A and C.
    EXPECT_EQ(browser.itemOf(flags)->text(1), "A|C");
    EXPECT_EQ(browser.itemOf(flags)->childCount(), 3);

    auto* countBox = qobject_cast<QSpinBox*>(browser.editorOf(count));
    ASSERT_NE(countBox, nullptr);
    EXPECT_EQ(countBox->minimum(), 1);
    EXPECT_EQ(countBox->maximum(), 50);
    auto* ratioBox = qobject_cast<QDoubleSpinBox*>(browser.editorOf(ratio));
    ASSERT_NE(ratioBox, nullptr);
    EXPECT_EQ(ratioBox->decimals(), 3);
    EXPECT_DOUBLE_EQ(ratioBox->value(), 0.125);
    auto* checkB = qobject_cast<QCheckBox*>(browser.editorOf(flags->subProperties()[1]));
    ASSERT_NE(checkB, nullptr);
    // Bit 1 of 5 is clear, so sub-row B's box starts unchecked.
    EXPECT_FALSE(checkB->isChecked());

    // The user's edit reaches the row once; a change of the row reaches the
    // editor without coming back as an edit.
    ChangeLog log(manager);
    countBox->setValue(7);
    EXPECT_EQ(count->value(), 7);
    checkB->setChecked(true);
    // Checking B sets bit 1: 5 | 2 = 7, shown as A|B|C.
    EXPECT_EQ(flags->value(), 7);
    EXPECT_EQ(browser.itemOf(flags)->text(1), "A|B|C");
    const size_t edits = log.changes.size();
    count->setValue(9);
    ratio->setValue(0.5);
    EXPECT_EQ(countBox->value(), 9);
    EXPECT_DOUBLE_EQ(ratioBox->value(), 0.5);
    // Each of the two row changes adds exactly one report, so updating the editors did not come
    // back as further edits.
    EXPECT_EQ(log.changes.size(), edits + 2);
}

} // namespace
