// The preview widget's property pages, data id lookup and colour matrix
// dialog, as a user meets them in a shown preview under Xvfb.

#include "inspection/color_matrix_dialog.h"
#include "inspection/color_matrix_dialog_form.h"
#include "src/ui/inspection/data_id_user.h"
#include "externals/SLMRendererBGFX/data/data_handle_fixture.h"
#include "preview_test_support.h"
#include "preview/preview_widget_form.h"
#include "preview/right_click_button.h"
#include "inspection/slm_property_browser.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

// Shows a handle on canvas 0 when the test sets one, and gives every canvas one colour matrix.
class PagesRenderer : public RecordingRenderer {
public:
    // Empty until a test sets it, and while it is empty getShownDataHandle answers false, so a
    // left click on Properties finds no handle to open. TearDown resets it after the widget is
    // gone.
    SLMDataRef shown;
    // Nine values with 0.5, 0.75 and 1 on the diagonal. The colour matrix test reads the middle
    // one, 0.75, back from the dialog's green-green box.
    std::array<float, 9> matrix{0.5f, 0, 0, 0, 0.75f, 0, 0, 0, 1};

    // Fills `out` only for canvas 0 with a handle set. Any other canvas, or an empty `shown`,
    // leaves `out` untouched and returns false.
    bool getShownDataHandle(int32_t canvas, SLMDataRef& out) override
    {
        if (canvas != 0 || !shown)
            return false;
        out = shown;
        return true;
    }
    // Answers only when kind is 9 and then copies all nine values, so `values` must have room for
    // nine floats. The two canvas arguments are ignored.
    bool getColorMatrix(int32_t, int32_t, float* values, int32_t kind) override
    {
        if (kind != 9)
            return false;
        std::copy(matrix.begin(), matrix.end(), values);
        return true;
    }
};

class PreviewPagesTest : public DataHandleTest {
protected:
    void SetUp() override
    {
        DataHandleTest::SetUp();
        // Opens the SLM screen before the widget is bound, as PreviewRenderer does, so binding
        // meets a renderer with an open screen.
        renderer.open(1920, 0, 1920, 1080, 1920, 1080, true);
        widget = std::make_unique<SLMRendererOpenGLPreviewWidget>();
        widget->setRenderer(&manager, &renderer);
        // The Properties button is hidden after construction, and the tests click it, so it is
        // made visible here.
        widget->setPropertiesButtonVisible(true);
        widget->show();
        // Clicks sent before the window is exposed may not reach it. The ASSERT ends SetUp, and
        // with it the test, if exposure never comes.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    }
    void TearDown() override
    {
        // The widget goes first. Its pages close with it and let go of their handles before the
        // test's own reference and the data fixture are torn down.
        widget.reset();
        renderer.shown.reset();
        DataHandleTest::TearDown();
    }

    // Only visible top-level windows of the given type count, so a page that is hidden drops out
    // of the list until it is shown again.
    template <typename Window>
    static std::vector<Window*> openWindows()
    {
        std::vector<Window*> found;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* typed = qobject_cast<Window*>(window); typed && typed->isVisible())
                found.push_back(typed);
        return found;
    }

    // The titles of the visible property pages, in the order QApplication lists its top-level
    // widgets.
    static QStringList pageTitles()
    {
        QStringList titles;
        for (SLMPropertyBrowser* page : openWindows<SLMPropertyBrowser>())
            titles << page->windowTitle();
        return titles;
    }

