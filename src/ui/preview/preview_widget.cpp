/*
 * The preview pane: a tool bar, the native surface the renderer draws into, a screenshot view for
 * the capture modes, and two scroll bars. Each control's slot edits settings_ (flags, scale,
 * scroll, clear colour, canvas), and sendSettings hands the whole record to the renderer. The
 * scale box and the fit and 1:1 buttons are kept in step by onScaleChanged, which also recomputes
 * the scroll ranges. Without a renderer, most slots change only local state. Frame and
 * stays-on-top changes reach the top-level window without re-creating its X window, so the
 * renderer's preview window survives them.
 */
#include "preview_widget.h"

#include "inspection/color_matrix_dialog.h"
#include "SLMRendererBGFX/data/data_handle_registry.h"
#include "platform/native_window.h"
#include "preview_scale.h"
#include "preview_surface.h"
#include "preview_widget_form.h"
#include "right_click_button.h"
#include "screenshot_widget.h"
#include "SLMRendererBGFX/slm_manager.h"
#include "inspection/slm_property_browser.h"
#include "SLMRendererBGFX/slm_renderer.h"
#include "timeline/timeline_dialog.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QToolButton>
#include <QWindow>
#include <QX11Info>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The clear colour box item with this text gives the colour (0, 51, 102) instead of a name QColor
// parses; setRenderer selects it.
constexpr char kMakersColour[] = "QUORVEL";
// The scale box items are read back by these positions, so the form's item order must match. The
// text of the item at kUnscaledItem must parse to 1 for the 1:1 button to stay checked.
constexpr int kFitItem = 0;
constexpr int kUnscaledItem = 4;
constexpr float kUnscaledTolerance = 0.001f;
// Room for the tool bar and the horizontal scroll bar in the default size.
constexpr int kToolBarAndScrollBarHeight = 56;

// A scale within 0.001 of 1 counts as 1:1: 1.0005 does, 1.002 does not.
bool isUnscaled(float scale)
{
    return std::fabs(scale - 1.0f) < kUnscaledTolerance;
}

// A bar that scrolls `content` pixels in a view of `view` pixels; the range
// stays within the settings record's 16-bit offsets.
void setScrollRange(QScrollBar* bar, int64_t view, int64_t content)
{
    // Example: a view of 800 and content of 2000 give a half of 600 and a range from -600 to 600.
    // Content that fits disables the bar and sets it to 0, which recentres the preview if the
    // value changed. The cap keeps the negated value inside int16_t.
    if (view < content) {
        const int half = int(std::min<int64_t>((content - view) / 2, std::numeric_limits<int16_t>::max()));
        bar->setRange(-half, half);
        bar->setEnabled(true);
    } else {
        bar->setEnabled(false);
        bar->setValue(0);
    }
}

// Rounds to the nearest pixel, halves away from zero: 1920 at 0.5 gives 960.
int64_t scaledLength(int64_t length, float scale)
{
    return std::llround(double(length) * double(scale));
}

} // namespace

SLMRendererOpenGLPreviewWidget::SLMRendererOpenGLPreviewWidget(QWidget* parent)
    : QWidget(parent), ui(new SLMRendererOpenGLPreviewWidgetForm), propertyPages_(std::make_unique<SLMPropertyPages>())
{
    // setupUi must come first, because connectControls reads the form's widget pointers.
    ui->setupUi(this);
    connectControls();
    ui->refreshButton->hide();
    ui->renderdocButton->hide();
    ui->nsightButton->hide();

    internalWidget = new SLMRendererOpenGLPreviewWidgetInternal(ui->previewAreaWidget);
    screenshotWidget = new SLMRendererScreenshotWidget(ui->previewAreaWidget);
    screenshotWidget->hide();
    // These controls start hidden; the setters further down show those the dialog asks for.
    for (QWidget* hidden : std::initializer_list<QWidget*>{ui->onTopButton, ui->wavefrontButton, ui->colorMatrixButton,
                                                           ui->debugWidget, ui->loadButton, ui->propertiesButton,
                                                           ui->zernikeRadiusButton, ui->timelineButton})
        hidden->hide();
    auto* area = new QHBoxLayout(ui->previewAreaWidget);
    area->setContentsMargins(0, 0, 0, 0);
    area->setSpacing(0);
    area->addWidget(internalWidget);
    area->addWidget(screenshotWidget);

    // File dialogs and today's date are reached through these function objects. The defaults call
    // Qt's static dialogs with no parent, and opening starts in no proposed directory.
    seams.saveFileName = [](const QString& caption, const QString& proposed, const QString& filter) {
        return QFileDialog::getSaveFileName(nullptr, caption, proposed, filter);
    };
    seams.openFileName = [](const QString& caption, const QString& filter) {
        return QFileDialog::getOpenFileName(nullptr, caption, QString(), filter);
    };
    seams.today = [] { return QDate::currentDate(); };
}

