// pixolune-set-edid: gives an X output (Xvfb's has none) the EDID of a
// monitor, so the display layer sees a monitor of that id, product, name and
// serial; with --mode it also switches the output to that mode.
//
//   pixolune-set-edid --id QVR --product 0x8132 [--name "QV TARVO-2.1"]
//                     [--serial 123] [--mode 1920x1080@60] [--output NAME]

#include "edid_device_library/edid_builder.h"
#include "edid_device_library/latin1.h"
#include "edid_device_library/platform/number_text.h"
#include "edid_device_library/platform/xrandr_screen.h"
#include "process/support/text_encoding.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

using namespace edid::platform;

namespace {

// xcb hands replies and errors back as malloc'd memory that the caller must free; Reply owns one
// and frees it with std::free when it leaves scope, so every early return below releases it.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// Argument problems print the message and the usage line and give exit status 2; main returns this
// value directly.
int usage(const char* problem)
{
    std::fprintf(stderr,
                 "pixolune-set-edid: %s\n"
                 "usage: pixolune-set-edid --id ABC --product N [--name TEXT] [--serial N] [--mode WxH@HZ] "
                 "[--output NAME]\n",
                 problem);
    return 2;
}

// Problems with the X server or the request give exit status 1 instead of 2.
int failure(const char* problem)
{
    std::fprintf(stderr, "pixolune-set-edid: %s\n", problem);
    return 1;
}

// With an empty name this takes the first connected output in the screen's order; otherwise it
// takes the first output whose name, as UTF-8, matches exactly, whether connected or not. It
// returns nullptr when nothing matches.
const XrandrOutput* chooseOutput(const XrandrScreen& screen, const std::string& name)
{
    for (const XrandrOutput& output : screen.outputs) {
        if (name.empty() ? output.connected : wide_to_utf8(output.name) == name)
            return &output;
    }
    return nullptr;
}

// X's mode of that timing, created and given to the output when missing; 0 on failure.
uint32_t modeFor(xcb_connection_t* c, const XrandrScreen& screen, const XrandrOutput& output, const VideoTiming& t,
                 const DisplayMode& wanted)
{
    uint32_t id = 0;
    // The match uses the rate computed from the timing's pixel clock and totals rather than
    // wanted.refreshRate, so it compares against rates derived the same way for the screen's
    // modes.
    const float rate = xrandrRefreshRate(t.pixelClock, t.horizontalTotal(), t.verticalTotal(), 0);
    // The loop has no break, so if several modes match, the last one's id is kept.
    for (const XrandrMode& mode : screen.modes) {
        if (mode.mode == DisplayMode{wanted.width, wanted.height, rate})
            id = mode.id;
    }
    // No matching mode exists, so one is created from the timing. Each sync start is active plus
    // front porch and each sync end adds the sync width. For example, 1920 active, 88 porch and 44
    // sync give hsync_start 2008 and hsync_end 2052; every value is cut to 16 bits.
    if (id == 0) {
        const std::string name = formatMode(wanted);
        xcb_randr_mode_info_t info{};
        info.width = t.horizontalActive;
        info.height = t.verticalActive;
        info.dot_clock = t.pixelClock;
        info.hsync_start = uint16_t(t.horizontalActive + t.horizontalFrontPorch);
        info.hsync_end = uint16_t(info.hsync_start + t.horizontalSyncWidth);
        info.htotal = uint16_t(t.horizontalTotal());
        info.vsync_start = uint16_t(t.verticalActive + t.verticalFrontPorch);
        info.vsync_end = uint16_t(info.vsync_start + t.verticalSyncWidth);
        info.vtotal = uint16_t(t.verticalTotal());
        info.name_len = uint16_t(name.size());
        info.mode_flags = XCB_RANDR_MODE_FLAG_HSYNC_POSITIVE | XCB_RANDR_MODE_FLAG_VSYNC_POSITIVE;
        Reply<xcb_randr_create_mode_reply_t> created(xcb_randr_create_mode_reply(
            c, xcb_randr_create_mode(c, screen.root, info, uint32_t(name.size()), name.data()), nullptr));
        // A null reply means the server refused to create the mode.
        if (!created)
            return 0;
        id = created->mode;
    }
    // The mode is added to the output only when the output does not already list it; the checked
    // request lets a refusal come back as an error.
    bool offered = false;
    for (const uint32_t mode : output.modes)
        offered = offered || mode == id;
    if (!offered) {
        Reply<xcb_generic_error_t> error(xcb_request_check(c, xcb_randr_add_output_mode_checked(c, output.id, id)));
        if (error)
            return 0;
    }
    return id;
}

} // namespace

