// The preview widget in a window on Xvfb, with the real renderer showing a
// pattern on an SLM window beside the desktop: the preview area, read back
// from the desktop, shows the pattern in both modes, scrolled alike at zoom,
// and the SLM screen never changes; a saved screenshot is the pattern even
// where the file dialog covered the SLM screen.

#include "preview_test_support.h"

#include "SLMRendererBGFX/platform/desktop_capture.h"
#include "preview/preview_surface.h"
#include "preview/preview_widget_form.h"
#include "preview/screenshot_mapping.h"
#include "preview/screenshot_widget.h"
#include "SLMRendererBGFX/data/slm_data_bgfx.h"
#include "SLMRendererBGFX/slm_renderer_bgfx.h"
#include "support/qt_test_application.h"
#include "support/ui_shot_file.h"

#include <bgfx_gl/x11.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPalette>
#include <QScrollBar>
#include <QToolButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <future>
#include <memory>

namespace {

// Before the Qt application opens its X connection.
[[maybe_unused]] const bool x11Prepared = (bgfx_gl::prepareX11(), true);

constexpr int kSlmX = 1920;
// Four quadrants, clockwise from the top left.
constexpr std::array<std::array<uint8_t, 3>, 4> kQuadrants{{{200, 40, 40}, {40, 200, 40}, {40, 40, 200}, {220, 220, 60}}};

size_t quadrantAt(double x, double y, QSize slm)
{
    const bool right = x >= slm.width() / 2, bottom = y >= slm.height() / 2;
    return bottom ? (right ? 2 : 3) : (right ? 1 : 0);
}

std::vector<uint8_t> pattern(QSize slm)
{
    std::vector<uint8_t> pixels;
    for (int y = 0; y < slm.height(); ++y) {
        for (int x = 0; x < slm.width(); ++x) {
            const auto& colour = kQuadrants[quadrantAt(x, y, slm)];
            pixels.insert(pixels.end(), colour.begin(), colour.end());
        }
    }
    return pixels;
}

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
    return rgb.empty() ? 0 : qRgb(rgb[0], rgb[1], rgb[2]);
}

void saveShot(const QRect& rect, const char* name)
{
    const std::vector<uint8_t> pixels = desktop(rect);
    ASSERT_FALSE(pixels.empty());
    const QImage image(pixels.data(), rect.width(), rect.height(), rect.width() * 3, QImage::Format_RGB888);
    EXPECT_TRUE(image.save(uiShotFile(QLatin1String(name))));
}

class PreviewOnScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QSize slm = slmRect().size();
        ASSERT_EQ(renderer.initialize(SLMRenderer3D::OpenGL, RendererAdapterInfo{}), SLMRenderer3D::Initialized);
        ASSERT_TRUE(renderer.open(kSlmX, 0, slm.width(), slm.height(), slm.width(), slm.height(), true));
        std::vector<uint8_t> pixels = pattern(slm);
        renderer.createDataHandle(shown, pixels.data(), slm.width(), slm.height(), SLMData::RGB24, slm.width() * 3,
                                  0, 0.0f, 0, 0, SLMData::HandleOwnsPixels, 1, nullptr, nullptr);
        auto answer = std::async(std::launch::async, [&] {
            SLMDataStateWaiter waiter(shown.get());
            return renderer.showDataHandle(0, waiter, 0, true);
        });
        ASSERT_EQ(answer.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        ASSERT_EQ(answer.get(), SLMData::NoError);
        ASSERT_TRUE(eventually([&] { return quadrantsOfTheSlm() == expectedSlmQuadrants(); }));
        slmScreen = desktop(slmRect());
    }

    virtual QSize slmSize() const { return QSize(640, 480); }
    QRect slmRect() const { return QRect(QPoint(kSlmX, 0), slmSize()); }

    // The preview widget bound to the renderer in a window at `geometry`.
    void showPreview(const QRect& geometry)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        widget = new SLMRendererOpenGLPreviewWidget(&window);
        layout->addWidget(widget);
        window.setGeometry(geometry);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        widget->setRenderer(&manager, &renderer);
    }

    // The scale typed into the list's field over its text, and confirmed.
    void typeScale(const char* scale)
    {
        QLineEdit* text = widget->ui->scaleComboBox->lineEdit();
        QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(text, scale);
        QTest::keyClick(text, Qt::Key_Return);
    }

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
        return {desktopPixel(centre + QPoint(-d, -d)), desktopPixel(centre + QPoint(d, -d)),
                desktopPixel(centre + QPoint(d, d)), desktopPixel(centre + QPoint(-d, d))};
    }
    std::array<QRgb, 4> quadrantsOfTheSlm() const { return around(slmRect().center(), 80); }

    // The preview area shows the SLM's quadrants around its centre.
    ::testing::AssertionResult previewShowsThePattern()
    {
        std::array<QRgb, 4> seen{};
        if (processEventsUntil([&] {
                const QWidget* area = widget->ui->previewAreaWidget;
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

    void expectTheSlmScreenUnchanged(const char* step) { EXPECT_TRUE(desktop(slmRect()) == slmScreen) << step; }
    void TearDown() override { delete widget; }

    SLMRendererBGFX renderer;
    TestManager manager{&renderer, nullptr};
    SLMDataRef shown;
    std::vector<uint8_t> slmScreen;
    QWidget window;
    SLMRendererOpenGLPreviewWidget* widget = nullptr;
};

TEST_F(PreviewOnScreenTest, BothModesShowThePatternAndTheSlmScreenStays)
{
    showPreview(QRect(100, 100, 800, 520));
    SLMRendererOpenGLPreviewWidgetForm& ui = *widget->ui;

    EXPECT_TRUE(previewShowsThePattern()) << "real time, fitted";
    expectTheSlmScreenUnchanged("real time");
    QTest::keyClick(ui.modeComboBox, Qt::Key_Down);
    ASSERT_EQ(ui.modeComboBox->currentText(), "Capture SLM Screen");
    EXPECT_TRUE(previewShowsThePattern()) << "capture, fitted";
    QTest::keyClick(ui.modeComboBox, Qt::Key_Up);
    ASSERT_EQ(ui.modeComboBox->currentText(), "Realtime Preview");

    typeScale("x2");
    ASSERT_EQ(widget->previewSettings().scale, 2.0f);
    EXPECT_TRUE(previewShowsThePattern()) << "real time, x2";
    saveShot(window.frameGeometry(), "preview-realtime");
    QTest::keyClick(ui.modeComboBox, Qt::Key_Down);
    EXPECT_TRUE(previewShowsThePattern()) << "capture, x2";
    saveShot(window.frameGeometry(), "preview-capture");
    expectTheSlmScreenUnchanged("capture");
    QTest::keyClick(ui.modeComboBox, Qt::Key_Up);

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
}

// An SLM wider than the preview area, as a real one is.
class PreviewOfAWideSlm : public PreviewOnScreenTest {
protected:
    QSize slmSize() const override { return QSize(1920, 1080); }

    // The pixels of the area's rows a quarter and three quarters down that
    // differ from the quadrant the bars' position puts there; pixels within
    // two SLM pixels of a quadrant's edge, or beyond the SLM, are not judged.
    // The scale is 2, so the area shows (area / 2) SLM pixels around the SLM's
    // centre, moved by the bar's value / 2.
    int misplacedPixels()
    {
        const QWidget* area = widget->internalWidget;
        const QRect onScreen(area->mapToGlobal(QPoint(0, 0)), area->size());
        const QSize slm = slmSize();
        const double zoom = 2.0;
        const double left = slm.width() / 2.0 - onScreen.width() / (2 * zoom) +
                            widget->ui->horizontalScrollBar->value() / zoom;
        const double top = slm.height() / 2.0 - onScreen.height() / (2 * zoom) +
                           widget->ui->verticalScrollBar->value() / zoom;
        int misplaced = 0;
        for (const int row : {onScreen.height() / 4, onScreen.height() * 3 / 4}) {
            const std::vector<uint8_t> rgb = desktop(QRect(onScreen.x(), onScreen.y() + row, onScreen.width(), 1));
            if (rgb.empty())
                return -1;
            const double y = top + (row + 0.5) / zoom;
            for (int column = 0; column < onScreen.width(); ++column) {
                const double x = left + (column + 0.5) / zoom;
                if (std::fabs(x - slm.width() / 2) < 2 || x < 2 || x > slm.width() - 2)
                    continue;
                const auto& expected = kQuadrants[quadrantAt(x, y, slm)];
                misplaced += !std::equal(expected.begin(), expected.end(), &rgb[size_t(column) * 3]);
            }
        }
        return misplaced;
    }
};

// The bars count preview pixels in both modes: the same bar position shows
// the same SLM pixels in real time and in the capture, and the bar's ends
// show the SLM's edges.
TEST_F(PreviewOfAWideSlm, AtZoomTwoBothModesShowTheSlmPixelsTheBarPointsAt)
{
    showPreview(QRect(100, 100, 800, 520));
    SLMRendererOpenGLPreviewWidgetForm& ui = *widget->ui;
    typeScale("x2");
    ASSERT_EQ(widget->previewSettings().scale, 2.0f);
    QScrollBar* bar = ui.horizontalScrollBar;
    ASSERT_TRUE(bar->isEnabled());
    ASSERT_EQ(bar->maximum(), (3840 - widget->internalWidget->width()) / 2);

    const struct {
        const char* where;
        std::function<void()> move;
    } positions[] = {
        {"middle", [&] { for (int i = 0; i < 20; ++i) QTest::keyClick(bar, Qt::Key_PageDown); }},
        {"right end", [&] { QTest::keyClick(bar, Qt::Key_End); }},
        {"left end", [&] { QTest::keyClick(bar, Qt::Key_Home); }},
    };
    for (const auto& position : positions) {
        position.move();
        for (const char* mode : {"real time", "capture"}) {
            int misplaced = -1;
            EXPECT_TRUE(processEventsUntil([&] { return (misplaced = misplacedPixels()) == 0; }))
                << position.where << ", bar " << bar->value() << ", " << mode << ": " << misplaced << " misplaced";
            if (position.where == std::string("right end"))
                saveShot(window.frameGeometry(), mode == std::string("capture") ? "preview-x2-right-end-capture"
                                                                                  : "preview-x2-right-end-realtime");
            QTest::keyClick(ui.modeComboBox, mode == std::string("capture") ? Qt::Key_Up : Qt::Key_Down);
        }
    }
    expectTheSlmScreenUnchanged("scrolled at zoom");
}

// While the file dialog is open, a window covers part of the SLM screen; it
// goes with the dialog. What "Save" writes is still the pattern the SLM
// shows, every pixel of it, not the window nor the hole it leaves.
TEST_F(PreviewOnScreenTest, SaveWritesTheShownPatternAlsoWhereAWindowCoveredTheSlm)
{
    showPreview(QRect(100, 100, 800, 520));
    const QString file = QDir::temp().filePath(QStringLiteral("preview_save_%1.png").arg(::getpid()));
    const QRect covered(slmRect().topLeft() + QPoint(120, 60), QSize(310, 410));
    bool coverShown = false;
    widget->seams.saveFileName = [&](const QString& caption, const QString& proposed, const QString& filter) {
        QWidget cover;
        cover.setWindowFlag(Qt::FramelessWindowHint);
        cover.setAutoFillBackground(true);
        cover.setPalette(QPalette(Qt::magenta));
        cover.setGeometry(covered);
        cover.show();
        coverShown = processEventsUntil([&] { return desktopPixel(covered.center()) == qRgb(255, 0, 255); });
        EXPECT_FALSE(proposed.isEmpty());
        const QString chosen = [&] {
            QFileDialog dialog(nullptr, caption, QDir::tempPath(), filter);
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.move(100, 660);
            // Once the folder is read, nothing changes the name field any more.
            bool folderRead = false;
            auto* folder = dialog.findChild<QFileSystemModel*>();
            if (folder)
                QObject::connect(folder, &QFileSystemModel::directoryLoaded, &dialog, [&] { folderRead = true; });
            QTimer::singleShot(0, &dialog, [&] {
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
                ASSERT_TRUE(processEventsUntil([&] { return folderRead; }));
                auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_TRUE(name);
                // Its completion list would take the click.
                name->setCompleter(nullptr);
                QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(name, QFileInfo(file).fileName());
                auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
                ASSERT_TRUE(buttons && buttons->button(QDialogButtonBox::Save));
                QTest::mouseClick(buttons->button(QDialogButtonBox::Save), Qt::LeftButton);
            });
            // A dialog that the clicks did not end ends here.
            QTimer::singleShot(10000, &dialog, &QDialog::reject);
            const bool accepted = dialog.exec() == QDialog::Accepted;
            return accepted ? dialog.selectedFiles().value(0) : QString();
        }();
        // The window goes right after the dialog.
        cover.hide();
        return chosen;
    };
    QTest::mouseClick(widget->ui->saveButton, Qt::LeftButton);
    EXPECT_TRUE(coverShown) << "the window did not cover the SLM screen";

    QImage saved(file);
    QFile::remove(file);
    ASSERT_EQ(saved.size(), slmSize());
    saved = saved.convertToFormat(QImage::Format_RGB888);
    const std::vector<uint8_t> expected = pattern(slmSize());
    int differing = 0;
    for (int y = 0; y < saved.height(); ++y)
        differing += std::memcmp(saved.constScanLine(y), &expected[size_t(y) * size_t(saved.width()) * 3],
                                 size_t(saved.width()) * 3) != 0;
    EXPECT_EQ(differing, 0) << "rows differing from the pattern";
}

// At a zoom the view reads only the part of the SLM screen it shows, and
// draws it as the whole screen's capture, mapped as before, is drawn: pixel
// for pixel, also where the part shown reaches beyond the screen's edges.
TEST(CaptureView, ReadsOnlyWhatItShowsAndDrawsItAsTheWholeCaptureWouldBe)
{
    const QRect slmRect(kSlmX, 0, 640, 480);
    PreviewRenderer slm;
    slm.renderer.open(slmRect.x(), slmRect.y(), slmRect.width(), slmRect.height(), slmRect.width(),
                      slmRect.height(), true);
    // Over the SLM screen a picture whose neighbouring pixels differ in every channel.
    QImage picture(slmRect.size(), QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb((x * 3 + y) & 0xFF, (x + y * 5) & 0xFF, (x * 7 + y * 11) & 0xFF));
    QLabel over;
    over.setWindowFlags(Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    over.setPixmap(QPixmap::fromImage(picture));
    over.setGeometry(slmRect);
    over.show();
    const QImage onScreen = picture.convertToFormat(QImage::Format_RGB888);
    const std::vector<uint8_t> expected(onScreen.constBits(), onScreen.constBits() + onScreen.sizeInBytes());
    ASSERT_TRUE(processEventsUntil([&] { return desktop(slmRect) == expected; }));
    const QPixmap whole = QPixmap::fromImage(onScreen);

    SLMRendererScreenshotWidget view(nullptr);
    view.setRenderer(&slm.renderer);
    view.resize(400, 300);
    view.setCapturing(true);
    const struct {
        const char* name;
        bool fit;
        float zoom;
        int scrollX, scrollY;
    } cases[] = {
        {"fitted", true, 1.0f, 0, 0},
        {"1:1", false, 1.0f, 0, 0},
        {"x2, scrolled", false, 2.0f, -37, 21},
        {"x3, scrolled beyond the left edge", false, 3.0f, 330, -10},
        {"x0.5", false, 0.5f, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view.setFit(c.fit);
        view.setZoom(c.zoom);
        view.setScroll(c.scrollX, c.scrollY);
        const ScreenshotMapping mapping =
            mapScreenshot(slmRect.size(), view.size(), c.fit, c.zoom, c.scrollX, c.scrollY);
        const QRect shown = mapping.source.intersected(QRect(QPoint(0, 0), slmRect.size()));
        ASSERT_TRUE(processEventsUntil([&] { return view.capturedPart() == shown; }))
            << "read " << view.capturedPart().width() << "x" << view.capturedPart().height();
        QImage reference(view.size(), QImage::Format_RGB32);
        reference.fill(Qt::black);
        QPainter(&reference).drawPixmap(mapping.target, whole, mapping.source);
        EXPECT_EQ(view.grab().toImage().convertToFormat(QImage::Format_RGB32), reference);
    }
    view.setCapturing(false);
}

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
