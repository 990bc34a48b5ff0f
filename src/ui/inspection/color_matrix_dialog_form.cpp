/*
 * Builds the colour matrix dialog on one grid layout. Row 0 holds the two checkable selector
 * buttons, each spanning two columns, and row 1 heads columns 1 to 3. Rows 2 to 4 each start with
 * a bold label in column 0, followed by three spin boxes. Every widget is created with the dialog
 * as parent, so the dialog owns and deletes them. retranslateUi sets all visible texts and runs
 * near the end of setupUi, after every widget it writes to exists.
 */
#include "color_matrix_dialog_form.h"

#include <QDialog>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace {

// Shared by the column and row headings; column headings add an alignment on top.
QLabel* boldLabel(QDialog* dialog, const char* name)
{
    auto* label = new QLabel(dialog);
    label->setObjectName(QString::fromLatin1(name));
    QFont font;
    font.setBold(true);
    font.setWeight(75);
    label->setFont(font);
    return label;
}

QLabel* columnLabel(QDialog* dialog, const char* name)
{
    QLabel* label = boldLabel(dialog, name);
    // Keeps the heading text at the bottom centre of its cell, just above the boxes of its column.
    label->setAlignment(Qt::AlignBottom | Qt::AlignHCenter);
    return label;
}

QDoubleSpinBox* matrixBox(QDialog* dialog, const char* name)
{
    auto* box = new QDoubleSpinBox(dialog);
    box->setObjectName(QString::fromLatin1(name));
    // Only the maximum is set, so each box keeps QDoubleSpinBox's default minimum of 0 and two
    // decimals: values run from 0.00 to 1.00.
    box->setMaximum(1.0);
    return box;
}

QPushButton* selectorButton(QDialog* dialog, const char* name)
{
    auto* button = new QPushButton(dialog);
    button->setObjectName(QString::fromLatin1(name));
    // Checkable, so each button stays down to show which matrix is selected.
    button->setCheckable(true);
    return button;
}

} // namespace

void SLMRendererOpenGLColorMatrixDialogForm::setupUi(QDialog* dialog)
{
    // A name the dialog already has is kept.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("SLMRendererOpenGLColorMatrixDialog"));
    dialog->resize(217, 117);
    dialog->setWindowIcon(QIcon(QStringLiteral(":/preview_icons/color_matrix.png")));

    gridLayout = new QGridLayout(dialog);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    grayscaleButton = selectorButton(dialog, "grayscaleButton");
    // Spans columns 0 and 1; the colour button spans 2 and 3, so the two buttons share the width.
    gridLayout->addWidget(grayscaleButton, 0, 0, 1, 2);
    colorButton = selectorButton(dialog, "colorButton");
    gridLayout->addWidget(colorButton, 0, 2, 1, 2);

    label_4 = columnLabel(dialog, "label_4");
    gridLayout->addWidget(label_4, 1, 1);
    label_5 = columnLabel(dialog, "label_5");
    gridLayout->addWidget(label_5, 1, 2);
    label_6 = columnLabel(dialog, "label_6");
    gridLayout->addWidget(label_6, 1, 3);

    label = boldLabel(dialog, "label");
    gridLayout->addWidget(label, 2, 0);
    redRedSpinBox = matrixBox(dialog, "redRedSpinBox");
    gridLayout->addWidget(redRedSpinBox, 2, 1);
    redGreenSpinBox = matrixBox(dialog, "redGreenSpinBox");
    gridLayout->addWidget(redGreenSpinBox, 2, 2);
    redBlueSpinBox = matrixBox(dialog, "redBlueSpinBox");
    gridLayout->addWidget(redBlueSpinBox, 2, 3);

    label_2 = boldLabel(dialog, "label_2");
    gridLayout->addWidget(label_2, 3, 0);
    greenRedSpinBox = matrixBox(dialog, "greenRedSpinBox");
    gridLayout->addWidget(greenRedSpinBox, 3, 1);
    greenGreenSpinBox = matrixBox(dialog, "greenGreenSpinBox");
    gridLayout->addWidget(greenGreenSpinBox, 3, 2);
    greenBlueSpinBox = matrixBox(dialog, "greenBlueSpinBox");
    gridLayout->addWidget(greenBlueSpinBox, 3, 3);

    label_3 = boldLabel(dialog, "label_3");
    gridLayout->addWidget(label_3, 4, 0);
    blueRedSpinBox = matrixBox(dialog, "blueRedSpinBox");
    gridLayout->addWidget(blueRedSpinBox, 4, 1);
    blueGreenSpinBox = matrixBox(dialog, "blueGreenSpinBox");
    gridLayout->addWidget(blueGreenSpinBox, 4, 2);
    blueBlueSpinBox = matrixBox(dialog, "blueBlueSpinBox");
    gridLayout->addWidget(blueBlueSpinBox, 4, 3);

    retranslateUi(dialog);
    // Connects dialog slots named on_<object>_<signal>; the dialog's own connections are made
    // explicitly.
    QMetaObject::connectSlotsByName(dialog);
}

void SLMRendererOpenGLColorMatrixDialogForm::retranslateUi(QDialog* dialog)
{
    // Each text is looked up under this context in the installed translators.
    const char* context = "SLMRendererOpenGLColorMatrixDialog";
    dialog->setWindowTitle(QCoreApplication::translate(context, "Color Matrix"));
    grayscaleButton->setText(QCoreApplication::translate(context, "Grayscale"));
    colorButton->setText(QCoreApplication::translate(context, "Color"));
    label_4->setText(QCoreApplication::translate(context, "Red"));
    label_5->setText(QCoreApplication::translate(context, "Green"));
    label_6->setText(QCoreApplication::translate(context, "Blue"));
    // label, label_2 and label_3 head the rows; label_4 to label_6 head the columns.
    label->setText(QCoreApplication::translate(context, "Red"));
    label_2->setText(QCoreApplication::translate(context, "Green"));
    label_3->setText(QCoreApplication::translate(context, "Blue"));
}
