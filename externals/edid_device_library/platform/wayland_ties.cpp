/*
 * Ties each compositor output to one connected kernel connector and one Xwayland output, then
 * turns the ties into report lines and warnings. tieWaylandOutputs picks a connector by connector
 * name as commonConnectorName normalises it, and falls back to the EDID's maker and model. It
 * picks the X output whose active CRTC matches the output's logical rectangle exactly, and
 * collects the reason for each miss in the tie's `why`. After all outputs are tied, any connector
 * or X output that two of them claim is taken from all of them. reportWaylandTies reports only the
 * reading problem when there is one; otherwise it reports one line per tie and warns about outputs
 * without a tie, scaled outputs, odd rates and connectors no output claims.
 */
#include "wayland_ties.h"

#include "edid.h"
#include "latin1.h"
#include "process/support/text_encoding.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace edid::platform {
namespace {

// The maker, monitor name and product code of a connector's EDID.
struct EdidIdentity {
    std::wstring maker;
    std::wstring name;
    uint16_t product = 0;
};

std::optional<EdidIdentity> identityOf(const SysfsConnector& connector)
{
    // At least one full block must be present before the EDID's own check reads it; an empty edid
    // from a missing file gives nullopt.
    if (connector.edid.size() < EdidBlockSize || !EdidIsValid(connector.edid.data()))
        return std::nullopt;
    std::string maker;
    std::string name;
    EdidGetManufacturerId(connector.edid.data(), maker);
    EdidGetMonitorName(connector.edid.data(), name);
    return EdidIdentity{latin1_to_wide(maker), latin1_to_wide(name), EdidGetProductCode(connector.edid.data())};
}

std::wstring productText(uint16_t product)
{
    wchar_t text[8];
    // Four lowercase hex digits: 0x4123 gives "0x4123" and 0xa0b1 gives "0xa0b1"; the 8-character
    // buffer holds those 6 characters and the null.
    std::swprintf(text, 8, L"0x%04x", unsigned(product));
    return text;
}

// "QVR QV TARVO-2.1", for the report.
std::wstring identityText(const SysfsConnector& connector)
{
    const std::optional<EdidIdentity> identity = identityOf(connector);
    if (!identity)
        return L"no EDID";
    // The product code stands in when the EDID has no monitor name, as in "ABC 0x4123".
    return escaped_text(identity->maker) + L" " +
           (identity->name.empty() ? productText(identity->product) : escaped_text(identity->name));
}

bool sameIgnoringCase(std::wstring_view a, std::wstring_view b)
{
    // Folds only ASCII capitals; other letters must match exactly.
    const auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](wchar_t x, wchar_t y) {
               return lower(x) == lower(y);
           });
}

// Three capitals, as an EDID's maker id is written.
bool isMakerId(std::wstring_view make)
{
    // "ABC" passes, while "Abc" and "Abc Inc." do not.
    return make.size() == 3 && std::all_of(make.begin(), make.end(), [](wchar_t c) { return c >= L'A' && c <= L'Z'; });
}

// Compositors report the EDID's maker id ("DEL", mutter, weston) or the
// maker's name from a table of ids ("Dell Inc.", KWin, sway), and the
// monitor name, else the product code ("0x4123"). A maker's name cannot be
// checked against the id here, so it rules nothing out; the model must fit.
bool edidFits(const WaylandOutput& output, const SysfsConnector& connector)
{
    const std::optional<EdidIdentity> identity = identityOf(connector);
    if (!identity || output.make.empty() || output.model.empty())
        return false;
    // Only a three-capital make is checked against the EDID's id; a full maker name passes
    // unchecked.
    if (isMakerId(output.make) && !sameIgnoringCase(output.make, identity->maker))
        return false;
    // The monitor name must match exactly, the product code ignoring case, so the model "0X4123"
    // fits product 0x4123.
    return (!identity->name.empty() && output.model == identity->name) ||
           sameIgnoringCase(output.model, productText(identity->product));
}

