// pixolune-update-script: runs one update-server script for the display
// process, which starts it beside its own executable. The script may do what
// no limit inside Lua stops (loop in a finalizer, in an error handler or in
// one call into the C library), and a fault in the interpreter or in Qt's
// HTML parser could give it the program itself; so this program puts hard
// limits on itself and confines itself before the script runs
// (update_script_program.h), and the display process kills it after a wall
// clock: a script can only end this program, never stall the display
// process or reach the user's files, network or display.
//
// Standard input: the request (script_exchange.h). Descriptor 3: the outcome.

#include "update_script_program.h"

int main(int argc, char** argv)
{
    runUpdateScriptProgram(argc, argv);
}
