#pragma once
// What pixolune-update-script does (update_script_main.cpp): it reads one
// request (script_exchange.h) from standard input, puts hard limits on
// itself, warms up everything the run will need, confines itself
// (script_confinement.h), runs the server's script, and writes the outcome
// to descriptor 3. Nothing is written when the request cannot be read or the
// program cannot be confined.

#include <functional>

// `afterConfinement` runs once the program is confined, before the script;
// tests use it to try what the confinement forbids.
[[noreturn]] void runUpdateScriptProgram(int argc, char** argv, const std::function<void()>& afterConfinement = {});
