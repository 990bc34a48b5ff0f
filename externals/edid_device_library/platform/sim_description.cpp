/*
 * Reads a text description of a simulated display setup into a DisplayState together with vendor
 * data and faults. parseSimDescription splits the text into statements and hands each, by keyword,
 * to a reader that checks its words and keys and records it in a Builder. The first StatementError
 * stops the load with the origin and line. Readers that name an adapter or monitor look it up in
 * the builder, so the thing named must be defined on an earlier line. Only after every statement
 * has been read does buildState turn the builder into adapters, outputs with their monitors, and
 * sources.
 */
#include "sim_description.h"

#include "edid_builder.h"
#include "latin1.h"
#include "number_text.h"
#include "process/support/text_encoding.h"
#include "sim_parsing.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

namespace edid::platform {
namespace {

// 256 blocks of 128 bytes give 32768, the bound that the error messages quote.
constexpr size_t maximumEdidSize = 256 * EdidBlockSize; // a base block and 255 extensions
// 16 MiB, the largest description file readSimDescription opens.
constexpr uintmax_t maximumDescriptionSize = 16 << 20;

void readAdapter(const SimStatement& s, Builder& builder)
{
    // The form is NAME [shared].
    expectWords(s, 1, 2);
    SimAdapter entry;
    Adapter& a = entry.adapter;
    a.name = wideText(s.words[0]);
    if (builder.hasAdapter(a.name))
        fail("adapter " + inQuotes(s.words[0]) + " defined twice");
    if (s.words.size() == 2) {
        if (s.words[1] != "shared")
            fail("unexpected " + inQuotes(s.words[1]));
        a.sharedMemory = true;
    }
    Keys keys(s);
    // pci= is required as two hexadecimal fields split at the first colon, at most four digits
    // each, e.g. pci=10DE:2504.
    const std::string pci = keys.require("pci");
    const size_t colon = pci.find(':');
    if (colon == std::string::npos)
        fail("bad pci=" + pci + " (VVVV:DDDD)");
    a.vendorId = hexField("pci", pci.substr(0, colon), 4);
    a.deviceId = hexField("pci", pci.substr(colon + 1), 4);
    if (const auto subsys = keys.take("subsys"))
        a.subsystemId = hexField("subsys", *subsys, 8);
    if (const auto rev = keys.take("rev"))
        a.revision = hexField("rev", *rev, 2);
    // luid= is "LOW" or "LOW:HIGH"; without a colon substr(0, npos) takes the whole text as the
    // low part and the high part stays 0. luidGiven keeps buildState from numbering this adapter.
    if (const auto luid = keys.take("luid")) {
        const size_t separator = luid->find(':');
        a.luidLowPart = uint32_t(number("luid", luid->substr(0, separator), 0, UINT32_MAX));
        if (separator != std::string::npos)
            a.luidHighPart = int32_t(number("luid", luid->substr(separator + 1), INT32_MIN, INT32_MAX));
        entry.luidGiven = true;
    }
    if (const auto vram = keys.take("vram"))
        a.dedicatedVideoMemory = uint64_t(number("vram", *vram, 0, int64_t(1) << 40)) << 20;
    a.description = wideText(keys.require("desc"));
    keys.finish();
    builder.adapters.push_back(std::move(entry));
}

std::vector<uint8_t> edidFromHex(const std::string& hex)
{
    // Example: 256 hex digits give 128 bytes, the smallest accepted; an odd count fails before any
    // pair is read.
    if (hex.size() % 2 != 0 || hex.size() / 2 < EdidBlockSize || hex.size() / 2 > maximumEdidSize)
        fail("edid= needs 128 to 32768 bytes as pairs of hexadecimal digits");
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < hex.size(); i += 2)
        bytes.push_back(uint8_t(hexField("edid", hex.substr(i, 2), 2)));
    return bytes;
}

std::vector<uint8_t> edidFromFile(const std::filesystem::path& folder, const std::string& path)
{
    const std::filesystem::path file = folder / std::filesystem::u8path(path);
    std::error_code error;
    // Opening a FIFO or a device would wait for a writer, or read without end.
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    // A missing file leaves exists false and falls through to file_size and the open, which report
    // it as unreadable.
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        fail("edid-file " + inQuotes(path) + " is not a regular file");
    // file_size overwrites the error from status, and that error is checked only after the stream
    // is opened.
    const uintmax_t size = std::filesystem::file_size(file, error);
    std::ifstream stream(file, std::ios::binary);
    if (error || !stream)
        fail("cannot read edid-file " + inQuotes(path));
    if (size < EdidBlockSize || size > maximumEdidSize)
        fail("edid-file " + inQuotes(path) + " needs 128 to 32768 bytes");
    // The size read earlier is trusted; if the file shrinks before the read, the read fails with
    // "cannot read".
    std::vector<uint8_t> bytes(size);
    if (!stream.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size)))
        fail("cannot read edid-file " + inQuotes(path));
    return bytes;
}

