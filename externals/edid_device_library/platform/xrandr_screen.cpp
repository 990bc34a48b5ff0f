/*
 * Reads one X screen's RandR state through xcb into an XrandrScreen, holding its modes, its
 * outputs with their EDIDs, its CRTCs, its sizes and its primary output, and tells whether the
 * server is Xwayland. It also resizes the screen and configures single CRTCs. Most requests are
 * sent before any reply is awaited, so their round trips overlap. Any failed reply makes the whole
 * read nullopt rather than a partial screen. Output and CRTC info is asked for at the resources'
 * config timestamp, and set requests carry that timestamp.
 */
#include "xrandr_screen.h"

#include "process/support/text_encoding.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace edid::platform {
namespace {

// xcb replies are allocated with malloc, so Reply frees them with free.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// The length is counted in 32-bit units; 8192 × 4 = 32768 bytes.
constexpr uint32_t edidPropertyLength = 8192; // in 32-bit units: 32768 bytes

xcb_screen_t* screenOf(xcb_connection_t* connection, int number)
{
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Steps over `number` screens; a number past the last screen gives null.
    for (int i = 0; screens.rem && i < number; ++i)
        xcb_screen_next(&screens);
    return screens.rem ? screens.data : nullptr;
}

std::vector<uint8_t> edidOf(xcb_connection_t* connection, xcb_randr_output_t output, xcb_atom_t edidAtom)
{
    Reply<xcb_randr_get_output_property_reply_t> property(xcb_randr_get_output_property_reply(
        connection, xcb_randr_get_output_property(connection, output, edidAtom, XCB_ATOM_ANY, 0, edidPropertyLength, 0, 0),
        nullptr));
    // Only 8-bit data is taken as EDID bytes; a missing property or any other format gives an
    // empty EDID.
    if (!property || property->format != 8)
        return {};
    const uint8_t* data = xcb_randr_get_output_property_data(property.get());
    return std::vector<uint8_t>(data, data + xcb_randr_get_output_property_data_length(property.get()));
}

std::optional<XrandrOutput> outputOf(xcb_connection_t* connection, xcb_randr_output_t id, xcb_timestamp_t timestamp,
                                     xcb_atom_t edidAtom)
{
    Reply<xcb_randr_get_output_info_reply_t> info(
        xcb_randr_get_output_info_reply(connection, xcb_randr_get_output_info(connection, id, timestamp), nullptr));
    if (!info)
        return std::nullopt;
    XrandrOutput output;
    output.id = id;
    const uint8_t* name = xcb_randr_get_output_info_name(info.get());
    output.name = utf8_to_wide_lossy(
        std::string(reinterpret_cast<const char*>(name), size_t(xcb_randr_get_output_info_name_length(info.get()))));
    // Only a connected state counts; disconnected and unknown both count as not connected.
    output.connected = info->connection == XCB_RANDR_CONNECTION_CONNECTED;
    output.crtc = info->crtc;
    const xcb_randr_crtc_t* crtcs = xcb_randr_get_output_info_crtcs(info.get());
    output.crtcs.assign(crtcs, crtcs + xcb_randr_get_output_info_crtcs_length(info.get()));
    const xcb_randr_mode_t* modes = xcb_randr_get_output_info_modes(info.get());
    output.modes.assign(modes, modes + xcb_randr_get_output_info_modes_length(info.get()));
    output.edid = edidOf(connection, id, edidAtom);
    return output;
}

bool hasProperty(xcb_connection_t* connection, xcb_randr_output_t output, xcb_atom_t property)
{
    Reply<xcb_randr_get_output_property_reply_t> reply(xcb_randr_get_output_property_reply(
        connection, xcb_randr_get_output_property(connection, output, property, XCB_ATOM_ANY, 0, 1, 0, 0), nullptr));
    // One 32-bit unit is enough to test presence: an absent property reports type None.
    return reply && reply->type != XCB_ATOM_NONE;
}

// Xwayland says so through an extension of its own (from version 23), and
// marks its outputs with the "RANDR Emulation" property before that.
bool isXwayland(xcb_connection_t* connection, const XrandrScreen& screen)
{
    static const char extension[] = "XWAYLAND";
    static const char emulation[] = "RANDR Emulation";
    // The size minus one drops the trailing NUL, since X names are sent by length.
    const auto extensionCookie = xcb_query_extension(connection, sizeof extension - 1, extension);
    // only_if_exists is 1, so if the atom was never interned it comes back as None and no output
    // is checked.
    const auto atomCookie = xcb_intern_atom(connection, 1, sizeof emulation - 1, emulation);
    Reply<xcb_query_extension_reply_t> present(xcb_query_extension_reply(connection, extensionCookie, nullptr));
    Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(connection, atomCookie, nullptr));
    // The extension alone decides it when present; otherwise any output carrying the property
    // does.
    if (present && present->present)
        return true;
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    return std::any_of(screen.outputs.begin(), screen.outputs.end(),
                       [&](const XrandrOutput& output) { return hasProperty(connection, output.id, atom->atom); });
}

