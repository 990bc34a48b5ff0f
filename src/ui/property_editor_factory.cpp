/*
 * Builds and refreshes inline editors for VariantProperty values. createEditor picks a QSpinBox,
 * QDoubleSpinBox or QCheckBox by the property's kind, wires the widget's change signal straight to
 * the property's setValue, then fills the widget through updateEditor. updateEditor pushes the
 * property's limits and value back into an existing widget with that widget's signals blocked, so
 * a refresh never echoes back into setValue.
 */
#include "property_editor_factory.h"

#include "variant_property.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QSignalBlocker>
#include <QSpinBox>

#include <cmath>

PropertyEditorFactory::PropertyEditorFactory(QObject* parent) : QObject(parent) {}

QWidget* PropertyEditorFactory::createEditor(VariantProperty* property, QWidget* parent)
{
    // Read-only properties, and any kind other than the three handled below, get no editor: the
    // caller receives null.
    if (property->readOnly())
        return nullptr;
    QWidget* editor = nullptr;
    switch (property->kind()) {
    case VariantProperty::Integer: {
        auto* box = new QSpinBox(parent);
        // The lambda holds the raw property pointer. With this factory as the context object, Qt
        // drops the connection once either the factory or the box is destroyed.
        connect(box, qOverload<int>(&QSpinBox::valueChanged), this, [property](int v) { property->setValue(v); });
        editor = box;
        break;
    }
    case VariantProperty::Floating: {
        auto* box = new QDoubleSpinBox(parent);
        connect(box, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                [property](double v) { property->setValue(v); });
        editor = box;
        break;
    }
    case VariantProperty::Boolean: {
        auto* box = new QCheckBox(parent);
        connect(box, &QCheckBox::toggled, this, [property](bool v) { property->setValue(v); });
        editor = box;
        break;
    }
    default:
        return nullptr;
    }
    editor->setAutoFillBackground(true);
    updateEditor(editor, *property);
    return editor;
}

void PropertyEditorFactory::updateEditor(QWidget* editor, const VariantProperty& property)
{
    const QSignalBlocker blocker(editor);
    if (auto* box = qobject_cast<QSpinBox*>(editor)) {
        // The range is set before the value, so the value is clamped into the new limits rather
        // than the old ones.
        box->setRange(property.attribute(QStringLiteral("minimum")).toInt(),
                      property.attribute(QStringLiteral("maximum")).toInt());
        box->setSingleStep(property.attribute(QStringLiteral("singleStep")).toInt());
        if (box->value() != property.value().toInt())
            box->setValue(property.value().toInt());
    } else if (auto* box = qobject_cast<QDoubleSpinBox*>(editor)) {
        const int decimals = property.attribute(QStringLiteral("decimals")).toInt();
        box->setDecimals(decimals);
        box->setRange(property.attribute(QStringLiteral("minimum")).toDouble(),
                      property.attribute(QStringLiteral("maximum")).toDouble());
        box->setSingleStep(property.attribute(QStringLiteral("singleStep")).toDouble());
        const double value = property.value().toDouble();
        // The spin box keeps its value rounded to its decimals, so the comparison rounds the
        // property value the same way. With 2 decimals, 0.123 becomes 0.12, and a box already
        // holding 0.12 is left alone.
        const double shown = std::round(value * std::pow(10.0, decimals)) / std::pow(10.0, decimals);
        if (box->value() != shown)
            box->setValue(value);
    } else if (auto* box = qobject_cast<QCheckBox*>(editor)) {
        box->setChecked(property.value().toBool());
    }
}