// The property pages close first; the colour matrix dialog goes with the members.
SLMRendererOpenGLPreviewWidget::~SLMRendererOpenGLPreviewWidget()
{
    propertyPages_.reset();
    delete ui;
}

void SLMRendererOpenGLPreviewWidget::connectControls()
{
    // The connections are string based, so a misspelt signal or slot name is caught only at run
    // time, as a Qt warning, not at compile time.
    const SLMRendererOpenGLPreviewWidgetForm& f = *ui;
    connect(f.editShadersButton, SIGNAL(clicked()), this, SLOT(onEditShadersClicked()));
    connect(f.overlayFunctionsButton, SIGNAL(clicked()), this, SLOT(onOverlayFunctionsClicked()));
    connect(f.repaintButton, SIGNAL(clicked()), this, SLOT(onRepaintClicked()));
    connect(f.wireframeButton, SIGNAL(toggled(bool)), this, SLOT(onWireframeChanged(bool)));
    connect(f.wavefrontButton, SIGNAL(toggled(bool)), this, SLOT(onWavefrontChanged(bool)));
    connect(f.zernikeRadiusButton, SIGNAL(toggled(bool)), this, SLOT(onZernikeRadiusChanged(bool)));
    connect(f.wavefrontCompensationButton, SIGNAL(toggled(bool)), this, SLOT(onWavefrontCompensationChanged(bool)));
    connect(f.clearColorComboBox, SIGNAL(currentIndexChanged(int)), this, SLOT(onClearColorChanged(int)));
    connect(f.scaleComboBox, SIGNAL(currentIndexChanged(QString)), this, SLOT(onScaleChanged(QString)));
    // A pick of the item that is current already, under a typed or the
    // client's scale, changes no index but is meant all the same.
    connect(f.scaleComboBox, SIGNAL(activated(QString)), this, SLOT(onScaleChanged(QString)));
    connect(f.horizontalScrollBar, SIGNAL(valueChanged(int)), this, SLOT(onScrollbarChanged(int)));
    connect(f.verticalScrollBar, SIGNAL(valueChanged(int)), this, SLOT(onScrollbarChanged(int)));
    connect(f.fitButton, SIGNAL(toggled(bool)), this, SLOT(onFitChanged(bool)));
    connect(f.unscaledButton, SIGNAL(toggled(bool)), this, SLOT(onUnscaledChanged(bool)));
    connect(f.modeComboBox, SIGNAL(currentIndexChanged(int)), this, SLOT(onModeChanged(int)));
    connect(f.centerButton, SIGNAL(clicked()), this, SLOT(onCenterClicked()));
    connect(f.onTopButton, SIGNAL(toggled(bool)), this, SLOT(setOnTop(bool)));
    connect(f.loadButton, SIGNAL(clicked()), this, SLOT(onLoadClicked()));
    connect(f.saveButton, SIGNAL(clicked()), this, SLOT(onSaveClicked()));
    connect(f.colorMatrixButton, SIGNAL(clicked()), this, SLOT(onColorMatrixClicked()));
    connect(f.propertiesButton, SIGNAL(clicked()), this, SLOT(onPropertiesClicked()));
    connect(f.propertiesButton, SIGNAL(rightClicked()), this, SLOT(onPropertiesRightClicked()));
    connect(f.renderdocButton, SIGNAL(clicked()), this, SLOT(onCaptureWithRenderDoc()));
    connect(f.nsightButton, SIGNAL(clicked()), this, SLOT(onCaptureWithNsight()));
    connect(f.timelineButton, SIGNAL(clicked()), this, SLOT(onTimelineClicked()));
}

