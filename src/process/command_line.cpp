/*
 * Turns the argument list into process_options in one pass. Each argument is first checked for an
 * unknown option, then compared with the option names, and a matched option takes the next
 * argument as its value.
 */
#include "command_line.h"

#include "process/support/log.h"
#include "process/support/utilities.h"
#include "SLMRendererBGFX/slm_renderer.h"

#include <cstring>

namespace {

bool is(const char* argument, const char* option)
{
    return std::strcmp(argument, option) == 0;
}

uint16_t port_of(const char* value)
{
    const int32_t port = decimal_value(value);
    // Only the low 16 bits are kept: 8080 stays 8080, 70000 gives 4464, 65536 gives 0, and 0 or a
    // negative value gives 0.
    return port > 0 ? static_cast<uint16_t>(port & 0xFFFF) : 0;
}

void read_graphics_api(const char* value, int32_t& code)
{
    // An unknown API name leaves the code as it was, either the default 0 or the value of an
    // earlier "-gapi".
    if (is(value, "direct3d11"))
        code = SLMRenderer3D::Direct3D11;
    else if (is(value, "opengl"))
        code = SLMRenderer3D::OpenGL;
    else if (is(value, "opengles"))
        code = SLMRenderer3D::OpenGLES;
}

bool takes_value(const char* argument)
{
    for (const char* option : {"-port", "-instance", "-slm", "-gpu", "-gapi"}) {
        if (is(argument, option))
            return true;
    }
    return false;
}

// Ignored as before, but said: a mistyped option would change nothing without a word.
void warn_if_unknown(const char* const* argv, int i)
{
    const char* argument = argv[i];
    // In "-port -5" the "-5" follows an option that takes a value, so it is not reported.
    const bool value_of_previous = i > 0 && takes_value(argv[i - 1]);
    if (argument[0] != '-' || value_of_previous || takes_value(argument) || is(argument, "-nogui"))
        return;
    log_entry(log_level::warning).append(L"Unknown option \"").append(argument).append(L"\" is ignored.");
}

} // namespace

process_options parse_arguments(int argc, const char* const* argv)
{
    process_options options;
    for (int i = 0; i < argc; ++i) {
        const char* argument = argv[i];
        warn_if_unknown(argv, i);
        // The one option without a value counts wherever it stands: an
        // unattended start must never wait for a person.
        if (is(argument, "-nogui")) {
            options.no_gui = true;
            continue;
        }
        // An option with a value that stands last has nothing to read, so the loop ends here.
        if (i + 1 == argc)
            break;
        const char* value = argv[i + 1];
        if (is(argument, "-port"))
            options.port = port_of(value);
        else if (is(argument, "-instance"))
            options.instance = decimal_value(value);
        else if (is(argument, "-slm"))
            argument_to_wide(value, options.device_query);
        else if (is(argument, "-gpu"))
            argument_to_wide(value, options.adapter_selector);
        else if (is(argument, "-gapi"))
            read_graphics_api(value, options.graphics_api);
    }
    return options;
}
