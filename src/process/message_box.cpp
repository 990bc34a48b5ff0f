/*
 * Turns a box kind and icon into Qt buttons and an icon, and then either shows a modal QMessageBox
 * or writes the message to stderr and the log and returns the first button's answer. While a box
 * is shown it sits on open_boxes for the length of exec(), innermost last.
 * answer_message_boxes_at_termination uses that list to click each box's first button. It also
 * sets terminating, and after that show_message_box never opens a box again. show_message_box
 * touches this state only after checking that it runs on the application's thread.
 */
#include "message_box.h"

#include "process/support/log.h"
#include "process/support/text_encoding.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

enum answer { answer_cancel = 0, answer_ok = 1, answer_yes = 2, answer_no = 3, answer_retry = 4 };

struct button {
    const char* text;
    int answer;
};

// Every case returns at least one button, so callers may take front(). The first entry is both the
// default button and the answer given without a box, so mb_abort_retry_ignore and
// mb_cancel_try_continue both answer cancel then.
std::vector<button> buttons_of(int kind)
{
    switch (kind) {
    case mb_ok_cancel:
        return {{"OK", answer_ok}, {"Cancel", answer_cancel}};
    case mb_retry_cancel:
        return {{"Retry", answer_retry}, {"Cancel", answer_cancel}};
    case mb_yes_no:
        return {{"Yes", answer_yes}, {"No", answer_no}};
    case mb_yes_no_cancel:
        return {{"Yes", answer_yes}, {"No", answer_no}, {"Cancel", answer_cancel}};
    case mb_abort_retry_ignore:
        return {{"Abort", answer_cancel}, {"Retry", answer_retry}, {"Ignore", answer_ok}};
    case mb_cancel_try_continue:
        return {{"Cancel", answer_cancel}, {"Try Again", answer_retry}, {"Continue", answer_ok}};
    default:
        return {{"OK", answer_ok}};
    }
}

QMessageBox::Icon qt_icon(int icon)
{
    switch (icon) {
    case mb_icon_warning:
        return QMessageBox::Warning;
    case mb_icon_information:
        return QMessageBox::Information;
    case mb_icon_question:
        return QMessageBox::Question;
    case mb_icon_error:
        return QMessageBox::Critical;
    default:
        return QMessageBox::NoIcon;
    }
}

// Both the main thread's alone: the ordered end began, and the boxes it shows.
bool terminating = false;
struct open_box {
    std::wstring caption;
    const char* first_text;
    QAbstractButton* first;
};
// The boxes being shown, innermost last.
std::vector<open_box> open_boxes;

int answer_without_box(const std::wstring& caption, const std::wstring& text, const std::vector<button>& buttons)
{
    const std::string line = "Message box \"" + wide_to_utf8(caption) + "\": " + wide_to_utf8(text) + "\n";
    std::fputs(line.c_str(), stderr);
    log_entry(log_level::information).append(line);
    return buttons.front().answer;
}

} // namespace

bool non_interactive()
{
    const char* value = std::getenv("PIXOLUNE_NONINTERACTIVE");
    return value && std::strcmp(value, "1") == 0;
}

int show_message_box(const std::wstring& caption, const std::wstring& text, int kind, int icon)
{
    const std::vector<button> buttons = buttons_of(kind);
    // qApp is tested first, because with no application object there is no thread to compare
    // against and no box can run.
    const bool on_gui_thread = qApp && QThread::currentThread() == qApp->thread();
    if (non_interactive() || !on_gui_thread || terminating)
        return answer_without_box(caption, text, buttons);

    QMessageBox box(qt_icon(icon), QString::fromStdWString(caption), QString::fromStdWString(text));
    std::vector<std::pair<QAbstractButton*, int>> answers;
    for (const button& b : buttons)
        answers.emplace_back(box.addButton(QString::fromLatin1(b.text), QMessageBox::AcceptRole), b.answer);
    box.setDefaultButton(static_cast<QPushButton*>(answers.front().first));
    // Pushed before exec() and popped after it returns, so the entry exists exactly while the box
    // runs its loop.
    open_boxes.push_back({caption, buttons.front().text, answers.front().first});
    box.exec();
    open_boxes.pop_back();
    for (const auto& [widget, answer] : answers) {
        if (box.clickedButton() == widget)
            return answer;
    }
    // Reached when clickedButton() matches none of the buttons added above.
    return answer_cancel;
}

void answer_message_boxes_at_termination()
{
    terminating = true;
    for (const open_box& box : open_boxes) {
        log_entry(log_level::information)
            .append(L"The message box \"")
            .append(box.caption)
            .append(L"\" is answered \"")
            .append(box.first_text)
            .append(L"\" as the process ends.");
        box.first->click();
    }
}
