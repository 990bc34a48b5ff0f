// The ordered end's answer to the message boxes, in a program of its own: once
// given, it holds for the rest of the process.

#include "message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(MessageBoxAtTermination, TheOpenBoxTakesItsFirstButtonAndLaterBoxesAreNotShown)
{
    unsetenv("PIXOLUNE_NONINTERACTIVE");
    int shown = 0;
    // Every ordered end reaches the main loop through its events; here it comes
    // once the first box is up. A box up for 10 s is ended without an answer,
    // so no run hangs.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box->property("seen").toBool())
            return;
        box->setProperty("seen", true);
        if (++shown == 1)
            answer_message_boxes_at_termination();
    });
    poll.start(10);
    QTimer patience;
    QObject::connect(&patience, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            box->done(0);
    });
    patience.start(10000);

    EXPECT_EQ(show_message_box(L"Asked", L"Text", mb_yes_no, mb_icon_question), 2);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(show_message_box(L"Later", L"Text", mb_retry_cancel, mb_icon_error), 4);
    const std::string err = ::testing::internal::GetCapturedStderr();
    setenv("PIXOLUNE_NONINTERACTIVE", "1", 1);
    EXPECT_EQ(shown, 1);
    EXPECT_NE(err.find("Message box \"Later\": Text"), std::string::npos) << err;
}

} // namespace