void SLMRendererOpenGLPreviewWidget::setRenderer(SLMManager* manager, SLMRenderer* renderer)
{
    manager_ = manager;
    // A renderer that is no SLMRenderer3D leaves the pane unbound, though manager_ is still kept.
    renderer_ = dynamic_cast<SLMRenderer3D*>(renderer);
    if (!renderer_)
        return;
    internalWidget->setRenderer(renderer_);
    screenshotWidget->setRenderer(renderer_);

    QComboBox* deferred = ui->deferredComboBox;
    deferred->addItem(previewWidgetText("No Deferred Rendering"), 0);
    deferred->addItem(previewWidgetText("Multiple Draw Calls (16-bit)"), 16);
    deferred->addItem(previewWidgetText("Single Draw Call (16-bit)"), 144);
    deferred->addItem(previewWidgetText("Multiple Draw Calls (32-bit)"), 32);
    deferred->addItem(previewWidgetText("Single Draw Call (32-bit)"), 160);
    const int inUse = deferred->findData(renderer_->getDeferredMode());
    if (inUse >= 0)
        deferred->setCurrentIndex(inUse);
    // Connected only after the current item is set, so showing the renderer's present mode does
    // not call setDeferredMode.
    connect(deferred, SIGNAL(currentIndexChanged(int)), this, SLOT(onDeferredChanged(int)));

    // Starts in "Fit", which sends the settings and recomputes the ranges. Then comes the clear
    // colour, then the mode and repaint lists, whose index changes reach onModeChanged.
    updateScrollRanges();
    onScaleChanged(ui->scaleComboBox->itemText(kFitItem));
    ui->clearColorComboBox->setCurrentText(QString::fromLatin1(kMakersColour));
    // Called directly because setCurrentText changes no index when that item is already current,
    // and then no signal fires.
    onClearColorChanged(ui->clearColorComboBox->currentIndex());
    onRefreshClicked();
}

void SLMRendererOpenGLPreviewWidget::sendSettings()
{
    if (renderer_)
        renderer_->setPreviewSettings(&settings_);
}

// Example: flags 0b0101 with flag 0x4 cleared give 0b0001; setting 0x2 gives 0b0111.
void SLMRendererOpenGLPreviewWidget::setFlag(uint16_t flag, bool on)
{
    settings_.flags = on ? uint16_t(settings_.flags | flag) : uint16_t(settings_.flags & ~flag);
}

// While fitting, the content is the surface itself at scale 1, so both bars are disabled.
// Otherwise it is the SLM screen times the scale: 1920x1080 at 2 in an 800x600 view gives ranges
// of ±1520 and ±780. With no renderer and no fit, the content is 0.
void SLMRendererOpenGLPreviewWidget::updateScrollRanges()
{
    int64_t width = 0;
    int64_t height = 0;
    if (settings_.flags & PreviewFlagFit) {
        width = internalWidget->width();
        height = internalWidget->height();
    } else if (renderer_) {
        const SLMRenderer::ScreenRect screen = renderer_->screenRect();
        width = screen.width;
        height = screen.height;
    }
    setScrollRange(ui->horizontalScrollBar, internalWidget->width(), scaledLength(width, settings_.scale));
    setScrollRange(ui->verticalScrollBar, internalWidget->height(), scaledLength(height, settings_.scale));
}

void SLMRendererOpenGLPreviewWidget::setOnTopButtonVisible(bool visible)
{
    ui->onTopButton->setVisible(visible);
}

void SLMRendererOpenGLPreviewWidget::setPropertiesButtonVisible(bool visible)
{
    ui->propertiesButton->setVisible(visible);
}

