#pragma once

// Installs the process's crash handler: on a fatal signal it writes a text
// report (signal, address, thread, backtrace) to
// "<profile>/Veltrano/Crash Dumps/<executable>_YYYY-MM-DD_HH-MM-SS.dmp" (UTC),
// tells the user where it is (or only that the process ended, when the report
// could not be written) and lets the process end with the signal.
// Call once, early in main; the paths are taken at this moment.
void install_crash_dump_filter();
