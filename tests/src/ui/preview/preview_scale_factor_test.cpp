// Runs with QT_SCALE_FACTOR=1.5: the renderer's preview rectangle is in device pixels.

#include "preview_test_support.h"

#include "preview/preview_surface.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <gtest/gtest.h>

namespace {

TEST(PreviewSurfaceOnAScaledScreen, TheRectangleIsInDevicePixels)
{
    // The scale factor is set outside the test, and the ASSERT stops the test when it is missing.
    ASSERT_EQ(qgetenv("QT_SCALE_FACTOR"), "1.5");
    PreviewRenderer slm;
    SLMRendererOpenGLPreviewWidget widget;
    widget.show();
    widget.setRenderer(&slm.manager, &slm.renderer);
    // Marks after binding, so that only the resize's calls are counted.
    slm.mark();
    // 800 x 600 logical pixels at 1.5 is 1200 x 900 device pixels.
    QResizeEvent resize(QSize(800, 600), widget.internalWidget->size());
    QCoreApplication::sendEvent(widget.internalWidget, &resize);
    EXPECT_EQ(slm.calls("setPreviewRect"), std::vector<std::string>{"setPreviewRect 0,0 1200x900"});
}

} // namespace