int main(int argc, char** argv)
{
    // Arguments are read in option and value pairs; a repeated option keeps its last value.
    std::map<std::string, std::string> options;
    for (int i = 1; i < argc; i += 2) {
        const std::string option = argv[i];
        if (option != "--id" && option != "--product" && option != "--name" && option != "--serial" &&
            option != "--mode" && option != "--output")
            return usage(("unknown option " + option).c_str());
        if (i + 1 >= argc)
            return usage(("no value for " + option).c_str());
        options[option] = argv[i + 1];
    }

    EdidBlockSpec spec;
    // Reading options["--id"] inserts an empty string when --id is absent, so the length check
    // also makes --id required.
    spec.manufacturerId = options["--id"];
    if (spec.manufacturerId.size() != 3)
        return usage("--id needs three letters");
    // The product must fit in 16 bits. A missing --product is passed on as an empty string.
    const auto product = parseWholeNumber(options["--product"], 0, 0xFFFF);
    // The serial defaults to 0 and may use the full 32-bit range.
    const auto serial = parseWholeNumber(options.count("--serial") ? options["--serial"] : "0", 0, UINT32_MAX);
    if (!product || !serial)
        return usage("bad --product or --serial");
    spec.productCode = uint16_t(*product);
    spec.serialNumber = uint32_t(*serial);
    if (options.count("--name")) {
        // An empty optional means the name has a character outside Latin-1. The 13-character limit
        // is checked on the converted text.
        spec.monitorName = utf8_to_latin1(options["--name"]);
        if (!spec.monitorName || spec.monitorName->size() > 13)
            return usage("--name needs at most 13 characters of Latin-1");
    }
    std::optional<DisplayMode> mode;
    if (options.count("--mode")) {
        mode = parseMode(options["--mode"]);
        // The preferred timing is assigned inside the condition, so a mode that parses but has no
        // timing is rejected as well.
        if (!mode || !(spec.preferredTiming = VideoTimingFor(mode->width, mode->height, mode->refreshRate)))
            return usage("bad --mode");
    }

    int screenNumber = 0;
    // A null display name makes xcb use the DISPLAY environment variable and fill screenNumber;
    // the deleter disconnects on every return.
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection(xcb_connect(nullptr, &screenNumber),
                                                                               xcb_disconnect);
    xcb_connection_t* c = connection.get();
    // xcb_connect returns a connection object even when it fails, so the error must be checked
    // here.
    if (xcb_connection_has_error(c))
        return failure("cannot connect to the X server");
    const std::optional<XrandrScreen> screen = readXrandrScreen(c, screenNumber);
    if (!screen)
        return failure("the X server has no RandR 1.3");
    // Without --output the inserted empty name selects the first connected output.
    const XrandrOutput* output = chooseOutput(*screen, options["--output"]);
    if (!output)
        return failure("no such output");

    const auto block = EdidBuildBlock(spec);
    // only_if_exists is 0 and the name length is 4, so the server creates the "EDID" atom if it is
    // missing.
    Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 4, "EDID"), nullptr));
    if (!atom)
        return failure("cannot name the EDID property");
    // The block replaces the property as 8-bit INTEGER data, so the element count equals the byte
    // count.
    Reply<xcb_generic_error_t> error(xcb_request_check(
        c, xcb_randr_change_output_property_checked(c, output->id, atom->atom, XCB_ATOM_INTEGER, 8,
                                                    XCB_PROP_MODE_REPLACE, uint32_t(block.size()), block.data())));
    if (error)
        return failure("the EDID property was refused");

    if (mode) {
        // The EDID is already written at this point, so a mode failure still leaves the new EDID
        // in place while exiting with 1.
        const uint32_t id = modeFor(c, *screen, *output, *spec.preferredTiming, *mode);
        // The output's current CRTC is used, otherwise its first possible CRTC, otherwise 0.
        const uint32_t crtc = output->crtc ? output->crtc : output->crtcs.empty() ? 0 : output->crtcs.front();
        CrtcChange change{crtc, 0, 0, id, XCB_RANDR_ROTATION_ROTATE_0, {output->id}};
        // A CRTC that already shows a mode keeps its position; otherwise the output is placed at
        // 0,0.
        for (const XrandrCrtc& current : screen->crtcs) {
            if (current.id == crtc && current.mode != 0)
                change.x = current.x, change.y = current.y;
        }
        // Short-circuiting means setXrandrCrtc is never called with a zero mode or a zero CRTC.
        if (id == 0 || crtc == 0 || !setXrandrCrtc(c, *screen, change))
            return failure("the mode could not be set");
    }
    std::printf("EDID of %zu bytes written to %s\n", block.size(), wide_to_utf8(output->name).c_str());
    return 0;
}
