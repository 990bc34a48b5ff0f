#pragma once
// The script program's system-call filter: once it is loaded, the program
// can read its input, write its outputs (the outcome and standard output),
// manage its memory (never making any of it executable, and giving it back
// only as the allocator does), wait on futexes, read clocks, return from
// signal handlers and exit. Anything else (opening a file, a socket,
// starting a program or a thread, a signal to any process, a write to
// standard error) kills it. The filter holds for every thread and for good.

// False when the filter could not be loaded; the program is then not confined.
bool confineScriptRun();