std::optional<XrandrCrtc> crtcOf(xcb_connection_t* connection, xcb_randr_crtc_t id, xcb_timestamp_t timestamp)
{
    Reply<xcb_randr_get_crtc_info_reply_t> info(
        xcb_randr_get_crtc_info_reply(connection, xcb_randr_get_crtc_info(connection, id, timestamp), nullptr));
    if (!info)
        return std::nullopt;
    XrandrCrtc crtc;
    crtc.id = id;
    crtc.x = info->x;
    crtc.y = info->y;
    crtc.width = info->width;
    crtc.height = info->height;
    crtc.mode = info->mode;
    crtc.rotation = info->rotation;
    const xcb_randr_output_t* outputs = xcb_randr_get_crtc_info_outputs(info.get());
    crtc.outputs.assign(outputs, outputs + xcb_randr_get_crtc_info_outputs_length(info.get()));
    return crtc;
}

} // namespace

// Linear search; unknown ids give null.
const XrandrMode* XrandrScreen::findMode(uint32_t id) const
{
    for (const XrandrMode& mode : modes) {
        if (mode.id == id)
            return &mode;
    }
    return nullptr;
}

// Rate = dot clock ÷ (horizontal total × lines). For example, 148500000 ÷ (2200 × 1125) = 60 Hz.
// Double scan doubles the lines, interlace halves them, and any zero yields 0 instead of a
// division by zero.
float xrandrRefreshRate(uint32_t dotClock, uint32_t horizontalTotal, uint32_t verticalTotal, uint32_t modeFlags)
{
    double lines = verticalTotal;
    if (modeFlags & XCB_RANDR_MODE_FLAG_DOUBLE_SCAN)
        lines *= 2;
    if (modeFlags & XCB_RANDR_MODE_FLAG_INTERLACE)
        lines /= 2;
    if (dotClock == 0 || horizontalTotal == 0 || lines == 0)
        return 0;
    return float(dotClock / (double(horizontalTotal) * lines));
}

