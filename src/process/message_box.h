#pragma once

#include <string>

// Button sets and icons of show_message_box.
enum message_box_kind { mb_ok = 0, mb_ok_cancel, mb_retry_cancel, mb_yes_no, mb_yes_no_cancel,
                        mb_abort_retry_ignore, mb_cancel_try_continue };
enum message_box_icon { mb_icon_warning = 0, mb_icon_information, mb_icon_question, mb_icon_error, mb_icon_none };

// Answers: 1 OK, Ignore or Continue; 2 Yes; 3 No; 4 Retry or Try Again;
// 0 Cancel, Abort or failure.
//
// The box is modal and owner-less on the Qt main thread. With
// PIXOLUNE_NONINTERACTIVE=1, once an ordered end has begun, or where no box
// can be shown (no application object, another thread), the box goes to
// stderr and the log and is answered with its first button, so no run
// blocks on a dialog.
int show_message_box(const std::wstring& caption, const std::wstring& text, int kind, int icon);

// The ordered end's answer to the boxes (the client's quit, the tray's
// "Close SLM Window", SIGTERM): every open box is answered at once with its
// first button, as if the user had pressed it, and a box asked for from now
// on is answered so without being shown, so that the process can end. Main
// thread only.
void answer_message_boxes_at_termination();

// True when PIXOLUNE_NONINTERACTIVE=1.
bool non_interactive();
