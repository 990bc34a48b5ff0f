/*
 * Makes inline editors for property rows and keeps them in step with the rows. createEditor builds
 * a spin box, double spin box or check box whose user changes call the row's setValue, then fills
 * it through updateEditor. The browser also calls updateEditor when a row changes, and it writes
 * range, step and value with signals blocked so that nothing is reported back.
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
    if (property->readOnly())
        return nullptr;
    QWidget* editor = nullptr;
    switch (property->kind()) {
    case VariantProperty::Integer: {
        auto* box = new QSpinBox(parent);
        // The factory is the connection's context, so the connection ends when the factory is
        // destroyed; the row is captured as a raw pointer.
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
    // The editor paints its own background over the cell it covers.
    editor->setAutoFillBackground(true);
    updateEditor(editor, *property);
    return editor;
}

namespace {

// Setting a spin box's range, step or decimals rewrites its text, even to
// the same values: only changes are passed on.
template <typename Number, typename Box>
void setRangeAndStep(Box* box, const VariantProperty& property)
{
    const Number minimum = property.attribute(QStringLiteral("minimum")).template value<Number>();
    const Number maximum = property.attribute(QStringLiteral("maximum")).template value<Number>();
    const Number step = property.attribute(QStringLiteral("singleStep")).template value<Number>();
    if (box->minimum() != minimum || box->maximum() != maximum)
        box->setRange(minimum, maximum);
    if (box->singleStep() != step)
        box->setSingleStep(step);
}

} // namespace

void PropertyEditorFactory::updateEditor(QWidget* editor, const VariantProperty& property)
{
    const QSignalBlocker blocker(editor);
    if (auto* box = qobject_cast<QSpinBox*>(editor)) {
        setRangeAndStep<int>(box, property);
        if (box->value() != property.value().toInt())
            box->setValue(property.value().toInt());
    } else if (auto* box = qobject_cast<QDoubleSpinBox*>(editor)) {
        // Decimals come first, because the range and value set after them are rounded to the new
        // precision.
        const int decimals = property.attribute(QStringLiteral("decimals")).toInt();
        if (box->decimals() != decimals)
            box->setDecimals(decimals);
        setRangeAndStep<double>(box, property);
        const double value = property.value().toDouble();
        const double scale = std::pow(10.0, decimals);
        // The box keeps its value rounded to its decimals, so the row value is rounded the same
        // way before comparing. Example: decimals 3, row value 0.12345, scale 1000, round(123.45)
        // / 1000 = 0.123, which equals the box's 0.123, so the box is left alone.
        if (box->value() != std::round(value * scale) / scale)
            box->setValue(value);
    } else if (auto* box = qobject_cast<QCheckBox*>(editor)) {
        box->setChecked(property.value().toBool());
    }
}
