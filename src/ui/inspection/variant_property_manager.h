#pragma once
// Makes and owns the rows of a property tree and changes their values and
// attributes, reporting each real change. Values are held as the kind's type
// (QString, int, double, bool); a Flags row holds an int of named bits and
// keeps one Boolean sub-row per name in step with it.
//
// Attributes by kind, with their defaults:
//   Text     readOnly false
//   Integer  readOnly false, minimum INT_MIN, maximum INT_MAX, singleStep 1
//   Floating readOnly false, minimum -DBL_MAX, maximum DBL_MAX, singleStep 1, decimals 2
//   Flags    flagNames (empty)
// Other names are ignored. Rows outlive no manager: they go with it.

#include "variant_property.h"

#include <QObject>

#include <memory>
#include <vector>

class VariantPropertyManager : public QObject {
    Q_OBJECT

public:
    explicit VariantPropertyManager(QObject* parent = nullptr);
    ~VariantPropertyManager() override;

    // A new row without parent, made by createProperty, with its kind's
    // default value and attributes.
    VariantProperty* addProperty(VariantProperty::Kind kind, const QString& label);
    // Takes the value as the row's type. Integer and Floating values are
    // clamped to the row's range; a Flags value with bits beyond its names is
    // refused and the row keeps its value; a Group takes none.
    void setValue(VariantProperty* property, const QVariant& value);
    // A new range clamps the value (a minimum above the maximum moves the
    // maximum up, and the other way round); new flag names replace the
    // sub-rows and set the value to 0.
    void setAttribute(VariantProperty* property, const QString& name, const QVariant& value);
    // Puts `child`, a row of this manager without parent, last under `parent`.
    void insertSubProperty(VariantProperty* parent, VariantProperty* child);

signals:
    // Only on a real change of the value, with the new value.
    void valueChanged(VariantProperty* property, const QVariant& value);
    // What a browser shows of the row changed: its value or an attribute.
    void propertyChanged(VariantProperty* property);
    void propertyInserted(VariantProperty* property, VariantProperty* parent);
    // The row is about to be deleted (old flag sub-rows).
    void propertyRemoved(VariantProperty* property);

protected:
    // Makes every row of this manager, sub-rows included; a derived manager
    // makes rows of its own type. The manager then sets the row up.
    virtual VariantProperty* createProperty(VariantProperty::Kind kind, const QString& label);

private:
    QVariant acceptedValue(const VariantProperty& property, const QVariant& value) const;
    void replaceFlagRows(VariantProperty* flags);
    void removeProperty(VariantProperty* property);

    std::vector<std::unique_ptr<VariantProperty>> properties_;
};
