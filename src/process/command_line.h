#pragma once
// The options the SDK library starts the process with.

#include <cstdint>
#include <string>

struct process_options {
    // "-port": the TCP port's low 16 bits; 0 when missing, not above 0, or
    // when its low 16 bits are 0 (a port of 65536 must not become "any port").
    uint16_t port = 0;
    // "-instance": negative ends the process.
    int32_t instance = 0;
    // "-slm": the device query.
    std::wstring device_query;
    // "-gpu": the graphics adapter selector.
    std::wstring adapter_selector;
    // "-gapi": 0 keeps the device selection's graphics API, else the code to use
    // (an SLMRenderer3D::RendererKind).
    int32_t graphics_api = 0;
    // "-nogui": the device selection may not show its dialog.
    bool no_gui = false;
};

// Every argument, the program's path included, is compared exactly with the
// option names; an option's value is the next argument, which is compared in
// its turn too. An option with a value that is the last argument changes
// nothing, while "-nogui", which takes none, counts wherever it stands. A
// later option overrides an earlier one, and an empty "-slm" or "-gpu" value
// keeps the text before. Values are UTF-8. An argument that begins with "-",
// is no option name and no option's value gets a warning in the log.
process_options parse_arguments(int argc, const char* const* argv);
