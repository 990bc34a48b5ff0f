// The compositor's outputs tied to the kernel's connectors and to Xwayland's
// outputs, as real compositors report them: mutter names outputs "HDMI-1",
// KWin, sway and weston's DRM backend "HDMI-A-1"; mutter and weston report
// the EDID's maker id, KWin and sway the maker's name from their table of
// ids, and the monitor name or else the product code as the model.

#include "edid_fixtures.h"
#include "platform/wayland_ties.h"
#include "process/support/text_encoding.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace edid::platform;

namespace {

// A nullopt name builds an EDID without a monitor name, as for the GSM monitor below, whose model
// must then come from its product code.
std::vector<uint8_t> edidOf(const char* id, uint16_t product, std::optional<std::string> name)
{
    return edidBytes(edidSpec(id, product, std::move(name)));
}

// An SLM on HDMI, two monitors alike on DisplayPort, a monitor without a
// name in its EDID, and a connector with nothing on it.
std::vector<SysfsConnector> kernel()
{
    // The two DELL monitors share maker, product and name, so only a connector name or a position
    // can tell them apart. DP-3 is disconnected and carries no EDID.
    return {
        {L"card0-DP-1", L"", Connector::displayPort, true, edidOf("DEL", 0x4123, "DELL U2720Q")},
        {L"card0-DP-2", L"", Connector::displayPort, true, edidOf("DEL", 0x4123, "DELL U2720Q")},
        {L"card0-DP-3", L"", Connector::displayPort, false, {}},
        {L"card0-HDMI-A-1", L"", Connector::hdmi, true, edidOf("QVR", 0x8132, "QV TARVO-2.1")},
        {L"card0-HDMI-A-2", L"", Connector::hdmi, true, edidOf("GSM", 0x5b7f, std::nullopt)},
    };
}

// Xwayland's outputs side by side, 1920x1080 each, and one that is off.
XrandrScreen xwayland()
{
    // The flag marks the screen as Xwayland's, as the real detection sees it.
    XrandrScreen x;
    x.xwayland = true;
    // Outputs 100 to 102 (XWAYLAND0 to 2) get crtcs 10 to 12 at x 0, 1920 and 3840. XWAYLAND3 gets
    // crtc 0 and no crtc entry, so it covers no rectangle; an output at x 5760 therefore finds no
    // Xwayland output.
    for (uint32_t i = 0; i < 4; ++i) {
        x.outputs.push_back(XrandrOutput{100 + i, L"XWAYLAND" + std::to_wstring(i), i < 3, i < 3 ? 10 + i : 0, {}, {}, {}});
        if (i < 3)
            x.crtcs.push_back(XrandrCrtc{10 + i, int32_t(1920 * i), 0, 1920, 1080, 1, 1, {100 + i}});
    }
    return x;
}

WaylandOutput output(const wchar_t* name, const wchar_t* make, const wchar_t* model, int32_t x, int32_t modeWidth = 1920,
                     int32_t scale = 1)
{
    // The logical size is always 1920x1080 at (x, 0). The mode height keeps 16:9 from the mode
    // width: 3840 gives 3840*1080/1920 = 2160, and 2880 gives 1620. The rate is 60000 mHz, and the
    // last field, the transform, is 0 (unturned).
    return WaylandOutput{name, make, model, x, 0, 1920, 1080, modeWidth, modeWidth * 1080 / 1920, 60000, scale, 0};
}

// An empty connector or xOutput means that tie is expected to be missing.
struct Expected {
    const wchar_t* connector;
    const wchar_t* xOutput;
    const char* why; // a part of the reason; "" when both are tied
};

struct Case {
    const char* compositor;
    std::vector<WaylandOutput> outputs;
    std::vector<Expected> expected;
};

// The ties come back one for each output in the compositor's order and are compared by index. A
// connector ties by its name: "HDMI-1" is accepted for card0-HDMI-A-1, and "DP-2" tells the twin
// monitors apart. Without a name, an output ties by maker id or maker name with monitor name or
// product code; "0x5B7F" and "0x5b7f" both tie, so either letter case is accepted. An Xwayland
// output ties by the logical rectangle alone, even where no connector fits. Outputs that are
// alike, or mirrored, tie to no connector, and mirrored ones to no Xwayland output either.
TEST(WaylandTies, WhatRealCompositorsReport)
{
    const Case cases[] = {
        {"mutter: short names, maker ids, two monitors alike told apart by name",
         {output(L"DP-1", L"DEL", L"DELL U2720Q", 0), output(L"HDMI-1", L"QVR", L"QV TARVO-2.1", 1920),
          output(L"DP-2", L"DEL", L"DELL U2720Q", 3840)},
         {{L"card0-DP-1", L"XWAYLAND0", ""}, {L"card0-HDMI-A-1", L"XWAYLAND1", ""}, {L"card0-DP-2", L"XWAYLAND2", ""}}},
        {"KWin: the kernel's names, the maker's name from its table",
         {output(L"DP-2", L"Dell Inc.", L"DELL U2720Q", 0), output(L"HDMI-A-1", L"QVR", L"QV TARVO-2.1", 1920)},
         {{L"card0-DP-2", L"XWAYLAND0", ""}, {L"card0-HDMI-A-1", L"XWAYLAND1", ""}}},
        {"sway: the product code where the EDID has no monitor name",
         {output(L"HDMI-A-2", L"Goldstar Company Ltd", L"0x5B7F", 0), output(L"HDMI-A-1", L"QVR", L"QV TARVO-2.1", 1920)},
         {{L"card0-HDMI-A-2", L"XWAYLAND0", ""}, {L"card0-HDMI-A-1", L"XWAYLAND1", ""}}},
        {"weston's DRM backend, the SLM scaled by 2: Xwayland's output is the logical rectangle",
         {output(L"HDMI-A-1", L"QVR", L"QV TARVO-2.1", 1920, 3840, 2)},
         {{L"card0-HDMI-A-1", L"XWAYLAND1", ""}}},
        {"a compositor that names nothing: the EDID's maker and name, or the product code, tie alone",
         {output(L"", L"QVR", L"QV TARVO-2.1", 1920), output(L"", L"GSM", L"0x5b7f", 0)},
         {{L"card0-HDMI-A-1", L"XWAYLAND1", ""}, {L"card0-HDMI-A-2", L"XWAYLAND0", ""}}},
        {"weston's x11 backend: names and makers of its own",
         {output(L"screen0", L"weston-X11", L"none", 0)},
         {{L"", L"XWAYLAND0", "no connected kernel connector is named \"screen0\" or has an EDID of maker "
                              "\"weston-X11\" and name \"none\""}}},
        {"two monitors alike that the compositor does not name apart",
         {output(L"", L"DEL", L"DELL U2720Q", 0), output(L"", L"DEL", L"DELL U2720Q", 3840)},
         {{L"", L"XWAYLAND0", "the kernel connectors card0-DP-1 and card0-DP-2 fit it alike"},
          {L"", L"XWAYLAND2", "the kernel connectors card0-DP-1 and card0-DP-2 fit it alike"}}},
        {"a maker id that contradicts the EDID's, a disconnected connector's name",
         {output(L"", L"DEL", L"QV TARVO-2.1", 1920), output(L"DP-3", L"", L"", 0)},
         {{L"", L"XWAYLAND1", "no connected kernel connector has an EDID"},
          {L"", L"XWAYLAND0", "no connected kernel connector is named \"DP-3\""}}},
        {"an output where no Xwayland output lies",
         {output(L"HDMI-1", L"QVR", L"QV TARVO-2.1", 5760)},
         {{L"card0-HDMI-A-1", L"", "no Xwayland output covers its rectangle 1920x1080 at 5760,0"}}},
        {"two outputs on one connector's name and one rectangle (mirrored): neither can be told",
         {output(L"HDMI-1", L"QVR", L"QV TARVO-2.1", 1920), output(L"HDMI-A-1", L"QVR", L"QV TARVO-2.1", 1920)},
         {{L"", L"", "the kernel connector card0-HDMI-A-1 fits another output too; the Xwayland output XWAYLAND1 "
                     "fits another output too"},
          {L"", L"", "the kernel connector card0-HDMI-A-1 fits another output too"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.compositor);
        // kernel() and xwayland() are rebuilt for each case, so no case sees another's data.
        const std::vector<WaylandTie> ties = tieWaylandOutputs(c.outputs, kernel(), xwayland());
        ASSERT_EQ(ties.size(), c.expected.size());
        for (size_t i = 0; i < ties.size(); ++i) {
            EXPECT_EQ(ties[i].connector, c.expected[i].connector) << i;
            EXPECT_EQ(ties[i].xOutput, c.expected[i].xOutput) << i;
            const std::string why = wide_to_utf8(ties[i].why);
            // An empty why in the table requires an empty reason; any other why only has to appear
            // inside the reason.
            if (*c.expected[i].why == 0)
                EXPECT_EQ(why, "") << i;
            else
                EXPECT_NE(why.find(c.expected[i].why), std::string::npos) << i << ": " << why;
        }
    }
}

TEST(WaylandTies, ScaledOutputs)
{
    struct Row {
        const char* what;
        WaylandOutput output;
        bool scaled;
    };
    // An output counts as scaled when its mode, turned by the transform, differs from its logical
    // size, or when its scale is above 1. Scale 1 with mode 2880 against 1920 is scaled. Transform
    // 1 (a quarter turn) turns the 1920x1080 mode into 1080x1920, which matches a logical
    // 1080x1920 and is not scaled, but is scaled when shown as 1920x1080.
    const Row rows[] = {
        {"one to one", output(L"HDMI-A-1", L"QVR", L"QV TARVO-2.1", 0), false},
        {"scale 2", output(L"HDMI-A-1", L"QVR", L"QV TARVO-2.1", 0, 3840, 2), true},
        {"fractional 1.5 (KWin, mutter: scale 2 with a logical size of its own)",
         output(L"HDMI-A-1", L"QVR", L"QV TARVO-2.1", 0, 2880, 2), true},
        {"fractional 1.5 reported with scale 1", output(L"HDMI-A-1", L"QVR", L"QV TARVO-2.1", 0, 2880, 1), true},
        {"turned by a quarter", WaylandOutput{L"HDMI-A-1", L"QVR", L"", 0, 0, 1080, 1920, 1920, 1080, 60000, 1, 1}, false},
        {"turned by a quarter, shown unturned", WaylandOutput{L"HDMI-A-1", L"QVR", L"", 0, 0, 1920, 1080, 1920, 1080, 60000, 1, 1},
         true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(isScaled(row.output), row.scaled) << row.what;
}

bool hasControl(const std::string& text)
{
    // Checks only the ASCII control bytes 0 to 0x1f and 0x7f. Bytes of 0x80 and above fail both
    // tests whether char is signed or not, so UTF-8 text passes.
    return std::any_of(text.begin(), text.end(), [](char c) { return (c >= 0 && c < 0x20) || c == 0x7f; });
}

// What a compositor says of an output reaches the report as what it is:
// names, makes and models with their control characters escaped, makes and
// models it did not give said so, and of an output not shown one to one or
// at a rate no monitor runs at, what differs.
TEST(WaylandTies, TheReportSaysWhatTheCompositorGaveAndWhatDiffers)
{
    struct Row {
        const char* what;
        WaylandOutput output;
        std::vector<std::string> lines;    // parts of the output's line
        std::vector<std::string> warnings; // parts of its warnings, in order
    };
    // Both lambdas take the output by value and return a changed copy, leaving the row's base
    // output untouched.
    const auto at = [](WaylandOutput o, int32_t modeWidth, int32_t modeHeight, int32_t scale, int32_t transform) {
        o.modeWidth = modeWidth;
        o.modeHeight = modeHeight;
        o.scale = scale;
        o.transform = transform;
        return o;
    };
    const auto rate = [](WaylandOutput o, int32_t millihertz) {
        o.refreshMillihertz = millihertz;
        return o;
    };
    // Control characters in the compositor's strings, including the non-ASCII \x9b, must reach the
    // report as \xNN escapes, and quotes as \". A make or model the compositor left out is
    // reported as missing. A rate outside 1 to 1000 Hz is warned about, with Xwayland's rate taken
    // instead; 2147483647 mHz, the largest int32, reads 2147483.647 Hz. A rate of 0 counts as none
    // said and brings no warning.
    const Row rows[] = {
        {"a name that would forge a log line and clear a terminal",
         output(L"HDMI-A-1\n[ERR] injected line\x1b[2J", L"QVR\r", L"QV \"TARVO\"\x9b", 1920),
         {"Output \"HDMI-A-1\\x0a[ERR] injected line\\x1b[2J\" (QVR\\x0d, QV \\\"TARVO\\\"\\x9b): ",
          "is named \"HDMI-A-1\\x0a[ERR] injected line\\x1b[2J\" or has an EDID of maker \"QVR\\x0d\" and name "
          "\"QV \\\"TARVO\\\"\\x9b\""},
         {"Output \"HDMI-A-1\\x0a[ERR] injected line\\x1b[2J\" is tied to no monitor"}},
        {"KWin: no make or model, tied by its name", output(L"HDMI-A-1", L"", L"", 1920),
         {"Output \"HDMI-A-1\" (no make or model from the compositor): 1920x1080 at 1920,0, mode 1920x1080, scale 1: "
          "kernel connector card0-HDMI-A-1, Xwayland output XWAYLAND1"},
         {}},
        {"no make or model, and a name of no connected connector", output(L"DP-3", L"", L"", 0),
         {"(no make or model from the compositor)",
          "(no connected kernel connector is named \"DP-3\", and the compositor gives no make and model to find its EDID by)"},
         {"Output \"DP-3\" is tied to no monitor"}},
        {"no name and no model", output(L"", L"QVR", L"", 1920),
         {"Output \"\" (QVR, no model from the compositor)",
          "(the compositor gives it no name, and no model to find its EDID by)"},
         {"is tied to no monitor"}},
        {"mutter: scale 2 on a desktop laid out in the monitors' pixels",
         at(output(L"HDMI-A-1", L"QVR", L"QV TARVO-2.1", 1920), 1920, 1080, 2, 0), {},
         {"Output \"HDMI-A-1\" is scaled by the desktop (scale 2): an SLM there does not show its pixels one to one."}},
        {"fractional scaling said as scale 1", at(output(L"HDMI-A-1", L"QVR", L"QV TARVO-2.1", 1920), 2880, 1620, 1, 0),
         {}, {"is scaled by the desktop (mode 2880x1620 shown as 1920x1080)"}},
        {"turned by a quarter, shown unturned", at(output(L"HDMI-A-1", L"QVR", L"QV TARVO-2.1", 1920), 1920, 1080, 1, 3),
         {}, {"is scaled by the desktop (mode 1920x1080 turned by a quarter to 1080x1920, shown as 1920x1080)"}},
        {"a rate of 1 mHz", rate(output(L"HDMI-A-1", L"QVR", L"QV TARVO-2.1", 1920), 1), {},
         {"Output \"HDMI-A-1\" has a refresh rate of 0.001 Hz from the compositor, which no monitor runs at (1 to "
          "1000 Hz): Xwayland's rate is taken."}},
        {"a rate of 2147483647 mHz", rate(output(L"HDMI-A-1", L"QVR", L"QV TARVO-2.1", 1920), 2147483647), {},
         {"has a refresh rate of 2147483.647 Hz from the compositor"}},
        {"no rate said", rate(output(L"HDMI-A-1", L"QVR", L"QV TARVO-2.1", 1920), 0), {}, {}},
    };
    // Only the SLM's connector (index 3 of kernel()), so the rows never tie an output to another
    // monitor.
    const std::vector<SysfsConnector> connectors = {kernel()[3]};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::vector<WaylandOutput> outputs = {row.output};
        const WaylandReport report =
            reportWaylandTies(WaylandOutputs{outputs, "", false}, tieWaylandOutputs(outputs, connectors, xwayland()), connectors);
        // One header line plus the single output's line, which is why the parts are looked for in
        // lines[1].
        ASSERT_EQ(report.lines.size(), 2u);
        for (const std::string& part : row.lines)
            EXPECT_NE(report.lines[1].find(part), std::string::npos) << part << "\n in " << report.lines[1];
        std::vector<std::string> warnings = report.warnings;
        // Warnings about the untied kernel connector are dropped because they follow from whether
        // the row's output tied, not from what the row checks; rfind at position 0 is a
        // starts-with test.
        warnings.erase(std::remove_if(warnings.begin(), warnings.end(),
                                      [](const std::string& w) { return w.rfind("Kernel connector", 0) == 0; }),
                       warnings.end());
        ASSERT_EQ(warnings.size(), row.warnings.size()) << ::testing::PrintToString(warnings);
        for (size_t i = 0; i < warnings.size(); ++i)
            EXPECT_NE(warnings[i].find(row.warnings[i]), std::string::npos) << row.warnings[i] << "\n in " << warnings[i];
        // Every line and warning, not only the matched parts, must be free of raw control bytes.
        for (const std::string& text : report.lines)
            EXPECT_FALSE(hasControl(text)) << text;
        for (const std::string& text : report.warnings)
            EXPECT_FALSE(hasControl(text)) << text;
    }
}

// The report names every output with its ties, and warns where a monitor
// cannot be found and where the desktop scales.
TEST(WaylandTies, TheReportSaysWhatWasSeenAndWhyAMonitorIsMissing)
{
    // One output that ties to no connector and one tied but scaled by 2, checked against the full
    // kernel list so the untied connectors show up too.
    const std::vector<WaylandOutput> outputs = {output(L"screen0", L"weston-X11", L"none", 0),
                                                output(L"HDMI-A-1", L"QVR", L"QV TARVO-2.1", 1920, 3840, 2)};
    const std::vector<SysfsConnector> connectors = kernel();
    const WaylandOutputs read{outputs, "", false};
    const WaylandReport report = reportWaylandTies(read, tieWaylandOutputs(outputs, connectors, xwayland()), connectors);
    EXPECT_EQ(report.lines, (std::vector<std::string>{
                                "Wayland desktop: 2 output(s) of the compositor",
                                "Output \"screen0\" (weston-X11, none): 1920x1080 at 0,0, mode 1920x1080, scale 1: "
                                "kernel connector none, Xwayland output XWAYLAND0 (no connected kernel connector is "
                                "named \"screen0\" or has an EDID of maker \"weston-X11\" and name \"none\")",
                                "Output \"HDMI-A-1\" (QVR, QV TARVO-2.1): 1920x1080 at 1920,0, mode 3840x2160, scale "
                                "2: kernel connector card0-HDMI-A-1, Xwayland output XWAYLAND1",
                            }));
    // Output warnings come first, in output order, then one for each connected connector left
    // untied, in the kernel's order. The disconnected DP-3 and the tied HDMI-A-1 get none. The
    // untied monitor without a name shows its product code as its model.
    EXPECT_EQ(report.warnings,
              (std::vector<std::string>{
                  "Output \"screen0\" is tied to no monitor: no connected kernel connector is named \"screen0\" or has "
                  "an EDID of maker \"weston-X11\" and name \"none\".",
                  "Output \"HDMI-A-1\" is scaled by the desktop (scale 2, mode 3840x2160 shown as 1920x1080): an SLM "
                  "there does not show its pixels one to one.",
                  "Kernel connector card0-DP-1 (DEL DELL U2720Q) is tied to no output of the compositor: its monitor is "
                  "not listed.",
                  "Kernel connector card0-DP-2 (DEL DELL U2720Q) is tied to no output of the compositor: its monitor is "
                  "not listed.",
                  "Kernel connector card0-HDMI-A-2 (GSM 0x5b7f) is tied to no output of the compositor: its monitor is "
                  "not listed.",
              }));

    // When the outputs could not be read, no lines are written and the read's problem becomes the
    // single warning.
    const WaylandReport unread = reportWaylandTies(WaylandOutputs{{}, "WAYLAND_DISPLAY is not set", false}, {}, connectors);
    EXPECT_TRUE(unread.lines.empty());
    EXPECT_EQ(unread.warnings, std::vector<std::string>{"Wayland desktop: the compositor's outputs cannot be read: "
                                                        "WAYLAND_DISPLAY is not set. Xwayland's screens carry no EDID, "
                                                        "so no monitor on them is found."});
}

} // namespace
