/*
 * Gives DisplaySystem its shared helper and the text forms used around it: modes as "WxH@rate" in
 * both directions, an adapter's PCI id text, and a connector kind guessed from an output name's
 * prefix.
 */
#include "display_system.h"

#include "number_text.h"

#include <cstdio>
#include <locale>
#include <sstream>

namespace edid::platform {
namespace {

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

bool DisplaySystem::reapplyCurrentMode(const std::wstring& output)
{
    const std::optional<DisplayMode> current = currentMode(output);
    // False when the output has no current mode (it is off) or when setting it again fails.
    return current && setMode(output, *current);
}

std::string formatMode(const DisplayMode& mode)
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << mode.width << 'x' << mode.height << '@' << mode.refreshRate;
    return text.str();
}

std::optional<DisplayMode> parseMode(std::string_view text)
{
    const auto dimension = [](std::string_view digits) -> std::optional<int64_t> {
        if (digits.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        return parseWholeNumber(digits, 1, UINT32_MAX);
    };
    // The first 'x' must come before the first '@'. Width and height must be digits only, within 1
    // to UINT32_MAX, and the rate must be above 0 and below 10000.
    const size_t times = text.find('x');
    const size_t at = text.find('@');
    if (times == std::string_view::npos || at == std::string_view::npos || at < times)
        return std::nullopt;
    const auto width = dimension(text.substr(0, times));
    const auto height = dimension(text.substr(times + 1, at - times - 1));
    const auto rate = parseDecimalFraction(text.substr(at + 1));
    if (!width || !height || !rate || !(*rate > 0 && *rate < 10000))
        return std::nullopt;
    return DisplayMode{uint32_t(*width), uint32_t(*height), *rate};
}

std::wstring pciIdText(const Adapter& adapter)
{
    wchar_t text[64];
    // Vendor and device are cut to four hex digits and revision to two. Example: vendor 0x1234,
    // device 0xABCD and revision 0xA1 give VEN_1234, DEV_ABCD and REV_A1.
    std::swprintf(text, 64, L"PCI\\VEN_%04X&DEV_%04X&SUBSYS_%08X&REV_%02X", adapter.vendorId & 0xFFFF,
                  adapter.deviceId & 0xFFFF, adapter.subsystemId, adapter.revision & 0xFF);
    return text;
}

Connector connectorFromName(std::string_view name)
{
    // Matching is a case-sensitive prefix test: "eDP-1" gives displayPort and "DVI-D-0" gives dvi.
    if (startsWith(name, "HDMI"))
        return Connector::hdmi;
    if (startsWith(name, "DP") || startsWith(name, "eDP") || startsWith(name, "DisplayPort"))
        return Connector::displayPort;
    if (startsWith(name, "DVI"))
        return Connector::dvi;
    if (startsWith(name, "VGA"))
        return Connector::vga;
    return Connector::unknown;
}

} // namespace edid::platform