std::optional<EdidBlockSpec> generatedEdid(Keys& keys)
{
    const std::optional<std::string> id = keys.take("id");
    const std::optional<std::string> product = keys.take("product");
    const std::optional<std::string> name = keys.take("name");
    const std::optional<std::string> serial = keys.take("serial");
    // Without id= no EDID is generated, and product=, name= or serial= on their own are an error.
    if (!id) {
        if (product || name || serial)
            fail("product=, name= and serial= need id=");
        return std::nullopt;
    }
    if (id->size() != 3 || !std::all_of(id->begin(), id->end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
        fail("bad id=" + *id + " (three letters A to Z)");
    if (!product)
        fail("missing product=");
    EdidBlockSpec spec;
    spec.manufacturerId = *id;
    spec.productCode = uint16_t(number("product", *product, 0, 0xFFFF));
    if (serial)
        spec.serialNumber = uint32_t(number("serial", *serial, 0, UINT32_MAX));
    if (name) {
        spec.monitorName = utf8_to_latin1(*name);
        // utf8_to_latin1 yields nothing for text Latin-1 cannot hold; 13 characters is what an
        // EDID monitor-name descriptor fits.
        if (!spec.monitorName || spec.monitorName->size() > 13)
            fail("name= needs at most 13 characters of Latin-1");
    }
    return spec;
}

void readMonitor(const SimStatement& s, Builder& builder)
{
    expectWords(s, 1, 1);
    SimMonitor m;
    m.label = s.words[0];
    // The label is kept as written, for messages and for the label lookups of later statements; id
    // is its wide form.
    m.id = wideText(m.label);
    if (std::any_of(builder.monitors.begin(), builder.monitors.end(),
                    [&](const SimMonitor& other) { return other.label == m.label; }))
        fail("monitor " + inQuotes(m.label) + " defined twice");
    Keys keys(s);
    const std::string adapter = keys.require("adapter");
    m.adapter = wideText(adapter);
    if (!builder.hasAdapter(m.adapter))
        fail("unknown adapter " + inQuotes(adapter));
    const std::string connector = keys.require("connector");
    if (connector != "HDMI" && connector != "DP" && connector != "DVI" && connector != "VGA")
        fail("bad connector=" + connector + " (HDMI, DP, DVI or VGA)");
    m.connector = connectorFromName(connector);

    const std::optional<std::string> hex = keys.take("edid");
    const std::optional<std::string> file = keys.take("edid-file");
    m.generated = generatedEdid(keys);
    // Exactly one EDID source is allowed: edid= together with id= counts 2 and fails.
    if (int(bool(hex)) + int(bool(file)) + int(bool(m.generated)) != 1)
        fail("needs one EDID: edid=, edid-file= or id= with product=");
    if (hex)
        m.edid = edidFromHex(*hex);
    if (file)
        m.edid = edidFromFile(builder.folder, *file);
    keys.finish();
    builder.monitors.push_back(std::move(m));
}

void readScreen(const SimStatement& s, Builder& builder)
{
    expectWords(s, 4, 5);
    // The form is LABEL WxH@HZ at X,Y [primary]; the line takes no keys.
    Keys(s).finish();
    SimMonitor& m = builder.monitor(s.words[0]);
    if (m.screenMode)
        fail("second screen for " + inQuotes(m.label));
    // The mode is parsed before "at" and the comma are checked, so a bad mode is the error
    // reported first.
    const DisplayMode screenMode = mode(s.words[1]);
    const std::string& place = s.words[3];
    const size_t comma = place.find(',');
    if (s.words[2] != "at" || comma == std::string::npos)
        fail("screen needs WxH@HZ at X,Y");
    // Split at the first comma: "10,20,30" leaves "20,30" for y, which fails to parse.
    m.x = int32_t(number("position", place.substr(0, comma), INT32_MIN, INT32_MAX));
    m.y = int32_t(number("position", place.substr(comma + 1), INT32_MIN, INT32_MAX));
    if (s.words.size() == 5) {
        if (s.words[4] != "primary")
            fail("unexpected " + inQuotes(s.words[4]));
        // builder.primary holds the label of the one primary screen across the whole description.
        if (!builder.primary.empty())
            fail("second primary screen");
        builder.primary = m.label;
    }
    m.screenMode = screenMode;
}

// The member pointer lets one reader serve both the modes and rawmodes statements; each list may
// be given once per monitor.
void readModeList(const SimStatement& s, Builder& builder, std::optional<std::vector<DisplayMode>> SimMonitor::*list)
{
    expectWords(s, 2, SIZE_MAX);
    Keys(s).finish();
    SimMonitor& m = builder.monitor(s.words[0]);
    if (m.*list)
        fail("second " + s.keyword + " line for " + inQuotes(m.label));
    std::vector<DisplayMode> modes;
    // Every word after the label is one mode; a bad one throws from mode and ends the load.
    std::transform(s.words.begin() + 1, s.words.end(), std::back_inserter(modes), mode);
    m.*list = std::move(modes);
}

using StatementReader = std::function<void(const SimStatement&, Builder&)>;

const std::map<std::string, StatementReader>& statementReaders()
{
    // Built on first use and shared by every later lookup.
    static const std::map<std::string, StatementReader> readers = {
        {"adapter", readAdapter},
        {"monitor", readMonitor},
        {"screen", readScreen},
        {"modes", [](const SimStatement& s, Builder& b) { readModeList(s, b, &SimMonitor::modes); }},
        {"rawmodes", [](const SimStatement& s, Builder& b) { readModeList(s, b, &SimMonitor::rawModes); }},
        {"driver", readDriver},
        {"nvidia", readNvidia},
        {"custom", readCustomDisplays},
        {"mosaic", readMosaic},
        {"amd", readAmd},
        {"intel", readIntel},
        {"wmi", readWmi},
        {"fault", readFault},
    };
    return readers;
}

// Numbering runs per connector kind from 1: the second HDMI monitor gets HDMI-2.
std::wstring outputName(Connector connector, int number)
{
    const wchar_t* kind = connector == Connector::hdmi          ? L"HDMI"
                          : connector == Connector::displayPort ? L"DP"
                          : connector == Connector::dvi         ? L"DVI"
                                                                : L"VGA";
    return kind + (L"-" + std::to_wstring(number));
}

DisplayState buildState(Builder& builder)
{
    DisplayState state;
    for (size_t i = 0; i < builder.adapters.size(); ++i) {
        Adapter adapter = builder.adapters[i].adapter;
        if (!builder.adapters[i].luidGiven)
            adapter.luidLowPart = uint32_t(i + 1);
        state.adapters.push_back(adapter);
    }

    // Counts run across all adapters, so output names are unique in the whole state.
    std::map<Connector, int> perConnector;
    for (SimMonitor& m : builder.monitors) {
        OutputState output;
        output.name = outputName(m.connector, ++perConnector[m.connector]);
        output.adapter = m.adapter;
        output.connector = m.connector;
        // An explicit modes list wins, else the screen's mode alone, else no modes; raw modes
        // default to the offered list.
        output.modes = m.modes ? *m.modes : m.screenMode ? std::vector<DisplayMode>{*m.screenMode} : std::vector<DisplayMode>();
        output.rawModes = m.rawModes ? *m.rawModes : output.modes;
        if (m.generated) {
            // A generated EDID prefers the first offered mode; with no modes its spec keeps its
            // own preferred timing.
            if (!output.modes.empty())
                m.generated->preferredTiming =
                    VideoTimingFor(output.modes[0].width, output.modes[0].height, output.modes[0].refreshRate);
            const auto block = EdidBuildBlock(*m.generated);
            m.edid.assign(block.begin(), block.end());
        }
        // The monitor's record path is "simulated/<adapter>/<output>/<id>".
        output.monitor = MonitorState{m.id, monitorDescription(m.edid, output.name), m.edid,
                                      L"simulated/" + m.adapter + L"/" + output.name + L"/" + m.id};
        state.outputs.push_back(std::move(output));
    }

    // Each adapter gets one source per monitor on it, named by global index: two adapters with two
    // monitors each give CRTC-0 and CRTC-1, then CRTC-2 and CRTC-3.
    for (const Adapter& adapter : state.adapters) {
        std::vector<std::wstring> sources;
        const size_t first = state.sources.size();
        for (size_t i = 0; i < builder.monitors.size(); ++i) {
            if (builder.monitors[i].adapter != adapter.name)
                continue;
            SourceState source;
            source.name = L"CRTC-" + std::to_wstring(state.sources.size());
            source.adapter = adapter.name;
            sources.push_back(source.name);
            state.sources.push_back(source);
        }
        for (size_t i = 0; i < builder.monitors.size(); ++i) {
            const SimMonitor& m = builder.monitors[i];
            OutputState& output = state.outputs[i];
            if (m.adapter != adapter.name)
                continue;
            // Every output on the adapter may be driven by any of that adapter's sources.
            output.sources = sources;
            if (!m.screenMode)
                continue;
            // A clone of an earlier screen shares its source; any other screen takes the next free one.
            auto source = std::find_if(state.sources.begin() + first, state.sources.end(), [&](const SourceState& s) {
                return !s.lit() || (s.x == m.x && s.y == m.y && s.mode == *m.screenMode);
            });
            if (!source->lit()) {
                source->mode = *m.screenMode;
                source->x = m.x;
                source->y = m.y;
                source->width = m.screenMode->width;
                source->height = m.screenMode->height;
            }
            source->outputs.push_back(output.name);
            // The primary output is the output of the monitor whose label the screen line marked
            // primary.
            if (m.label == builder.primary)
                state.primaryOutput = output.name;
        }
    }
    return state;
}

std::string located(const std::string& origin, int line, const std::string& reason)
{
    return origin + ":" + std::to_string(line) + ": " + reason;
}

} // namespace

SimLoad parseSimDescription(std::string_view text, const std::string& origin, const std::filesystem::path& folder)
{
    SimLoad load;
    load.origin = origin;
    std::vector<SimStatement> statements;
    int failedLine = 0;
    // Unterminated quotes are found before any statement runs, so the error names the line the
    // splitter reported.
    if (!splitSimStatements(text, statements, failedLine)) {
        load.error = located(origin, failedLine, "unterminated quote");
        return load;
    }
    Builder builder;
    builder.folder = folder;
    for (const SimStatement& statement : statements) {
        try {
            const auto reader = statementReaders().find(statement.keyword);
            if (reader == statementReaders().end())
                fail("unknown statement " + inQuotes(statement.keyword));
            reader->second(statement, builder);
        } catch (const StatementError& error) {
            load.error = located(origin, statement.line, error.reason);
            return load;
        }
    }
    // Reached only when every statement was read without error.
    load.description.displays = buildState(builder);
    load.description.vendor = std::move(builder.vendor);
    load.description.faults = std::move(builder.faults);
    return load;
}

SimLoad readSimDescription(const std::filesystem::path& file)
{
    std::error_code error;
    // file_size fails for a missing file or one that is not regular, which leaves the stream
    // unopened.
    const uintmax_t size = std::filesystem::file_size(file, error);
    // Not opened unless it is a regular file (file_size fails otherwise): a
    // FIFO would wait for a writer.
    std::ifstream stream;
    if (!error && size <= maximumDescriptionSize)
        stream.open(file, std::ios::binary);
    if (!stream.is_open()) {
        SimLoad load;
        load.origin = file.string();
        load.error = file.string() + ": cannot be read";
        return load;
    }
    const std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    // The parent folder is the base against which edid-file= paths are resolved.
    return parseSimDescription(text, file.string(), file.parent_path());
}

} // namespace edid::platform
