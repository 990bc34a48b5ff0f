/*
 * Keeps the renderer's own preview window inside a native child widget and matched to it.
 * setRenderer makes the widget native and has the renderer build its window with this widget's X
 * window as parent. A later WinIdChange to a different X window rebuilds it there. Size changes
 * are sent in device pixels; moves and paints only ask the renderer to draw again, and the
 * renderer does the drawing itself.
 */
#include "preview_surface.h"

#include "preview_widget.h"
#include "SLMRendererBGFX/slm_renderer.h"

#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>

#include <cmath>

namespace {

QPalette solidWindowPalette(const QColor& color)
{
    QPalette palette;
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(color, Qt::SolidPattern));
    return palette;
}

// Rounds halves upward: 501.5 gives 502 and -2.5 gives -2.
int roundHalfUp(double value)
{
    return int(std::floor(value + 0.5));
}

} // namespace

SLMRendererOpenGLPreviewWidgetInternal::SLMRendererOpenGLPreviewWidgetInternal(QWidget* parent) : QWidget(parent)
{
    setPalette(solidWindowPalette(Qt::black));
    setAutoFillBackground(true);
}

// The destructor body runs before QWidget's, so the renderer's window is destroyed while its
// parent X window still exists.
SLMRendererOpenGLPreviewWidgetInternal::~SLMRendererOpenGLPreviewWidgetInternal()
{
    if (renderer_)
        renderer_->destroyPreviewWindow();
}

void SLMRendererOpenGLPreviewWidgetInternal::setRenderer(SLMRenderer3D* renderer)
{
    renderer_ = renderer;
    setAttribute(Qt::WA_NativeWindow);
    createPreviewWindow();
}

void SLMRendererOpenGLPreviewWidgetInternal::createPreviewWindow()
{
    previewParent_ = winId();
    renderer_->createPreviewWindow(reinterpret_cast<void*>(previewParent_), 0, 0, width(), height());
    // The renderer draws at the rectangle it was last told of; a widget
    // that is already laid out gets no resize to tell it.
    sendPreviewRect(size());
}

// The device pixel ratio comes from the top-level window's screen, and is 1 when there is none. At
// 1.25, a 401x300 widget is sent as 501x375 (501.25 rounds to 501).
void SLMRendererOpenGLPreviewWidgetInternal::sendPreviewRect(QSize logical)
{
    double ratio = 1.0;
    const QWindow* top = window()->windowHandle();
    if (top && top->screen())
        ratio = top->screen()->devicePixelRatio();
    renderer_->setPreviewRect(0, 0, roundHalfUp(logical.width() * ratio), roundHalfUp(logical.height() * ratio));
}

void SLMRendererOpenGLPreviewWidgetInternal::setBackgroundColor(const QColor& color)
{
    setPalette(solidWindowPalette(color));
}

bool SLMRendererOpenGLPreviewWidgetInternal::event(QEvent* event)
{
    // The X window can be made anew (the top-level window re-created); the
    // old one took the renderer's preview window with it.
    if (event->type() == QEvent::WinIdChange && renderer_ && previewParent_ && internalWinId() &&
        internalWinId() != previewParent_) {
        renderer_->destroyPreviewWindow();
        createPreviewWindow();
    }
    return QWidget::event(event);
}

void SLMRendererOpenGLPreviewWidgetInternal::moveEvent(QMoveEvent* event)
{
    if (renderer_ && event->pos() != event->oldPos())
        renderer_->updatePreview();
}

void SLMRendererOpenGLPreviewWidgetInternal::paintEvent(QPaintEvent*)
{
    if (renderer_)
        renderer_->updatePreview();
}

// The scroll ranges depend on this surface's size, so the preview widget two levels up recomputes
// them, when that ancestor is one.
void SLMRendererOpenGLPreviewWidgetInternal::resizeEvent(QResizeEvent* event)
{
    if (!renderer_)
        return;
    sendPreviewRect(event->size());
    QWidget* area = parentWidget();
    if (auto* preview = qobject_cast<SLMRendererOpenGLPreviewWidget*>(area ? area->parentWidget() : nullptr))
        preview->updateScrollRanges();
}
