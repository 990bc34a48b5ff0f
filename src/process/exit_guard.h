#pragma once
// Qt ends the process with exit(1) from inside its event processing when its
// X connection breaks, and Xlib does so on a thread whose own connection
// breaks. exit() then destroys the static objects, the graphics layer's among
// them, while the render thread and the serving thread still run and use
// them, and before the objects on main's stack are torn down in order. While
// a guard lives, such an exit ends the process at once with 1 instead,
// before anything is destroyed, and so does a broken X connection that Xlib
// finds first (GTK's handler for that would end the process unlogged); the
// log says whether the X server went away.
//
// Made once the renderer has started, so that the libraries it loaded have
// their static objects destroyed after the guard's check; kept until the
// ordered shut-down is over.

class exit_guard {
public:
    exit_guard();
    exit_guard(const exit_guard&) = delete;
    exit_guard& operator=(const exit_guard&) = delete;
    ~exit_guard();
};
