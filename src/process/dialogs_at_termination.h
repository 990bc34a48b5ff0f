#pragma once

// The cancel of the modal dialogs (a file dialog, Qt's own or the desktop
// theme's, the data id dialog) at every ordered end (the client's quit, the
// tray's "Close SLM Window", SIGTERM): each open one is cancelled as the
// user's Cancel cancels it, and one that opens from now on is cancelled as
// soon as it shows, so that the main thread leaves their loops for the main
// loop and the ordered shut-down. Message boxes have their own answer
// (answer_message_boxes_at_termination), given first. Main thread only.
void cancel_dialogs_at_termination();