bool nameFits(const WaylandOutput& output, const SysfsConnector& connector)
{
    // Both sides are normalised, so the output "HDMI-A-1" and the connector "card0-HDMI-A-1" both
    // become "HDMI-1" and fit; an output without a name never fits.
    return !output.name.empty() && commonConnectorName(output.name) == commonConnectorName(connector.name);
}

std::wstring listed(const std::vector<std::wstring>& names)
{
    std::wstring text;
    for (size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? L"" : i + 1 == names.size() ? L" and " : L", ") + names[i];
    return text;
}

std::wstring sizeText(int32_t width, int32_t height)
{
    return std::to_wstring(width) + L"x" + std::to_wstring(height);
}

std::wstring rectangleText(const WaylandOutput& output)
{
    return sizeText(output.width, output.height) + L" at " + std::to_wstring(output.x) + L"," +
           std::to_wstring(output.y);
}

// The compositor's text as the report quotes it.
std::wstring quoted(const std::wstring& text)
{
    return L"\"" + escaped_text(text) + L"\"";
}

// What the compositor left out of the make and model it gives an output:
// "make", "model", "make and model"; empty when it gave both.
std::wstring missingMakeOrModel(const WaylandOutput& output)
{
    if (output.make.empty() && output.model.empty())
        return L"make and model";
    return output.make.empty() ? L"make" : output.model.empty() ? L"model" : L"";
}

// The connector that the output's name, else its EDID, picks among the
// connected ones; empty with the reason in `why` when there is not one.
std::wstring connectorOf(const WaylandOutput& output, const std::vector<SysfsConnector>& connectors, std::wstring& why)
{
    std::vector<const SysfsConnector*> named;
    std::vector<const SysfsConnector*> alike;
    for (const SysfsConnector& c : connectors) {
        if (c.connected && nameFits(output, c))
            named.push_back(&c);
        if (c.connected && edidFits(output, c))
            alike.push_back(&c);
    }
    // Name matches win, and EDID matches count only when no connected connector has the name.
    std::vector<const SysfsConnector*> chosen = named.empty() ? alike : named;
    // Two cards can each have an HDMI-A-1 that normalises to "HDMI-1"; exactly one of them whose
    // EDID also fits decides.
    if (named.size() > 1) {
        std::vector<const SysfsConnector*> both;
        std::copy_if(named.begin(), named.end(), std::back_inserter(both),
                     [&](const SysfsConnector* c) { return std::count(alike.begin(), alike.end(), c) > 0; });
        if (both.size() == 1)
            chosen = both;
    }
    if (chosen.size() == 1)
        return chosen.front()->name;
    // The reason depends on whether the compositor gave a name, and whether it gave both make and
    // model to search by.
    if (chosen.empty()) {
        const std::wstring missing = missingMakeOrModel(output);
        if (!missing.empty())
            why = (output.name.empty() ? L"the compositor gives it no name, and no "
                                       : L"no connected kernel connector is named " + quoted(output.name) +
                                             L", and the compositor gives no ") +
                  missing + L" to find its EDID by";
        else
            why = (output.name.empty() ? L"the compositor gives it no name, and no connected kernel connector has"
                                       : L"no connected kernel connector is named " + quoted(output.name) + L" or has") +
                  L" an EDID of maker " + quoted(output.make) + L" and name " + quoted(output.model);
    } else {
        std::vector<std::wstring> names;
        for (const SysfsConnector* c : chosen)
            names.push_back(c->name);
        why = L"the kernel connectors " + listed(names) + L" fit it alike (monitors that the compositor does not tell apart)";
    }
    return {};
}

// The Xwayland output lit at the output's rectangle; empty with the reason
// in `why` when there is not one.
std::wstring xOutputOf(const WaylandOutput& output, const XrandrScreen& x, std::wstring& why)
{
    std::vector<std::wstring> covering;
    for (const XrandrOutput& o : x.outputs) {
        for (const XrandrCrtc& crtc : x.crtcs) {
            // Only an active CRTC (mode != 0) that drives this X output and sits at exactly the
            // output's logical rectangle counts; outputs mirrored on one rectangle all cover it.
            if (crtc.id == o.crtc && crtc.mode != 0 && crtc.x == output.x && crtc.y == output.y &&
                int64_t(crtc.width) == output.width && int64_t(crtc.height) == output.height)
                covering.push_back(o.name);
        }
    }
    if (covering.size() == 1)
        return covering.front();
    why = covering.empty() ? L"no Xwayland output covers its rectangle " + rectangleText(output)
                           : L"the Xwayland outputs " + listed(covering) + L" all cover its rectangle " +
                                 rectangleText(output);
    return {};
}

