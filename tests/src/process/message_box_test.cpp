/*
 * Tests show_message_box both ways. In the non-interactive cases it returns the code of the box
 * kind's first button and writes the caption and text to stderr. In the interactive cases a
 * QApplication runs the real box, and a 10 ms timer clicks the button with the wanted text while
 * the box's own modal loop runs. PIXOLUNE_NONINTERACTIVE is unset for each interactive case and
 * set back to "1" afterwards.
 */
#include "message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Kind 99 matches no listed kind and is still expected to answer 1.
struct AnswerCase {
    int kind;
    int first_button_answer;
};

class NonInteractiveBox : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(NonInteractiveBox, AnswersTheFirstButtonAndWritesStderr)
{
    // The run must already be non-interactive; this ASSERT stops the test before stderr capture
    // begins.
    ASSERT_TRUE(non_interactive());
    ::testing::internal::CaptureStderr();
    const int answer = show_message_box(L"Graphics API Error", L"The selected graphics API is not supported.",
                                        GetParam().kind, mb_icon_error);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, GetParam().first_button_answer);
    EXPECT_NE(err.find("\"Graphics API Error\": The selected graphics API is not supported."), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Kinds, NonInteractiveBox,
                         ::testing::Values(AnswerCase{mb_ok, 1}, AnswerCase{mb_ok_cancel, 1},
                                           AnswerCase{mb_retry_cancel, 4}, AnswerCase{mb_yes_no, 2},
                                           AnswerCase{mb_yes_no_cancel, 2}, AnswerCase{mb_abort_retry_ignore, 0},
                                           AnswerCase{mb_cancel_try_continue, 0}, AnswerCase{99, 1}));

struct ClickCase {
    int kind;
    const char* button;
    int answer;
};

class InteractiveBox : public ::testing::TestWithParam<ClickCase> {};

TEST_P(InteractiveBox, AnswerOfTheClickedButton)
{
    // argv must outlive the QApplication, and name is a writable array because argv holds char*.
    int argc = 1;
    char name[] = "message_box_test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    unsetenv("PIXOLUNE_NONINTERACTIVE");
    const QString wanted = QString::fromLatin1(GetParam().button);
    bool clicked = false;
    // Click the wanted button once the box is up; give up after 10 s so no run hangs.
    QTimer poll;
    // This fires inside the box's modal loop; the click ends that loop, so show_message_box
    // returns.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == wanted) {
                    clicked = true;
                    button->click();
                }
            }
        }
    });
    poll.start(10);
    // If no button text matched, the box is closed after 10 s and clicked stays false.
    QTimer::singleShot(10000, [] {
        if (auto* box = QApplication::activeModalWidget())
            box->close();
    });
    const int answer = show_message_box(L"Caption", L"Text", GetParam().kind, mb_icon_question);
    // This is reset before the expectations, so a failed check cannot leave the variable unset.
    setenv("PIXOLUNE_NONINTERACTIVE", "1", 1);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(answer, GetParam().answer);
}

// For example, "Try Again" on a cancel/try/continue box must return 4.
INSTANTIATE_TEST_SUITE_P(Buttons, InteractiveBox,
                         ::testing::Values(ClickCase{mb_yes_no, "No", 3}, ClickCase{mb_ok_cancel, "Cancel", 0},
                                           ClickCase{mb_cancel_try_continue, "Try Again", 4},
                                           ClickCase{mb_cancel_try_continue, "Continue", 1},
                                           ClickCase{mb_abort_retry_ignore, "Ignore", 1}));

} // namespace
