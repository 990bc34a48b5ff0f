/*
 * Paints ruler ticks numbered n from 0, each at x = round(n × tickSpacing). Every sixtieth tick is
 * long. Only the ticks that fall inside the exposed rectangle are drawn.
 */
#include "timeline_render_widget.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr float tickSpacing = 16.666666f;
constexpr int longTickLength = 10;
constexpr int shortTickLength = 4;

int tickX(float n)
{
    return int(std::floor(n * tickSpacing + 0.5f));
}

bool isLongTick(float n)
{
    // The float remainder is compared with a small tolerance. Since n counts whole ticks, n=60
    // gives 0 and n=61 gives 1, so long ticks fall at n = 0, 60, 120 and so on.
    return std::fmod(n, 60.0f) < 0.1f;
}

} // namespace

SLMRendererOpenGLTimelineRenderWidget::SLMRendererOpenGLTimelineRenderWidget(QWidget* parent) : QWidget(parent) {}

void SLMRendererOpenGLTimelineRenderWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect exposed = event->rect();
    // One tick before the exposed part, so that rounding loses none at its left edge.
    float n = std::max(0.0f, std::floor(float(exposed.left()) / tickSpacing) - 1.0f);
    for (int x = tickX(n); x <= exposed.right(); x = tickX(++n)) {
        if (x >= exposed.left())
            painter.drawLine(x, 0, x, isLongTick(n) ? longTickLength : shortTickLength);
    }
}