void SLMRendererOpenGLPreviewWidget::setZernikeButtonVisible(bool visible)
{
    // Hiding the button turns the overlay off in the settings but keeps its checked state, so
    // showing it again restores what was chosen.
    const bool on = visible && ui->zernikeRadiusButton->isChecked();
    if (renderer_) {
        setFlag(PreviewFlagZernikeRadius, on);
        sendSettings();
    }
    ui->zernikeRadiusButton->setVisible(visible);
}

void SLMRendererOpenGLPreviewWidget::setWavefrontCompensationButtonVisible(bool visible)
{
    // Same rule as for the Zernike radius, but applied through the overlay's target mask instead
    // of a settings flag.
    const bool on = visible && ui->wavefrontCompensationButton->isChecked();
    if (renderer_)
        showWavefrontCompensationOverlay(on);
    ui->wavefrontCompensationButton->setVisible(visible);
}

void SLMRendererOpenGLPreviewWidget::moveEvent(QMoveEvent* event)
{
    internalWidget->moveEvent(event);
}

void SLMRendererOpenGLPreviewWidget::onEditShadersClicked() {}

void SLMRendererOpenGLPreviewWidget::onOverlayFunctionsClicked() {}

void SLMRendererOpenGLPreviewWidget::onRepaintClicked()
{
    if (renderer_)
        renderer_->repaint(ui->repaintComboBox->currentData().toInt());
}

void SLMRendererOpenGLPreviewWidget::onDeferredChanged(int value)
{
    // A negative index comes from a combo box with no current item.
    if (!renderer_ || value < 0)
        return;
    QComboBox* deferred = ui->deferredComboBox;
    const int asked = deferred->itemData(value).toInt();
    // The renderer returns the mode it actually uses. When that differs, the box moves to that
    // item, which re-enters this slot with a matching mode that returns at once.
    const int inUse = renderer_->setDeferredMode(asked);
    if (inUse == asked)
        return;
    const int item = deferred->findData(inUse);
    if (item >= 0)
        deferred->setCurrentIndex(item);
}

void SLMRendererOpenGLPreviewWidget::onWireframeChanged(bool value)
{
    if (renderer_)
        renderer_->setWireframe(value);
}

void SLMRendererOpenGLPreviewWidget::onWavefrontChanged(bool value)
{
    if (!renderer_)
        return;
    // The wavefront button drives the colorize flag.
    setFlag(PreviewFlagColorize, value);
    sendSettings();
}

void SLMRendererOpenGLPreviewWidget::onZernikeRadiusChanged(bool value)
{
    if (!renderer_)
        return;
    setFlag(PreviewFlagZernikeRadius, value);
    sendSettings();
}

void SLMRendererOpenGLPreviewWidget::onWavefrontCompensationChanged(bool value)
{
    if (renderer_)
        showWavefrontCompensationOverlay(value);
}

void SLMRendererOpenGLPreviewWidget::showWavefrontCompensationOverlay(bool on)
{
    // Reads the renderer's overlay list, finds the wavefront compensation entry by id, and flips
    // only its deferred preview target bit before writing that one entry back. If there is no list
    // or no entry, nothing changes.
    std::vector<OverlayFunctionDesc> overlays;
    if (!renderer_->getOverlayFunctions(overlays))
        return;
    const auto overlay = std::find_if(overlays.begin(), overlays.end(), [](const OverlayFunctionDesc& each) {
        return each.id == WavefrontCompensationOverlayId;
    });
    if (overlay == overlays.end())
        return;
    const auto bit = uint8_t(OverlayFunctionDesc::TargetPreviewDeferred);
    overlay->targetMask = on ? uint8_t(overlay->targetMask | bit) : uint8_t(overlay->targetMask & ~bit);
    renderer_->setOverlayFunction(*overlay);
}

void SLMRendererOpenGLPreviewWidget::onClearColorChanged(int)
{
    const QString text = ui->clearColorComboBox->currentText();
    // Any other text is parsed by QColor, as a name such as "black" or as "#ff0000"; text that
    // does not parse gives black.
    QColor colour = text == QLatin1String(kMakersColour) ? QColor(0, 51, 102) : QColor(text);
    if (!colour.isValid())
        colour = Qt::black;
    // The surface's background matches, so parts the renderer has not drawn show the same colour.
    internalWidget->setBackgroundColor(colour);
    // Packed as 0xRRGGBBAA with full alpha: (0, 51, 102) gives 0x003366FF.
    settings_.clearColor =
        uint32_t(colour.red()) << 24 | uint32_t(colour.green()) << 16 | uint32_t(colour.blue()) << 8 | 0xFFu;
    sendSettings();
}