void addReason(std::wstring& why, const std::wstring& reason)
{
    // Joins reasons with "; " and skips empty ones.
    if (!reason.empty())
        why += (why.empty() ? L"" : L"; ") + reason;
}

// A connector or Xwayland output that two outputs would take is taken by
// neither: which of them shows there cannot be told.
void untieShared(std::vector<WaylandTie>& ties, std::wstring WaylandTie::*member, const wchar_t* what)
{
    std::vector<std::wstring> shared;
    for (size_t i = 0; i < ties.size(); ++i) {
        for (size_t j = i + 1; j < ties.size(); ++j) {
            // Empty values never count as shared; a value claimed by three outputs is pushed more
            // than once, which find below does not mind.
            if (!(ties[i].*member).empty() && ties[i].*member == ties[j].*member)
                shared.push_back(ties[i].*member);
        }
    }
    for (WaylandTie& tie : ties) {
        if (std::find(shared.begin(), shared.end(), tie.*member) == shared.end())
            continue;
        // Every claimant loses the value, not only the later ones; the reason is added before
        // clearing because it quotes the value.
        addReason(tie.why, std::wstring(what) + L" " + tie.*member + L" fits another output too");
        (tie.*member).clear();
    }
}

// "DEL, DELL U2720Q", or what the compositor did not give.
std::wstring makeAndModel(const WaylandOutput& o)
{
    if (o.make.empty() && o.model.empty())
        return L"no make or model from the compositor";
    return (o.make.empty() ? L"no make from the compositor" : escaped_text(o.make)) + L", " +
           (o.model.empty() ? L"no model from the compositor" : escaped_text(o.model));
}

// What keeps the desktop from showing a scaled output's pixels one to one:
// "scale 2", "mode 3840x2160 shown as 1920x1080", "mode 1920x1080 turned by
// a quarter to 1080x1920, shown as 1920x1080".
std::wstring scalingText(const WaylandOutput& o)
{
    std::vector<std::wstring> differences;
    if (o.scale != 1)
        differences.push_back(L"scale " + std::to_wstring(o.scale));
    const bool turned = turnedByAQuarter(o);
    const int32_t turnedWidth = turned ? o.modeHeight : o.modeWidth;
    const int32_t turnedHeight = turned ? o.modeWidth : o.modeHeight;
    // A 1920x1080 mode with transform 1 and a logical size of 1920x1080 turns to 1080x1920 and
    // gives "mode 1920x1080 turned by a quarter to 1080x1920, shown as 1920x1080".
    if (o.width != turnedWidth || o.height != turnedHeight)
        differences.push_back(L"mode " + sizeText(o.modeWidth, o.modeHeight) +
                              (turned ? L" turned by a quarter to " + sizeText(turnedWidth, turnedHeight) + L"," : L"") +
                              L" shown as " + sizeText(o.width, o.height));
    std::wstring text;
    for (const std::wstring& difference : differences)
        text += (text.empty() ? L"" : L", ") + difference;
    return text;
}

// "0.001", "2147483.647": a rate in millihertz as hertz.
std::wstring hertzText(int32_t millihertz)
{
    // Widening to 64 bits lets the smallest int32 be negated without overflow.
    const int64_t value = millihertz;
    const int64_t thousandths = (value < 0 ? -value : value) % 1000;
    std::wstring fraction = std::to_wstring(thousandths);
    // Pads the thousandths to three digits: 59940 gives "59.940", 1 gives "0.001", and -1500 gives
    // "-1.500".
    fraction.insert(0, 3 - fraction.size(), L'0');
    return (value < 0 ? L"-" : L"") + std::to_wstring((value < 0 ? -value : value) / 1000) + L"." + fraction;
}

