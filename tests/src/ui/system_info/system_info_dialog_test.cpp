/*
 * Tests the System Info dialog: its form as built, and, through the tray's Help/System Info menu
 * entry, the report it shows, keyboard selection, copying, reuse while open and rebuilding after
 * close. SystemInfoTray adds a tray icon and a recording renderer with a fixed GPU description on
 * top of SystemInfoMachine's copied fixture tree and simulated displays. The dialog's report is
 * compared with writeSystemInfoReport run on the same detection, device and renderer, and the
 * clipboard is read back by a separate process.
 */
#include "system_info_machine.h"

#include "support/program_folder.h"
#include "support/qt_test_application.h"
#include "support/recording_renderer.h"
#include "support/ui_shot.h"
#include "system_info/system_info_dialog.h"
#include "system_info/system_info_dialog_form.h"
#include "tray/tray_icon.h"
#include "src/ui/tray/fake_system_tray_watch.h"
#include "src/ui/tray/tray_user.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Checks the dialog as freshly constructed, with no report yet.
TEST(SystemInfoDialogForm, AsBuilt)
{
    SystemInfoDialog dialog;
    const SystemInfoDialogForm& form = *dialog.form;
    EXPECT_EQ(dialog.objectName(), "SystemInfoDialog");
    EXPECT_EQ(dialog.windowTitle(), "System Info");
    EXPECT_EQ(dialog.size(), QSize(800, 600));
    EXPECT_EQ(dialog.parent(), nullptr);
    EXPECT_FALSE(dialog.isModal());
    EXPECT_EQ(form.verticalLayout->contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_EQ(form.horizontalLayout->contentsMargins(), QMargins(4, 4, 4, 4));
    EXPECT_EQ(form.horizontalLayout->count(), 2);
    EXPECT_EQ(form.horizontalLayout->itemAt(0)->widget(), form.copyButton);
    EXPECT_EQ(form.horizontalLayout->itemAt(1)->widget(), form.closeButton);
    EXPECT_EQ(form.copyButton->text(), "Copy to Clipboard");
    EXPECT_EQ(form.closeButton->text(), "Close");
    EXPECT_EQ(form.infoTextEdit->font().family(), "Courier New");
    EXPECT_EQ(form.infoTextEdit->font().styleHint(), QFont::Monospace);
    EXPECT_TRUE(form.infoTextEdit->isReadOnly());
    EXPECT_FALSE(form.infoTextEdit->document()->isUndoRedoEnabled());
    EXPECT_EQ(form.infoTextEdit->textInteractionFlags(), Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    EXPECT_TRUE(dialog.report.empty());
}

// SystemInfoMachine's constructor has already pointed the registry and graphics adapter roots at
// the copied tree before SetUp runs.
class SystemInfoTray : public ::testing::Test, public SystemInfoMachine {
protected:
    void SetUp() override
    {
        // Displays must be detected before the tray is given deviceInfo(1) from the same
        // detection.
        detectSimulatedDisplays();
        renderer.gpu.gpuName = "llvmpipe (LLVM 15.0.6, 256 bits)";
        renderer.gpu.gpuVendor = "Mesa";
        renderer.gpu.apiName = "OpenGL";
        renderer.gpu.apiVersionText = "4.5";
        TrayIcon::Seams seams;
        seams.trayWatch = std::make_unique<FakeSystemTrayWatch>(true);
        tray = std::make_unique<TrayIcon>(QStringLiteral("Pixolune 3.1 r5664"), std::move(seams));
        tray->setDevice(detection, deviceInfo(1));
        tray->setRenderer(&renderer);
    }

    SystemInfoDialog* openedDialog()
    {
        // Uses EXPECT rather than ASSERT, since gtest's ASSERT cannot return from a function that
        // returns a value; callers check for null themselves.
        menuEntry(*tray, QStringLiteral("Help/System Info"))->trigger();
        auto* dialog = windowOf<SystemInfoDialog>();
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        }
        return dialog;
    }

    RecordingRenderer renderer;
    std::unique_ptr<TrayIcon> tray;
};

TEST_F(SystemInfoTray, SystemInfoShowsCopiesFocusesAndIsBuiltAnewAfterClosing)
{
    SystemInfoDialog* dialog = openedDialog();
    ASSERT_NE(dialog, nullptr);
    QPlainTextEdit* text = dialog->form->infoTextEdit;

    // The report of the chosen device with the renderer, shown from its top.
    std::ostringstream expected;
    // Built from the same detection, device and renderer the tray holds, so any difference lies in
    // the dialog.
    writeSystemInfoReport(detection, {deviceInfo(1)}, &renderer, expected);
    EXPECT_EQ(dialog->report, expected.str());
    EXPECT_EQ(text->toPlainText().toStdString(), dialog->report);
    // Cursor at position 0, scroll bar at 0 and block 0 under the top-left point together show the
    // text from its top.
    EXPECT_EQ(text->textCursor().position(), 0);
    EXPECT_EQ(text->verticalScrollBar()->value(), 0);
    EXPECT_EQ(text->cursorForPosition(QPoint(2, 2)).blockNumber(), 0);

    // Pixels: "PRODUCT" is drawn in the top line; the line is empty beyond it.
    const std::optional<QImage> shot = saveSettledUiShot(dialog, QStringLiteral("system-info"));
    ASSERT_TRUE(shot) << "the dialog never settled";
    // firstLine is a rectangle one line high and as wide as "PRODUCT", placed at the cursor,
    // mapped from the viewport into dialog coordinates because the shot is of the dialog. Shifting
    // it by twice its width gives a same-sized area starting after the word.
    const QFontMetrics metrics(text->font());
    const QRect firstLine(text->viewport()->mapTo(dialog, text->cursorRect(text->textCursor()).topLeft()),
                          QSize(metrics.horizontalAdvance(QStringLiteral("PRODUCT")), metrics.height()));
    EXPECT_LT(darkestGrey(*shot, firstLine), 100);
    EXPECT_GT(darkestGrey(*shot, firstLine.translated(firstLine.width() * 2, 0)), 200);

    // Read-only, yet the keyboard selects.
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Down, Qt::ShiftModifier);
    // selectedText uses the paragraph separator in place of a newline, so the first line and its
    // end are both selected.
    EXPECT_EQ(text->textCursor().selectedText(), QStringLiteral("PRODUCT") + QChar(QChar::ParagraphSeparator));
    QTest::keyClick(text, Qt::Key_End, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(text->textCursor().selection().toPlainText(), text->toPlainText());
    // Typing, Delete and Backspace must leave the read-only text unchanged.
    QTest::keyClicks(text, QStringLiteral("x"));
    QTest::keyClick(text, Qt::Key_Delete);
    QTest::keyClick(text, Qt::Key_Backspace);
    EXPECT_EQ(text->toPlainText().toStdString(), dialog->report);

    // Another program on the display pastes exactly the report.
    QTest::mouseClick(dialog->form->copyButton, Qt::LeftButton);
    QProcess reader;
    reader.start(QString::fromStdString(fromProgramFolder(CLIPBOARD_READER).string()), QStringList());
    // Events keep being processed while the reader runs, since on X11 the clipboard content is
    // served by the owning application.
    ASSERT_TRUE(processEventsUntil([&] { return reader.state() == QProcess::NotRunning; }));
    EXPECT_EQ(reader.exitCode(), 0);
    EXPECT_EQ(reader.readAllStandardOutput().toStdString(), dialog->report);

    // A second trigger keeps the open dialog and its report.
    const QPointer<SystemInfoDialog> first = dialog;
    // The GPU name changes before the second trigger, so a rebuilt report would differ from
    // `expected`.
    renderer.gpu.gpuName = "second card";
    menuEntry(*tray, QStringLiteral("Help/System Info"))->trigger();
    EXPECT_EQ(windowsOf<SystemInfoDialog>(), std::vector<SystemInfoDialog*>{first.data()});
    EXPECT_EQ(first->report, expected.str());

    // "Close" hides it; the check deletes it; the next trigger reports anew.
    QTest::mouseClick(dialog->form->closeButton, Qt::LeftButton);
    EXPECT_FALSE(first->isVisible());
    // The hidden dialog is deleted here, which the QPointer shows by becoming null.
    tray->checkDeviceInfoClosed();
    EXPECT_TRUE(first.isNull());
    SystemInfoDialog* second = openedDialog();
    ASSERT_NE(second, nullptr);
    // The new dialog's report carries the changed GPU name.
    EXPECT_NE(second->report.find("Name:   second card\n"), std::string::npos);
    EXPECT_TRUE(second->isVisible());
}

TEST_F(SystemInfoTray, WithoutADeviceNothingOpens)
{
    // With no device the menu entry opens no dialog.
    tray->setDevice(detection, nullptr);
    menuEntry(*tray, QStringLiteral("Help/System Info"))->trigger();
    EXPECT_TRUE(windowsOf<SystemInfoDialog>().empty());
}

} // namespace
