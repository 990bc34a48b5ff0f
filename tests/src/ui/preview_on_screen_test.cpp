// The preview widget in a window on Xvfb, with the real renderer showing a
// pattern on an SLM window beside the desktop: the preview area, read back
// from the desktop, shows the pattern in both modes, and the SLM screen
// never changes.

#include "preview_test_support.h"

#include "platform/desktop_capture.h"
#include "preview_widget_form.h"
#include "screenshot_widget.h"
#include "SLMRendererBGFX/data/slm_data_bgfx.h"
#include "slm_renderer_bgfx.h"
#include "support/qt_test_application.h"

#include <bgfx_gl/x11.h>

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <array>
#include <future>
#include <memory>

namespace {

// Before the Qt application opens its X connection.
[[maybe_unused]] const bool x11Prepared = (bgfx_gl::prepareX11(), true);

// slmRect() uses these same numbers, so desktop reads of slmRect() cover the window the renderer
// opens at x 1920, y 0.
constexpr int kSlmX = 1920, kSlmWidth = 640, kSlmHeight = 480;
// Four quadrants, clockwise from the top left.
constexpr std::array<std::array<uint8_t, 3>, 4> kQuadrants{{{200, 40, 40}, {40, 200, 40}, {40, 40, 200}, {220, 220, 60}}};

// Builds a tightly packed RGB24 image of kSlmWidth by kSlmHeight, whose rows are kSlmWidth * 3
// bytes, the stride passed to createDataHandle. Index 0 is top-left, 1 top-right, 2 bottom-right
// and 3 bottom-left. For example, pixel (400, 300) is right and bottom, so it takes index 2,
// colour {40, 40, 200}.
std::vector<uint8_t> pattern()
{
    std::vector<uint8_t> pixels;
    for (int y = 0; y < kSlmHeight; ++y) {
        for (int x = 0; x < kSlmWidth; ++x) {
            const bool right = x >= kSlmWidth / 2, bottom = y >= kSlmHeight / 2;
            const auto& colour = kQuadrants[size_t(bottom ? (right ? 2 : 3) : (right ? 1 : 0))];
            pixels.insert(pixels.end(), colour.begin(), colour.end());
        }
    }
    return pixels;
}

// A failed capture returns an empty vector rather than a buffer of zeros, so callers can tell
// failure apart from black pixels.
std::vector<uint8_t> desktop(const QRect& rect)
{
    std::vector<uint8_t> pixels(size_t(rect.width()) * size_t(rect.height()) * 3);
    if (!captureDesktop(rect.x(), rect.y(), rect.width(), rect.height(), false, pixels.data()))
        pixels.clear();
    return pixels;
}

QRgb desktopPixel(QPoint at)
{
    const std::vector<uint8_t> rgb = desktop(QRect(at, QSize(1, 1)));
    // A failed read yields 0, whose alpha is 0, so it never equals any qRgb colour and a
    // comparison fails instead of passing.
    return rgb.empty() ? 0 : qRgb(rgb[0], rgb[1], rgb[2]);
}

void saveShot(const QRect& rect, const char* name)
{
    const std::vector<uint8_t> pixels = desktop(rect);
    // Being inside a void helper, this assertion only leaves saveShot; the test itself carries on.
    ASSERT_FALSE(pixels.empty());
    // The image wraps `pixels` without owning it and is saved while `pixels` is still alive.
    const QImage image(pixels.data(), rect.width(), rect.height(), rect.width() * 3, QImage::Format_RGB888);
    QDir().mkpath(PIXOLUNE_UI_SHOTS_DIR);
    EXPECT_TRUE(image.save(QStringLiteral(PIXOLUNE_UI_SHOTS_DIR "/%1.png").arg(QLatin1String(name))));
}

class PreviewOnScreenTest : public ::testing::Test {
protected:
    // The OpenGL renderer is set up, the SLM window opened and the pattern handed to it.
    // showDataHandle runs on another thread and is waited on for at most 30 seconds, so a hang
    // fails the test rather than blocking it. Then the desktop is polled until the SLM shows the
    // four colours, and that screen is stored as the reference for expectTheSlmScreenUnchanged.
    void SetUp() override
    {
        ASSERT_EQ(renderer.initialize(SLMRenderer3D::OpenGL, RendererAdapterInfo{}), SLMRenderer3D::Initialized);
        ASSERT_TRUE(renderer.open(kSlmX, 0, kSlmWidth, kSlmHeight, kSlmWidth, kSlmHeight, true));
        std::vector<uint8_t> pixels = pattern();
        renderer.createDataHandle(shown, pixels.data(), kSlmWidth, kSlmHeight, SLMData::RGB24, kSlmWidth * 3, 0,
                                  0.0f, 0, 0, SLMData::HandleOwnsPixels, 1, nullptr, nullptr);
        auto answer = std::async(std::launch::async, [&] {
            SLMDataStateWaiter waiter(shown.get());
            return renderer.showDataHandle(0, waiter, 0, true);
        });
        ASSERT_EQ(answer.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        ASSERT_EQ(answer.get(), SLMData::NoError);
        ASSERT_TRUE(eventually([&] { return quadrantsOfTheSlm() == expectedSlmQuadrants(); }));
        slmScreen = desktop(slmRect());
    }

    static QRect slmRect() { return QRect(kSlmX, 0, kSlmWidth, kSlmHeight); }

    // Same clockwise order as around() samples, so the two arrays compare element by element.
    static std::array<QRgb, 4> expectedSlmQuadrants()
    {
        std::array<QRgb, 4> colours;
        for (size_t i = 0; i < 4; ++i)
            colours[i] = qRgb(kQuadrants[i][0], kQuadrants[i][1], kQuadrants[i][2]);
        return colours;
    }

    // The four colours around a centre, `d` pixels off in each direction.
    static std::array<QRgb, 4> around(QPoint centre, int d)
    {
        // Samples top-left, top-right, bottom-right, bottom-left; each is its own one-pixel
        // desktop capture.
        return {desktopPixel(centre + QPoint(-d, -d)), desktopPixel(centre + QPoint(d, -d)),
                desktopPixel(centre + QPoint(d, d)), desktopPixel(centre + QPoint(-d, d))};
    }
    // The centre of QRect(1920, 0, 640, 480) is (2239, 239), so samples land at x 2159 and 2319, y
    // 159 and 319, each inside its 320x240 quadrant, whose split lies at x 2240 and y 240.
    std::array<QRgb, 4> quadrantsOfTheSlm() const { return around(slmRect().center(), 80); }

    // The preview area shows the SLM's quadrants around its centre.
    ::testing::AssertionResult previewShowsThePattern()
    {
        // Kept outside the lambda so the failure message can report the colours of the last
        // attempt.
        std::array<QRgb, 4> seen{};
        if (processEventsUntil([&] {
                const QWidget* area = widget->ui->previewAreaWidget;
                // desktopPixel reads screen coordinates, so the area's origin is mapped to global
                // coordinates first.
                const QRect onScreen(area->mapToGlobal(QPoint(0, 0)), area->size());
                seen = around(onScreen.center(), 30);
                return seen == expectedSlmQuadrants();
            }))
            return ::testing::AssertionSuccess();
        ::testing::AssertionResult failure = ::testing::AssertionFailure();
        failure << "the preview area shows";
        for (QRgb colour : seen)
            failure << " " << qRed(colour) << "," << qGreen(colour) << "," << qBlue(colour);
        return failure;
    }

    // The whole SLM rectangle must match SetUp's capture byte for byte; a failed capture returns
    // an empty vector and so also fails.
    void expectTheSlmScreenUnchanged(const char* step) { EXPECT_TRUE(desktop(slmRect()) == slmScreen) << step; }

    SLMRendererBGFX renderer;
    TestManager manager{&renderer, nullptr};
    SLMDataRef shown;
    std::vector<uint8_t> slmScreen;
    // Declared after renderer and manager, so it is destroyed before them.
    QWidget window;
    SLMRendererOpenGLPreviewWidget* widget = nullptr;
};

TEST_F(PreviewOnScreenTest, BothModesShowThePatternAndTheSlmScreenStays)
{
    // Zero margins let the preview widget take the whole window.
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    widget = new SLMRendererOpenGLPreviewWidget(&window);
    layout->addWidget(widget);
    window.setGeometry(100, 100, 800, 520);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    widget->setRenderer(&manager, &renderer);
    SLMRendererOpenGLPreviewWidgetForm& ui = *widget->ui;

    EXPECT_TRUE(previewShowsThePattern()) << "real time, fitted";
    expectTheSlmScreenUnchanged("real time");
    // The mode list is driven with arrow keys; checking the text confirms which mode Down reached.
    QTest::keyClick(ui.modeComboBox, Qt::Key_Down);
    ASSERT_EQ(ui.modeComboBox->currentText(), "Capture SLM Screen");
    EXPECT_TRUE(previewShowsThePattern()) << "capture, fitted";
    QTest::keyClick(ui.modeComboBox, Qt::Key_Up);
    ASSERT_EQ(ui.modeComboBox->currentText(), "Realtime Preview");

    QLineEdit* scaleText = ui.scaleComboBox->lineEdit();
    // Ctrl+A selects the current scale text so that "x2" replaces it, and Return commits it.
    QTest::keyClick(scaleText, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(scaleText, "x2");
    QTest::keyClick(scaleText, Qt::Key_Return);
    ASSERT_EQ(widget->previewSettings().scale, 2.0f);
    EXPECT_TRUE(previewShowsThePattern()) << "real time, x2";
    saveShot(window.frameGeometry(), "preview-realtime");
    QTest::keyClick(ui.modeComboBox, Qt::Key_Down);
    EXPECT_TRUE(previewShowsThePattern()) << "capture, x2";
    saveShot(window.frameGeometry(), "preview-capture");
    expectTheSlmScreenUnchanged("capture");
    QTest::keyClick(ui.modeComboBox, Qt::Key_Up);

    // The flags are then checked on `window`, the widget's top-level window. Changing window flags
    // hides a Qt window, so isVisible confirms it was shown again.
    widget->setNoBorder(true);
    EXPECT_TRUE(previewShowsThePattern()) << "real time, frameless";
    widget->setOnTop(true);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(previewShowsThePattern()) << "real time, frameless on top";
    QTest::keyClick(ui.modeComboBox, Qt::Key_Down);
    EXPECT_TRUE(previewShowsThePattern()) << "capture, frameless on top";
    QTest::keyClick(ui.modeComboBox, Qt::Key_Up);
    expectTheSlmScreenUnchanged("frameless on top");

    // Deleting a child removes it from `window`, so the window's destructor does not delete it a
    // second time.
    delete widget;
}

// Nothing is told to the view between the two opens; only the size of its capture shows that it
// picked up the SLM's new rectangle.
TEST(CaptureView, FollowsTheSlmScreenRectangleOnEveryTick)
{
    PreviewRenderer slm;
    slm.renderer.open(kSlmX, 0, 640, 480, 640, 480, true);
    SLMRendererScreenshotWidget view(nullptr);
    view.setRenderer(&slm.renderer);
    view.setCapturing(true);
    EXPECT_TRUE(processEventsUntil([&] { return view.capture().size() == QSize(640, 480); }));
    slm.renderer.open(kSlmX, 0, 321, 200, 321, 200, true);
    EXPECT_TRUE(processEventsUntil([&] { return view.capture().size() == QSize(321, 200); }));
    view.setCapturing(false);
}

} // namespace
