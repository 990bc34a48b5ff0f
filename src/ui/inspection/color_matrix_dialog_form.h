#pragma once
// The colour matrix dialog's form: two buttons that choose the matrix and a
// 3 x 3 grid of boxes, built the way a generated form builds them.

#include <QCoreApplication>

class QDialog;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QPushButton;

class SLMRendererOpenGLColorMatrixDialogForm {
public:
    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);

    QGridLayout* gridLayout = nullptr;
    QPushButton* grayscaleButton = nullptr;
    QPushButton* colorButton = nullptr;
    QLabel* label_4 = nullptr;
    QLabel* label_5 = nullptr;
    QLabel* label_6 = nullptr;
    QLabel* label = nullptr;
    QDoubleSpinBox* redRedSpinBox = nullptr;
    QDoubleSpinBox* redGreenSpinBox = nullptr;
    QDoubleSpinBox* redBlueSpinBox = nullptr;
    QLabel* label_2 = nullptr;
    QDoubleSpinBox* greenRedSpinBox = nullptr;
    QDoubleSpinBox* greenGreenSpinBox = nullptr;
    QDoubleSpinBox* greenBlueSpinBox = nullptr;
    QLabel* label_3 = nullptr;
    QDoubleSpinBox* blueRedSpinBox = nullptr;
    QDoubleSpinBox* blueGreenSpinBox = nullptr;
    QDoubleSpinBox* blueBlueSpinBox = nullptr;
};