std::string outputLine(const WaylandTie& tie)
{
    const WaylandOutput& o = tie.output;
    std::wstring text = L"Output " + quoted(o.name) + L" (" + makeAndModel(o) + L"): " + rectangleText(o) +
                        L", mode " + sizeText(o.modeWidth, o.modeHeight) + L", scale " +
                        std::to_wstring(o.scale) + L": kernel connector " +
                        (tie.connector.empty() ? L"none" : tie.connector) + L", Xwayland output " +
                        (tie.xOutput.empty() ? L"none" : tie.xOutput);
    if (!tie.why.empty())
        text += L" (" + tie.why + L")";
    return wide_to_utf8(text);
}

} // namespace

std::vector<WaylandTie> tieWaylandOutputs(const std::vector<WaylandOutput>& outputs,
                                          const std::vector<SysfsConnector>& connectors, const XrandrScreen& x)
{
    std::vector<WaylandTie> ties;
    for (const WaylandOutput& output : outputs) {
        // The output is copied in, and the other members start empty.
        WaylandTie tie{output, {}, {}, {}};
        std::wstring why;
        tie.connector = connectorOf(output, connectors, why);
        addReason(tie.why, why);
        // xOutputOf only writes `why` when it fails, so without clearing, the connector's reason
        // would be added twice.
        why.clear();
        tie.xOutput = xOutputOf(output, x, why);
        addReason(tie.why, why);
        ties.push_back(std::move(tie));
    }
    // Runs after every output has been tied, since only then can two outputs be seen claiming the
    // same connector or X output.
    untieShared(ties, &WaylandTie::connector, L"the kernel connector");
    untieShared(ties, &WaylandTie::xOutput, L"the Xwayland output");
    return ties;
}

WaylandReport reportWaylandTies(const WaylandOutputs& read, const std::vector<WaylandTie>& ties,
                                const std::vector<SysfsConnector>& connectors)
{
    WaylandReport report;
    // When reading failed, the report holds this single warning and no lines.
    if (!read.problem.empty()) {
        report.warnings.push_back("Wayland desktop: the compositor's outputs cannot be read: " + read.problem +
                                  ". Xwayland's screens carry no EDID, so no monitor on them is found.");
        return report;
    }
    report.lines.push_back("Wayland desktop: " + std::to_string(ties.size()) + " output(s) of the compositor");
    for (const WaylandTie& tie : ties) {
        report.lines.push_back(outputLine(tie));
        const std::string name = wide_to_utf8(quoted(tie.output.name));
        // Warns when either the connector or the X output is missing, quoting every reason
        // collected for the tie.
        if (tie.connector.empty() || tie.xOutput.empty())
            report.warnings.push_back("Output " + name + " is tied to no monitor: " + wide_to_utf8(tie.why) + ".");
        if (isScaled(tie.output))
            report.warnings.push_back("Output " + name + " is scaled by the desktop (" +
                                      wide_to_utf8(scalingText(tie.output)) +
                                      "): an SLM there does not show its pixels one to one.");
        // A rate of 0 means none was given and draws no warning; only a given rate outside the
        // range does.
        if (tie.output.refreshMillihertz != 0 && !monitorRate(tie.output))
            report.warnings.push_back("Output " + name + " has a refresh rate of " +
                                      wide_to_utf8(hertzText(tie.output.refreshMillihertz)) +
                                      " Hz from the compositor, which no monitor runs at (" +
                                      std::to_string(lowestMonitorMillihertz / 1000) + " to " +
                                      std::to_string(highestMonitorMillihertz / 1000) + " Hz): Xwayland's rate is taken.");
    }
    for (const SysfsConnector& c : connectors) {
        // Connectors taken away by untieShared count as untied here too.
        const bool tied = std::any_of(ties.begin(), ties.end(), [&](const WaylandTie& t) { return t.connector == c.name; });
        if (c.connected && !tied)
            report.warnings.push_back("Kernel connector " + wide_to_utf8(c.name) + " (" +
                                      wide_to_utf8(identityText(c)) +
                                      ") is tied to no output of the compositor: its monitor is not listed.");
    }
    return report;
}

} // namespace edid::platform