void SLMRendererOpenGLPreviewWidget::onScaleChanged(QString value)
{
    // "Fit" sets scale 1 with the fit flag, and text that parses sets its scale and clears the
    // flag. Text that does not parse keeps the previous scale and mode, but the settings are still
    // sent and the controls resynced. Example: "x2" gives scale 2 with fit off and 1:1 off.
    if (value == ui->scaleComboBox->itemText(kFitItem)) {
        settings_.scale = 1.0f;
        setFlag(PreviewFlagFit, true);
    } else if (const std::optional<float> scale = previewScaleFromText(value)) {
        settings_.scale = *scale;
        setFlag(PreviewFlagFit, false);
    }
    sendSettings();
    // The buttons are updated after settings_, so their toggled slots find the flag and scale
    // already in place and do not call back in here.
    const bool fit = settings_.flags & PreviewFlagFit;
    screenshotWidget->setZoom(settings_.scale);
    screenshotWidget->setFit(fit);
    ui->fitButton->setChecked(fit);
    ui->unscaledButton->setChecked(!fit && isUnscaled(settings_.scale));
    updateScrollRanges();
}

void SLMRendererOpenGLPreviewWidget::onScrollbarChanged(int)
{
    // The bar's value is negated into the record: a bar at +100 gives a scrollX of -100.
    // setScrollRange's cap keeps it within int16_t.
    settings_.scrollX = int16_t(-ui->horizontalScrollBar->value());
    settings_.scrollY = int16_t(-ui->verticalScrollBar->value());
    sendSettings();
    screenshotWidget->setScroll(settings_.scrollX, settings_.scrollY);
}

void SLMRendererOpenGLPreviewWidget::onFitChanged(bool value)
{
    // Unchecking does nothing here: leaving fit happens by picking or typing another scale.
    if (!value)
        return;
    ui->scaleComboBox->setCurrentIndex(kFitItem);
    // "Fit" may have been the selected item all along, under a typed scale.
    if (!(settings_.flags & PreviewFlagFit))
        onScaleChanged(ui->scaleComboBox->itemText(kFitItem));
}

void SLMRendererOpenGLPreviewWidget::onUnscaledChanged(bool value)
{
    if (!value)
        return;
    // If the index changes, currentIndexChanged has already applied the 1:1 scale; the check below
    // catches the case where the index was already current.
    ui->scaleComboBox->setCurrentIndex(kUnscaledItem);
    if ((settings_.flags & PreviewFlagFit) || !isUnscaled(settings_.scale))
        onScaleChanged(ui->scaleComboBox->itemText(kUnscaledItem));
}

void SLMRendererOpenGLPreviewWidget::onCenterClicked()
{
    ui->horizontalScrollBar->setValue(0);
    ui->verticalScrollBar->setValue(0);
}

void SLMRendererOpenGLPreviewWidget::onModeChanged(int)
{
    const int mode = ui->modeComboBox->currentData().toInt();
    if (mode != settings_.canvas) {
        // The canvas field is int8_t, and the settings are sent only on a real change.
        settings_.canvas = int8_t(mode);
        sendSettings();
    }
    // Modes below PreviewAllCanvases capture the SLM screen: the renderer stops drawing the
    // preview before the surface is hidden. Going the other way, the capture stops before the
    // surface is shown and the renderer draws again.
    if (mode < PreviewAllCanvases) {
        if (renderer_)
            renderer_->setPreviewVisible(false);
        internalWidget->hide();
        screenshotWidget->setCapturing(true);
    } else {
        screenshotWidget->setCapturing(false);
        internalWidget->show();
        if (renderer_)
            renderer_->setPreviewVisible(true);
    }
}

