#pragma once
// A small dialog, on top of others, in which the user edits one of a
// canvas's two 3 x 3 colour matrices ("Grayscale" selector 0, "Color"
// selector 1) while the SLM window shows the effect. Loading a matrix only
// fills the boxes; only the user's edits write the matrix back.

#include <QDialog>

#include <array>
#include <cstdint>

class QDoubleSpinBox;
class QPushButton;
class SLMRenderer;
class SLMRendererOpenGLColorMatrixDialogForm;

class SLMRendererOpenGLColorMatrixDialog : public QDialog {
    Q_OBJECT

public:
    explicit SLMRendererOpenGLColorMatrixDialog(QWidget* parent = nullptr);
    ~SLMRendererOpenGLColorMatrixDialog() override;

    void setCanvas(SLMRenderer* renderer, int32_t canvas);
    // Fills the boxes with the selected matrix of the canvas; when the
    // renderer gives none, the boxes keep their values.
    void loadMatrix();

    SLMRendererOpenGLColorMatrixDialogForm* ui;

public slots:
    void onGrayscaleClicked(bool on);
    void onColorClicked(bool on);
    // Writes the nine boxes as the selected matrix.
    void onValueChanged(double value);

private:
    void selectMatrix(int32_t selector, QPushButton* otherButton);

    SLMRenderer* renderer_ = nullptr;
    int32_t canvas_ = 0;
    int32_t selector_ = 0;
    std::array<QDoubleSpinBox*, 9> boxes_;
};
