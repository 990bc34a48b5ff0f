/*
 * Tests the Data ID dialog and askForDataHandle. It checks the form's fixed properties, that the
 * spin box gets the focus after the dialog is shown, and that the answer is the registered handle
 * for a typed id, or null for an id with no handle or a cancelled dialog. whenAsked must be called
 * before the step that opens the modal dialog: its zero-delay timer only fires inside that
 * dialog's event loop, and there it plays the user once the spin box has the focus.
 */
#include "data_api_id_dialog.h"
#include "data_api_id_dialog_form.h"
#include "externals/SLMRendererBGFX/data_handle_fixture.h"
#include "support/qt_test_application.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs `user` against the modal dialog once it is open and its spin box has
// the focus.
void whenAsked(std::function<void(DataApiIDDialog&)> user)
{
    // A zero timer runs only once an event loop spins, which here is the modal loop that
    // askForDataHandle starts after this call returns.
    QTimer::singleShot(0, [user] {
        DataApiIDDialog* dialog = nullptr;
        const bool focused = processEventsUntil([&] {
            dialog = qobject_cast<DataApiIDDialog*>(QApplication::activeModalWidget());
            return dialog && dialog->ui->spinBox->hasFocus();
        });
        // With no dialog, or no focus in time, the failure is recorded and any dialog found is
        // rejected, so the modal call returns instead of hanging the test.
        if (!focused) {
            ADD_FAILURE() << "no Data ID dialog with a focused spin box";
            if (dialog)
                dialog->reject();
            return;
        }
        user(*dialog);
    });
}

using DataApiIDDialogTest = DataHandleTest;

TEST_F(DataApiIDDialogTest, Form)
{
    QWidget parent;
    DataApiIDDialog dialog(&parent);
    EXPECT_EQ(dialog.objectName(), "DataApiIDDialog");
    EXPECT_EQ(dialog.windowTitle(), "Data ID");
    EXPECT_EQ(dialog.parent(), &parent);
    // Only these two flags are masked and compared; other window flags may also be set.
    EXPECT_EQ(dialog.windowFlags() & (Qt::Tool | Qt::WindowStaysOnTopHint), Qt::Tool | Qt::WindowStaysOnTopHint);
    EXPECT_EQ(dialog.ui->spinBox->minimum(), 1);
    EXPECT_EQ(dialog.ui->spinBox->maximum(), 10000);
    EXPECT_EQ(dialog.ui->spinBox->value(), 1);
    EXPECT_EQ(dialog.ui->buttonBox->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
}

TEST_F(DataApiIDDialogTest, SpinBoxTakesTheFocusAfterTheDialogIsShown)
{
    QWidget parent;
    DataApiIDDialog dialog(&parent);
    dialog.show();
    // The focus arrives some time after show, so events are processed until it does rather than
    // checked at once.
    EXPECT_TRUE(processEventsUntil([&] { return dialog.ui->spinBox->hasFocus(); }));
}

TEST_F(DataApiIDDialogTest, TypedIdFindsTheHandle)
{
    // Only id 7 gets a handle here; id 9 in the cases has none.
    SLMDataRef seven = memoryHandle(7);
    QWidget parent;
    const struct {
        const char* name;
        const char* typed;
        bool accept;
        SLMData* found;
    } cases[] = {
        {"registered id", "7", true, seven.get()},
        {"id without handle", "9", true, nullptr},
        {"cancelled", "7", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        whenAsked([&](DataApiIDDialog& dialog) {
            // The value check expects exactly the typed digits, so the typing must replace the
            // spin box's initial 1 rather than add to it.
            QTest::keyClicks(QApplication::focusWidget(), c.typed);
            EXPECT_EQ(dialog.ui->spinBox->value(), QString(c.typed).toInt());
            if (c.accept)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            else
                QTest::mouseClick(dialog.ui->buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        });
        // The callback scheduled above answers the dialog that this call opens, and the returned
        // pointer must be the expected handle or null.
        EXPECT_EQ(askForDataHandle(&parent).get(), c.found);
    }
}

} // namespace