void SLMRendererOpenGLPreviewWidget::onRefreshClicked()
{
    std::map<int32_t, std::string> names;
    if (renderer_)
        renderer_->getCanvasNames(names);
    // Clearing and refilling the mode box emits index changes that run onModeChanged. The repaint
    // item with data 0 repaints every canvas; the others follow the canvas ids in ascending order,
    // as std::map keeps them.
    ui->modeComboBox->clear();
    ui->modeComboBox->addItem(previewWidgetText("Realtime Preview"), int(PreviewAllCanvases));
    ui->modeComboBox->addItem(previewWidgetText("Capture SLM Screen"), int(PreviewScreenCapture));
    ui->repaintComboBox->clear();
    ui->repaintComboBox->addItem(previewWidgetText("<All Canvases>"), 0);
    for (const auto& [id, name] : names)
        ui->repaintComboBox->addItem(QString::fromStdString(name), id);
}

void SLMRendererOpenGLPreviewWidget::onColorMatrixClicked()
{
    const int mode = ui->modeComboBox->currentData().toInt();
    // Mode values of 0 or less are passed to the dialog as 0.
    showColorMatrixDialog(mode > 0 ? mode : 0);
}

void SLMRendererOpenGLPreviewWidget::onTimelineClicked()
{
    showTimelineDialog();
}

void SLMRendererOpenGLPreviewWidget::onPropertiesClicked()
{
    if (!renderer_)
        return;
    SLMDataRef shown;
    if (renderer_->getShownDataHandle(0, shown))
        showDataHandleProperties(shown);
}

void SLMRendererOpenGLPreviewWidget::onPropertiesRightClicked()
{
    uint32_t id = 0;
    if (!askDataId(id))
        return;
    // An id the registry does not know gives an empty handle, and then nothing is shown.
    if (const SLMDataRef handle = DataHandleRegistry::find(id))
        showDataHandleProperties(handle);
}

void SLMRendererOpenGLPreviewWidget::onCaptureWithRenderDoc()
{
    if (renderer_)
        renderer_->captureWithRenderDoc();
}

void SLMRendererOpenGLPreviewWidget::onCaptureWithNsight() {}

// Set when the client gives a size, so that setDefaultSize, run later by the dialog's timer,
// leaves that size alone.
void SLMRendererOpenGLPreviewWidget::setHasInitialSize()
{
    hasInitialSize_ = true;
}

void SLMRendererOpenGLPreviewWidget::setDefaultSize()
{
    // The width check keeps the division below from being by zero.
    if (!renderer_ || hasInitialSize_)
        return;
    const SLMRenderer::ScreenRect screen = renderer_->screenRect();
    if (screen.width <= 0)
        return;
    QWidget* top = window();
    const QSize hint = top->sizeHint();
    // The preview height follows the SLM screen's aspect at the window's hinted width. Example: a
    // hint of 400x300, a screen of 1920x1080 and this widget's hint height of 280 give 225, and a
    // window 300 - 280 + 56 + 225 = 301 high.
    const int previewHeight = int(std::floor(double(hint.width()) * screen.height / screen.width + 0.5));
    top->resize(hint.width(), hint.height() - sizeHint().height() + kToolBarAndScrollBarHeight + previewHeight);
}

