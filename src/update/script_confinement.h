#pragma once
// The script program's system-call filter: once it is loaded, the program
// can read its input, write its outputs (the outcome, standard output and
// error), manage its memory (never making any of it executable), wait on
// futexes, read clocks, return from signal handlers and exit. Anything else
// (opening a file, a socket, starting a program or a thread, a signal to
// any process) kills it. The filter holds for every thread and for good.

// False when the filter could not be loaded; the program is then not confined.
bool confineScriptRun();
