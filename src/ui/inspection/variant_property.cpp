/*
 * Each setter hands the row to its manager, which converts and checks the input and emits the
 * change signals; the row holds no logic of its own.
 */
#include "variant_property.h"

#include "variant_property_manager.h"

VariantProperty::VariantProperty(VariantPropertyManager* manager, Kind kind, const QString& label)
    : manager_(manager), kind_(kind), label_(label)
{
}

VariantProperty::~VariantProperty() = default;

void VariantProperty::addSubProperty(VariantProperty* child)
{
    manager_->insertSubProperty(this, child);
}

void VariantProperty::setValue(const QVariant& value)
{
    manager_->setValue(this, value);
}

void VariantProperty::setAttribute(const QString& name, const QVariant& value)
{
    manager_->setAttribute(this, name, value);
}
