// The ordered end's cancel of the modal dialogs, in a program of its own: once
// given, it holds for the rest of the process. The end-to-end test
// (ordered_end_with_dialog_end_to_end_test) takes it through the real
// process's dialogs; here a dialog that opens after the end began, which no
// test can time in the real process.

#include "dialogs_at_termination.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Ended with this result when nothing has ended it within 10 s, so no run hangs.
constexpr int notCancelled = 2;

int runModally(QDialog& dialog)
{
    QTimer patience;
    QObject::connect(&patience, &QTimer::timeout, &dialog, [&] { dialog.done(notCancelled); });
    patience.start(10000);
    return dialog.exec();
}

TEST(DialogsAtTermination, OpenModalDialogsAndLaterOnesAreCancelledOthersStay)
{
    QDialog beside;
    beside.setWindowTitle(QStringLiteral("Colour Matrix"));
    beside.show();

    // Every ordered end reaches the main thread through its event loop;
    // here the cancel comes while the dialog runs its own.
    QDialog open;
    QTimer::singleShot(0, &open, [] { cancel_dialogs_at_termination(); });
    EXPECT_EQ(runModally(open), QDialog::Rejected);

    QDialog later;
    EXPECT_EQ(runModally(later), QDialog::Rejected);
    EXPECT_TRUE(beside.isVisible()) << "a dialog that holds no loop is the user's until the shut-down";
}

} // namespace