    // A right click on Properties, answered with `typed` and Enter, or with Cancel.
    void askById(const char* typed, bool accept = true)
    {
        // The answer is set up before the click below, since that click is what brings the id
        // dialog up.
        whenAsked([=](DataApiIDDialog& dialog) {
            QTest::keyClicks(QApplication::focusWidget(), typed);
            if (accept)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            else
                QTest::mouseClick(dialog.ui->buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        });
        // A right button click, which the Properties button turns into a request for a typed id.
        QTest::mouseClick(widget->ui->propertiesButton, Qt::RightButton);
    }

    PagesRenderer renderer;
    DeviceInfo device{};
    // Built from the addresses of `renderer` and `device`, which is why both are declared above
    // it.
    TestManager manager{&renderer, &device};
    std::unique_ptr<SLMRendererOpenGLPreviewWidget> widget;
};

TEST_F(PreviewPagesTest, RightClickOpensThePageOfTheTypedId)
{
    // Keeps a handle with id 7 alive for the whole test, so the typed id has something to find.
    SLMDataRef seven = memoryHandle(7);
    askById("7");
    ASSERT_EQ(pageTitles(), QStringList{"SLM Data Handle Properties ID: 7"});
    SLMPropertyBrowser* page = openWindows<SLMPropertyBrowser>().front();

    // A second request shows the same page again.
    page->hide();
    // Asking again for id 7 shows the hidden page once more, and no second page is made.
    askById("7");
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(openWindows<SLMPropertyBrowser>(), std::vector<SLMPropertyBrowser*>{page});

    // No handle has id 9, and the second request for 7 is cancelled. Neither adds a page, so the
    // single title stays.
    askById("9");
    askById("7", false);
    EXPECT_EQ(pageTitles(), QStringList{"SLM Data Handle Properties ID: 7"});
}

TEST_F(PreviewPagesTest, LeftClickOpensThePageOfTheShownHandle)
{
    QTest::mouseClick(widget->ui->propertiesButton, Qt::LeftButton);
    // Nothing is shown on canvas 0 yet, so the left click opens no page.
    EXPECT_TRUE(pageTitles().isEmpty());

    renderer.shown = memoryHandle(8);
    QTest::mouseClick(widget->ui->propertiesButton, Qt::LeftButton);
    EXPECT_EQ(pageTitles(), QStringList{"SLM Data Handle Properties ID: 8"});
}

TEST_F(PreviewPagesTest, KeysInTheGammaEditorChangeTheHandle)
{
    renderer.shown = memoryHandle(8);
    QTest::mouseClick(widget->ui->propertiesButton, Qt::LeftButton);
    ASSERT_EQ(openWindows<SLMPropertyBrowser>().size(), 1u);
    SLMPropertyBrowser* page = openWindows<SLMPropertyBrowser>().front();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
    SLMPropertyManager* rows = page->findChild<SLMPropertyManager*>();
    // The editor of row 21 is the spin box whose value the test later finds in the handle's gamma.
    auto* gamma = qobject_cast<QDoubleSpinBox*>(page->editorOf(rows->row(21)));
    ASSERT_NE(gamma, nullptr);

    // Clicks inside the box, left of its centre, to give it focus before the keys arrive.
    QTest::mouseClick(gamma, Qt::LeftButton, {}, QPoint(gamma->width() / 3, gamma->height() / 2));
    // Selects the current text, so that the typed "3.5" replaces it instead of being added to it.
    QTest::keyClick(gamma, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(gamma, "3.5");
    QTest::keyClick(gamma, Qt::Key_Return);
    EXPECT_EQ(renderer.shown->gamma, 3.5f);
    QTest::keyClick(gamma, Qt::Key_Up);
    // FLOAT_EQ is used because 3.5 plus the 0.1 step is not exact in float. The box shows three
    // decimals.
    EXPECT_FLOAT_EQ(renderer.shown->gamma, 3.6f);
    EXPECT_EQ(gamma->text(), "3.600");
    EXPECT_FALSE(saveUiShot(page, "preview-property-page").isNull());
}

TEST_F(PreviewPagesTest, ColourMatrixPlaceOpensOneDialogThatLoadsWithoutWriting)
{
    // The button is hidden, so the slot is called directly.
    EXPECT_TRUE(widget->ui->colorMatrixButton->isHidden());
    widget->onColorMatrixClicked();
    const auto dialogs = openWindows<SLMRendererOpenGLColorMatrixDialog>();
    ASSERT_EQ(dialogs.size(), 1u);
    // A QPointer goes null when the dialog is deleted, which is how the last check sees it close
    // with the widget.
    QPointer<SLMRendererOpenGLColorMatrixDialog> dialog = dialogs.front();
    // The dialog has no QObject parent, yet it still goes away with the preview, as the end of
    // this test checks.
    EXPECT_EQ(dialog->parent(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(dialog->ui->greenGreenSpinBox->value(), 0.75);
    EXPECT_FALSE(saveUiShot(dialog, "preview-color-matrix").isNull());

    dialog->hide();
    widget->onColorMatrixClicked();
    EXPECT_EQ(openWindows<SLMRendererOpenGLColorMatrixDialog>(),
              std::vector<SLMRendererOpenGLColorMatrixDialog*>{dialog.data()});
    // `rfind(prefix, 0) == 0` means "starts with". Opening and reopening the dialog must never
    // have sent a setColorMatrix.
    for (const std::string& call : renderer.calls())
        EXPECT_NE(call.rfind("setColorMatrix", 0), 0u) << call;

    widget.reset();
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(PreviewPagesTest, PagesCloseWithThePreview)
{
    SLMDataRef seven = memoryHandle(7);
    renderer.shown = memoryHandle(8);
    askById("7");
    QTest::mouseClick(widget->ui->propertiesButton, Qt::LeftButton);
    // Two pages are open: one for id 7 reached through the typed id, and one for the shown handle
    // 8.
    ASSERT_EQ(openWindows<SLMPropertyBrowser>().size(), 2u);
    // Counted just before the preview goes, so that the drop of exactly one shows the page of
    // handle 7 releasing its reference.
    const int32_t references = seven->referenceCount();
    widget.reset();
    EXPECT_TRUE(openWindows<SLMPropertyBrowser>().empty());
    EXPECT_EQ(seven->referenceCount(), references - 1);
}

} // namespace