void SLMRendererOpenGLPreviewWidget::setWindowFlag(Qt::WindowType flag, bool on)
{
    // QWidget::setWindowFlags would make the top-level X window anew, and X
    // destroys the renderer's preview window with it. QWindow::setFlags
    // keeps it, except for the stays-on-top hint, which Qt's X11 layer
    // applies by making the window anew too: that one is kept in the
    // widget's flags only and asked of the window manager directly, which
    // needs no remap (a hidden window asks as it is shown, see showEvent).
    // A flag it has already changes nothing.
    QWidget* top = window();
    if (top->windowFlags().testFlag(flag) == on)
        return;
    Qt::WindowFlags flags = top->windowFlags();
    flags.setFlag(flag, on);
    // overrideWindowFlags changes only the widget's record; the native window is not touched here.
    top->overrideWindowFlags(flags);
    if (flag == Qt::WindowStaysOnTopHint) {
        if (top->isVisible())
            askToKeepNativeWindowAbove(reinterpret_cast<NativeWindowHandle>(top->winId()), on);
        return;
    }
    QWindow* handle = top->windowHandle();
    if (!handle)
        return;
    // A new frame for a shown window: window managers honour its new hints
    // on the window as it is, with no withdrawal and map that could cross
    // the next ones. Qt then also asks the window manager for the
    // stays-on-top state of the X window's flags, so the wish is asked
    // again after that, through Qt's connection.
    const bool kept = handle->flags().testFlag(Qt::WindowStaysOnTopHint);
    // The flags handed to the QWindow keep the stays-on-top bit it already has, so setFlags
    // changes only the requested flag and does not trigger the re-creation described above.
    flags.setFlag(Qt::WindowStaysOnTopHint, kept);
    handle->setFlags(flags);
    const bool wish = top->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    // The wish is asked again only when it differs from the bit the QWindow carries, and only on
    // X11, through Qt's display connection.
    if (top->isVisible() && wish != kept && QX11Info::isPlatformX11())
        askToKeepNativeWindowAbove(reinterpret_cast<NativeWindowHandle>(top->winId()), wish, QX11Info::display());
}

void SLMRendererOpenGLPreviewWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Shown with the top-level window, just before Qt maps it. The
    // stays-on-top wish is asked of the window manager once it has mapped
    // the window, never in the state the window is mapped with: a window
    // manager may hold a state it mapped the window with against later
    // requests (icewm keeps such a window above for good). Qt adds to that
    // state from the X window's flags, which keep the hint the window was
    // made with, not the wish.
    QWidget* top = window();
    const QWindow* handle = top->windowHandle();
    // Only a show that Qt sends itself while the QWindow is not yet visible, just before the map,
    // goes on.
    if (event->spontaneous() || !handle || handle->isVisible())
        return;
    keepNativeWindowAboveWhenMapped(reinterpret_cast<NativeWindowHandle>(top->winId()), false);
    // Asked once Qt has mapped the window: the window manager hears that
    // after the map. One that is still withdrawing the window from a hide
    // just before, or that takes it anew, may drop the state: the window's
    // placement asks again once the window manager has taken it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // By the time this queued call runs, the window may have been hidden again, and then
            // nothing is asked.
            QWidget* shown = window();
            if (shown->isVisible())
                askToKeepNativeWindowAbove(reinterpret_cast<NativeWindowHandle>(shown->winId()),
                                           shown->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        },
        Qt::QueuedConnection);
}

void SLMRendererOpenGLPreviewWidget::setNoBorder(bool noborder)
{
    // Goes through setWindowFlag, so the X window is kept and the frame changes in place.
    setWindowFlag(Qt::FramelessWindowHint, noborder);
}

void SLMRendererOpenGLPreviewWidget::setOnTop(bool onTop)
{
    // If the button's state changes, its toggled signal re-enters setOnTop and applies the flag.
    // The outer setWindowFlag below then finds the flag already set and returns.
    ui->onTopButton->setChecked(onTop);
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
}

void SLMRendererOpenGLPreviewWidget::setFitScreen()
{
    ui->fitButton->setChecked(true);
}

void SLMRendererOpenGLPreviewWidget::showZernikeRadius(bool show)
{
    ui->zernikeRadiusButton->setChecked(show);
}

void SLMRendererOpenGLPreviewWidget::showWavefrontCompensation(bool show)
{
    ui->wavefrontCompensationButton->setChecked(show);
}

void SLMRendererOpenGLPreviewWidget::setZoom(float zoom)
{
    // Written as a negated comparison so that NaN, like zero and negative zooms, selects fit.
    if (!(zoom > 0.0f)) {
        ui->fitButton->setChecked(true);
    } else if (isUnscaled(zoom)) {
        ui->unscaledButton->setChecked(true);
    } else {
        // A zoom of 2.5 becomes "2.5:1" and is applied directly, since setting the edit text
        // changes no index and emits no index signal.
        const QString text = previewScaleText(zoom);
        ui->scaleComboBox->setEditText(text);
        onScaleChanged(text);
    }
}
