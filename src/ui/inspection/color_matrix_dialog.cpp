/*
 * Edits a canvas's colour matrix through nine spin boxes. setCanvas picks the renderer and canvas
 * and loads the selected matrix into the boxes with their signals blocked. After that, any box
 * change writes all nine boxes back through setColorMatrix. The two checkable buttons switch the
 * selector between 0 and 1, uncheck each other and reload. A renderer that is not an SLMRenderer3D
 * leaves the boxes untouched and receives no writes.
 */
#include "color_matrix_dialog.h"

#include "color_matrix_dialog_form.h"
#include "SLMRendererBGFX/slm_renderer.h"

#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

constexpr int32_t MatrixCount = 9;

// Null for renderers that are not 3D ones, which loadMatrix and onValueChanged treat as nothing to
// do.
SLMRenderer3D* renderer3D(SLMRenderer* renderer)
{
    return dynamic_cast<SLMRenderer3D*>(renderer);
}

} // namespace

SLMRendererOpenGLColorMatrixDialog::SLMRendererOpenGLColorMatrixDialog(QWidget* parent)
    : QDialog(parent), ui(new SLMRendererOpenGLColorMatrixDialogForm)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setFixedSize(sizeHint());

    // Row-major order, matching the renderer's array: index 3 * row + column, so greenBlueSpinBox
    // is index 5.
    boxes_ = {ui->redRedSpinBox,  ui->redGreenSpinBox,  ui->redBlueSpinBox,
              ui->greenRedSpinBox, ui->greenGreenSpinBox, ui->greenBlueSpinBox,
              ui->blueRedSpinBox,  ui->blueGreenSpinBox,  ui->blueBlueSpinBox};
    for (QDoubleSpinBox* box : boxes_)
        connect(box, SIGNAL(valueChanged(double)), this, SLOT(onValueChanged(double)));

    // Checked before the toggled connections exist, so no slot runs here; this agrees with
    // selector_ starting at 0.
    ui->grayscaleButton->setChecked(true);
    connect(ui->grayscaleButton, SIGNAL(toggled(bool)), this, SLOT(onGrayscaleClicked(bool)));
    connect(ui->colorButton, SIGNAL(toggled(bool)), this, SLOT(onColorClicked(bool)));
}

SLMRendererOpenGLColorMatrixDialog::~SLMRendererOpenGLColorMatrixDialog()
{
    delete ui;
}

void SLMRendererOpenGLColorMatrixDialog::setCanvas(SLMRenderer* renderer, int32_t canvas)
{
    renderer_ = renderer;
    canvas_ = canvas;
    loadMatrix();
}

void SLMRendererOpenGLColorMatrixDialog::loadMatrix()
{
    SLMRenderer3D* renderer = renderer3D(renderer_);
    float matrix[MatrixCount] = {};
    if (!renderer || !renderer->getColorMatrix(canvas_, selector_, matrix, MatrixCount))
        return;
    for (int i = 0; i < MatrixCount; ++i) {
        // Without the blocker, each setValue would fire onValueChanged and write a half-loaded
        // matrix back.
        const QSignalBlocker blocker(boxes_[i]);
        boxes_[i]->setValue(double(matrix[i]));
    }
}

void SLMRendererOpenGLColorMatrixDialog::onGrayscaleClicked(bool on)
{
    if (on)
        selectMatrix(0, ui->colorButton);
}

void SLMRendererOpenGLColorMatrixDialog::onColorClicked(bool on)
{
    if (on)
        selectMatrix(1, ui->grayscaleButton);
}

void SLMRendererOpenGLColorMatrixDialog::selectMatrix(int32_t selector, QPushButton* otherButton)
{
    // The other button's toggled(false) reaches its slot, which ignores it.
    otherButton->setChecked(false);
    selector_ = selector;
    loadMatrix();
}

void SLMRendererOpenGLColorMatrixDialog::onValueChanged(double)
{
    SLMRenderer3D* renderer = renderer3D(renderer_);
    if (!renderer)
        return;
    float matrix[MatrixCount];
    for (int i = 0; i < MatrixCount; ++i)
        matrix[i] = float(boxes_[i]->value());
    renderer->setColorMatrix(canvas_, selector_, matrix, MatrixCount);
}