std::optional<XrandrScreen> readXrandrScreen(xcb_connection_t* connection, int screenNumber)
{
    const xcb_screen_t* setup = screenOf(connection, screenNumber);
    if (!setup)
        return std::nullopt;
    // RandR 1.3 is required, because the requests below for current resources and for the primary
    // output need it.
    Reply<xcb_randr_query_version_reply_t> version(
        xcb_randr_query_version_reply(connection, xcb_randr_query_version(connection, 1, 3), nullptr));
    if (!version || version->major_version < 1 || (version->major_version == 1 && version->minor_version < 3))
        return std::nullopt;

    XrandrScreen screen;
    screen.root = setup->root;
    const auto geometryCookie = xcb_get_geometry(connection, setup->root);
    const auto rangeCookie = xcb_randr_get_screen_size_range(connection, setup->root);
    const auto primaryCookie = xcb_randr_get_output_primary(connection, setup->root);
    // only_if_exists is 0, so the EDID atom is created when the server lacks it.
    const auto atomCookie = xcb_intern_atom(connection, 0, 4, "EDID");
    // The current resources are returned without making the server probe the outputs again.
    const auto resourcesCookie = xcb_randr_get_screen_resources_current(connection, setup->root);
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection, geometryCookie, nullptr));
    Reply<xcb_randr_get_screen_size_range_reply_t> range(
        xcb_randr_get_screen_size_range_reply(connection, rangeCookie, nullptr));
    Reply<xcb_randr_get_output_primary_reply_t> primary(
        xcb_randr_get_output_primary_reply(connection, primaryCookie, nullptr));
    Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(connection, atomCookie, nullptr));
    Reply<xcb_randr_get_screen_resources_current_reply_t> resources(
        xcb_randr_get_screen_resources_current_reply(connection, resourcesCookie, nullptr));
    if (!geometry || !range || !primary || !atom || !resources)
        return std::nullopt;

    screen.width = geometry->width;
    screen.height = geometry->height;
    // The setup's millimetres keep the screen's density when it is resized.
    screen.widthMm = setup->width_in_pixels ? uint32_t(uint64_t(setup->width_in_millimeters) * screen.width /
                                                       setup->width_in_pixels)
                                            : 0;
    screen.heightMm = setup->height_in_pixels ? uint32_t(uint64_t(setup->height_in_millimeters) * screen.height /
                                                         setup->height_in_pixels)
                                              : 0;
    screen.maximumWidth = range->max_width;
    screen.maximumHeight = range->max_height;
    screen.primary = primary->output;
    screen.configTimestamp = resources->config_timestamp;

    const xcb_randr_mode_info_t* modes = xcb_randr_get_screen_resources_current_modes(resources.get());
    for (int i = 0; i < xcb_randr_get_screen_resources_current_modes_length(resources.get()); ++i) {
        const xcb_randr_mode_info_t& m = modes[i];
        screen.modes.push_back(
            XrandrMode{m.id, DisplayMode{m.width, m.height, xrandrRefreshRate(m.dot_clock, m.htotal, m.vtotal, m.mode_flags)}});
    }
    const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(resources.get());
    for (int i = 0; i < xcb_randr_get_screen_resources_current_outputs_length(resources.get()); ++i) {
        // Each output is asked for separately; a single failure drops the whole screen.
        std::optional<XrandrOutput> output = outputOf(connection, outputs[i], resources->config_timestamp, atom->atom);
        if (!output)
            return std::nullopt;
        screen.outputs.push_back(std::move(*output));
    }
    const xcb_randr_crtc_t* crtcs = xcb_randr_get_screen_resources_current_crtcs(resources.get());
    for (int i = 0; i < xcb_randr_get_screen_resources_current_crtcs_length(resources.get()); ++i) {
        std::optional<XrandrCrtc> crtc = crtcOf(connection, crtcs[i], resources->config_timestamp);
        if (!crtc)
            return std::nullopt;
        screen.crtcs.push_back(std::move(*crtc));
    }
    // Checked last because the fallback test needs the output ids read above.
    screen.xwayland = isXwayland(connection, screen);
    return screen;
}

bool setXrandrScreenSize(xcb_connection_t* connection, const XrandrScreen& screen, uint32_t width, uint32_t height)
{
    // The millimetres scale with the new size at the current density; a zero current size gives 0
    // mm.
    const uint32_t widthMm = screen.width ? uint32_t(uint64_t(screen.widthMm) * width / screen.width) : 0;
    const uint32_t heightMm = screen.height ? uint32_t(uint64_t(screen.heightMm) * height / screen.height) : 0;
    // The checked request waits for the server, so a rejected size is reported here rather than
    // later.
    Reply<xcb_generic_error_t> error(xcb_request_check(
        connection, xcb_randr_set_screen_size_checked(connection, screen.root, uint16_t(width), uint16_t(height),
                                                      widthMm, heightMm)));
    return !error;
}

bool setXrandrCrtc(xcb_connection_t* connection, const XrandrScreen& screen, const CrtcChange& change)
{
    const std::vector<xcb_randr_output_t> outputs(change.outputs.begin(), change.outputs.end());
    Reply<xcb_randr_set_crtc_config_reply_t> reply(xcb_randr_set_crtc_config_reply(
        connection,
        xcb_randr_set_crtc_config(connection, change.crtc, XCB_CURRENT_TIME, screen.configTimestamp, int16_t(change.x),
                                  int16_t(change.y), change.mode, change.mode ? change.rotation : 1,
                                  change.mode ? uint32_t(outputs.size()) : 0, outputs.data()),
        nullptr));
    // A missing reply or any status other than success, such as one caused by an outdated config
    // timestamp, gives false.
    return reply && reply->status == XCB_RANDR_SET_CONFIG_SUCCESS;
}

} // namespace edid::platform
