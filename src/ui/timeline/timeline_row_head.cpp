/*
 * Wraps the head form; setText and setDestroyed change only the form's data label.
 */
#include "timeline_row_head.h"

#include "timeline_row_forms.h"

#include <QLabel>
#include <QPalette>

SLMRendererOpenGLTimelineRowHead::SLMRendererOpenGLTimelineRowHead(SLMData* data, QWidget* parent)
    : QWidget(parent), ui(new SLMRendererOpenGLTimelineRowHeadForm), data(data)
{
    ui->setupUi(this);
}

SLMRendererOpenGLTimelineRowHead::~SLMRendererOpenGLTimelineRowHead()
{
    delete ui;
}

void SLMRendererOpenGLTimelineRowHead::setText(const QString& text)
{
    ui->dataLabel->setText(text);
}

void SLMRendererOpenGLTimelineRowHead::setDestroyed()
{
    // A fresh default palette, not the label's own, in which only WindowText is overridden, set to
    // light grey.
    QPalette palette;
    palette.setBrush(QPalette::All, QPalette::WindowText, QBrush(QColor(0xBF, 0xBF, 0xBF), Qt::SolidPattern));
    ui->dataLabel->setPalette(palette);
    // Repaints at once instead of waiting for the event loop's next update.
    ui->dataLabel->repaint();
}
