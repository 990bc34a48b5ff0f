// The vendor-driver and fault statements of a simulated display description.

#include "sim_parsing.h"

#include <algorithm>
#include <iterator>

namespace edid::platform {
namespace {

// Ties each vendor word of the driver statement to its enum value and to the name used in "is not
// on an ... adapter".
struct VendorName {
    const char* word;
    GpuVendor vendor;
    const char* adapterKind; // in "is not on an ... adapter"
};

const VendorName vendorNames[] = {
    {"nvidia", GpuVendor::nvidia, "NVIDIA"},
    {"amd", GpuVendor::amd, "AMD"},
    {"intel", GpuVendor::intel, "Intel"},
};

// vendorNames has a row for each of the three GpuVendor values, so find_if always finds one.
const VendorName& vendorNamed(GpuVendor vendor)
{
    return *std::find_if(std::begin(vendorNames), std::end(vendorNames),
                         [&](const VendorName& v) { return v.vendor == vendor; });
}

struct FaultKind {
    const char* call;
    bool perMonitor;
    bool counting;
};

// The first seven calls take a monitor word and the rest apply to every monitor; intel-count alone
// is counting and requires count=.
const FaultKind faultKinds[] = {
    {"registry", true, false},      {"path", true, false},           {"parent", true, false},
    {"driver", true, false},        {"edid", true, false},           {"unlisted", true, false},
    {"current-mode", true, false},  {"paths", false, false},         {"set-mode", false, false},
    {"apply-paths", false, false},  {"nvidia-initialize", false, false}, {"nvidia-color", false, false},
    {"nvidia-try", false, false},   {"nvidia-save", false, false},   {"adl-create", false, false},
    {"intel-create", false, false}, {"intel-count", false, true},    {"com", false, false},
    {"wmi", false, false},
};

// A statement that may appear once per monitor.
void once(Builder& builder, const SimStatement& s, const SimMonitor& monitor)
{
    // The entry includes the keyword, so "nvidia M" and "custom M" each count once for the same
    // monitor, while a second "nvidia M" fails.
    const std::string entry = s.keyword + ' ' + monitor.label;
    if (std::find(builder.seen.begin(), builder.seen.end(), entry) != builder.seen.end())
        fail("second " + s.keyword + " line for " + inQuotes(monitor.label));
    builder.seen.push_back(entry);
}

// The monitor named by the statement's first word, on an adapter with the vendor's driver.
SimMonitor& monitorWithDriver(Builder& builder, const SimStatement& s, GpuVendor vendor)
{
    SimMonitor& monitor = builder.monitor(s.words[0]);
    // The driver must be on the monitor's own adapter: an nvidia line for a monitor on an
    // AMD-driven adapter fails even when another adapter has an NVIDIA driver.
    const bool driven = std::any_of(builder.vendor.drivers.begin(), builder.vendor.drivers.end(),
                                    [&](const SimDriver& d) { return d.adapter == monitor.adapter && d.vendor == vendor; });
    if (!driven)
        fail("monitor " + inQuotes(monitor.label) + " is not on an " + vendorNamed(vendor).adapterKind + " adapter");
    return monitor;
}

template <typename Entry>
Entry& entryFor(std::vector<Entry>& entries, const SimMonitor& monitor)
{
    // Entries are matched by the monitor's id, so the nvidia, custom and mosaic lines of one
    // monitor fill one SimNvidiaDisplay, which the first of them creates with its defaults.
    for (Entry& entry : entries) {
        if (entry.monitor == monitor.id)
            return entry;
    }
    entries.push_back(Entry{});
    entries.back().monitor = monitor.id;
    return entries.back();
}

// The vendor's entry for the statement's monitor, which the statement may name once.
template <typename Entry>
Entry& vendorEntry(Builder& builder, const SimStatement& s, GpuVendor vendor, std::vector<Entry>& entries)
{
    const SimMonitor& monitor = monitorWithDriver(builder, s, vendor);
    once(builder, s, monitor);
    return entryFor(entries, monitor);
}

bool limitedRange(const std::string& value)
{
    // Only these two exact words pass, so "Limited" or an empty value fails.
    if (value != "full" && value != "limited")
        fail("bad range=" + value + " (full or limited)");
    return value == "limited";
}

// A connector name mapped the vendor's way, or the vendor's own number.
template <typename Number, typename Map>
Number connectorType(const std::string& value, Map map)
{
    // Names match exactly and in upper case: connector=HDMI goes through connectorFromName and the
    // vendor's map, while connector=12 is taken as the vendor's own number in 0..INT32_MAX.
    for (const char* name : {"VGA", "DVI", "HDMI", "DP"}) {
        if (value == name)
            return Number(map(connectorFromName(name)));
    }
    return Number(number("connector", value, 0, INT32_MAX));
}

// Words after the monitor that are flags of the statement.
void takeFlags(const SimStatement& s, std::initializer_list<std::pair<const char*, bool*>> flags)
{
    // Word 0 is the monitor, so flags start at index 1; a repeated flag is set again, and any
    // other word fails.
    for (size_t i = 1; i < s.words.size(); ++i) {
        const auto flag = std::find_if(flags.begin(), flags.end(), [&](const auto& f) { return s.words[i] == f.first; });
        if (flag == flags.end())
            fail("unexpected " + inQuotes(s.words[i]));
        *flag->second = true;
    }
}

NvViewport viewport(const std::string& text)
{
    int64_t values[4];
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        // The first three values end at a comma and the fourth runs to the end. "0,0,1920,1080"
        // gives four numbers, but "0,0,1920" finds no third comma and "0,0,1,1,1" has a comma in
        // the last part, so both fail.
        const size_t comma = i < 3 ? text.find(',', start) : text.size();
        if (comma == std::string::npos || (i == 3 && text.find(',', start) != std::string::npos))
            fail("bad viewport " + inQuotes(text) + " (LEFT,TOP,RIGHT,BOTTOM)");
        values[i] = number("viewport", text.substr(start, comma - start), INT32_MIN, INT32_MAX);
        start = comma + 1;
    }
    return NvViewport{int32_t(values[0]), int32_t(values[1]), int32_t(values[2]), int32_t(values[3])};
}

} // namespace

void readDriver(const SimStatement& s, Builder& builder)
{
    // The third word is accepted only as quadro on an nvidia driver.
    expectWords(s, 2, 3);
    SimDriver driver;
    driver.adapter = wideText(s.words[0]);
    if (!builder.hasAdapter(driver.adapter))
        fail("unknown adapter " + inQuotes(s.words[0]));
    if (std::any_of(builder.vendor.drivers.begin(), builder.vendor.drivers.end(),
                    [&](const SimDriver& d) { return d.adapter == driver.adapter; }))
        fail("second driver for " + inQuotes(s.words[0]));
    const auto vendor = std::find_if(std::begin(vendorNames), std::end(vendorNames),
                                     [&](const VendorName& v) { return s.words[1] == v.word; });
    if (vendor == std::end(vendorNames))
        fail("bad vendor " + inQuotes(s.words[1]) + " (nvidia, amd or intel)");
    driver.vendor = vendor->vendor;
    if (s.words.size() == 3) {
        if (s.words[2] != "quadro" || driver.vendor != GpuVendor::nvidia)
            fail("unexpected " + inQuotes(s.words[2]));
        driver.quadro = true;
    }
    Keys keys(s);
    const std::optional<std::string> library = keys.take("library");
    const std::optional<std::string> missing = keys.take("missing");
    // library= and missing= set the one machine-wide ADL module, so a later amd line replaces the
    // library and appends more missing names.
    if ((library || missing) && driver.vendor != GpuVendor::amd)
        fail("library= and missing= are for amd");
    if (library) {
        if (*library != "atiadlxx" && *library != "atiadlxy")
            fail("bad library=" + *library + " (atiadlxx or atiadlxy)");
        builder.vendor.adl.library = *library + ".dll";
    }
    if (missing) {
        size_t start = 0;
        // `<=` runs the loop once more after the last comma: "a,,b" gives "a", "", "b", "a," gives
        // "a" and "", and an empty value gives one empty name.
        while (start <= missing->size()) {
            const size_t comma = std::min(missing->find(',', start), missing->size());
            builder.vendor.adl.missingEntryPoints.push_back(missing->substr(start, comma - start));
            start = comma + 1;
        }
    }
    keys.finish();
    // The driver is recorded only once all its checks pass, and vendor lines for monitors on this
    // adapter find it only if this line comes before them.
    builder.vendor.drivers.push_back(std::move(driver));
}

void readNvidia(const SimStatement& s, Builder& builder)
{
    expectWords(s, 1, 1);
    SimNvidiaDisplay& display = vendorEntry(builder, s, GpuVendor::nvidia, builder.vendor.nvidia);
    Keys keys(s);
    if (const auto id = keys.take("display"))
        display.displayId = uint32_t(number("display", *id, 1, UINT32_MAX));
    if (const auto range = keys.take("range"))
        display.limitedRange = limitedRange(*range);
    if (const auto connector = keys.take("connector"))
        display.connectorType = connectorType<uint32_t>(*connector, nvConnectorTypeOf);
    keys.finish();
}

void readCustomDisplays(const SimStatement& s, Builder& builder)
{
    expectWords(s, 2, SIZE_MAX);
    Keys(s).finish();
    SimNvidiaDisplay& display = vendorEntry(builder, s, GpuVendor::nvidia, builder.vendor.nvidia);
    // Each word after the monitor goes through mode, so a single bad mode fails the whole line.
    std::transform(s.words.begin() + 1, s.words.end(), std::back_inserter(display.customDisplays), mode);
}

void readMosaic(const SimStatement& s, Builder& builder)
{
    expectWords(s, 2, 1 + nvMaximumViewports);
    Keys(s).finish();
    SimNvidiaDisplay& display = vendorEntry(builder, s, GpuVendor::nvidia, builder.vendor.nvidia);
    std::transform(s.words.begin() + 1, s.words.end(), std::back_inserter(display.mosaic), viewport);
}

void readAmd(const SimStatement& s, Builder& builder)
{
    expectWords(s, 1, 3);
    SimAmdDisplay& display = vendorEntry(builder, s, GpuVendor::amd, builder.vendor.amd);
    bool unmapped = false;
    bool disconnected = false;
    // The flags are inverted below because an entry starts out mapped and connected.
    takeFlags(s, {{"unmapped", &unmapped}, {"disconnected", &disconnected}});
    display.mapped = !unmapped;
    display.connected = !disconnected;
    Keys keys(s);
    if (const auto range = keys.take("range"))
        display.limitedRange = limitedRange(*range);
    if (const auto connector = keys.take("connector"))
        display.connectorType = connectorType<int32_t>(*connector, adlConnectorTypeOf);
    keys.finish();
}

void readIntel(const SimStatement& s, Builder& builder)
{
    expectWords(s, 1, 1);
    SimIntelDisplay& display = vendorEntry(builder, s, GpuVendor::intel, builder.vendor.intel);
    Keys keys(s);
    if (const auto id = keys.take("display"))
        display.displayId = uint32_t(number("display", *id, 1, UINT32_MAX));
    if (const auto color = keys.take("color"))
        display.colorSetting = uint32_t(number("color", *color, 0, UINT32_MAX));
    // The delay is capped at 3600000 ms.
    if (const auto delay = keys.take("delay"))
        display.delayMs = uint32_t(number("delay", *delay, 0, 3600000));
    keys.finish();
}

void readWmi(const SimStatement& s, Builder& builder)
{
    expectWords(s, 1, 1);
    // A wmi line needs no driver on the monitor's adapter, unlike the vendor lines.
    const SimMonitor& monitor = builder.monitor(s.words[0]);
    once(builder, s, monitor);
    SimWmiConnection& connection = entryFor(builder.vendor.wmi, monitor);
    Keys keys(s);
    const std::string technology = keys.require("technology");
    // "none" leaves the entry with no technology reported; anything else must be a number.
    if (technology == "none")
        connection.technology.reset();
    else
        connection.technology = uint32_t(number("technology", technology, 0, UINT32_MAX));
    keys.finish();
}

void readFault(const SimStatement& s, Builder& builder)
{
    expectWords(s, 1, 2);
    const auto kind = std::find_if(std::begin(faultKinds), std::end(faultKinds),
                                   [&](const FaultKind& k) { return s.words[0] == k.call; });
    if (kind == std::end(faultKinds))
        fail("unknown fault " + inQuotes(s.words[0]));
    SimFault fault;
    fault.call = kind->call;
    // A per-monitor kind needs exactly two words and any other kind exactly one, so "fault edid"
    // fails for lack of a monitor and "fault paths M" for the extra word.
    if (kind->perMonitor != (s.words.size() == 2))
        fail(kind->perMonitor ? "fault " + fault.call + " needs a monitor" : "unexpected " + inQuotes(s.words[1]));
    if (kind->perMonitor)
        fault.monitor = builder.monitor(s.words[1]).id;
    Keys keys(s);
    // Without times= the fault never runs out; with it, it holds from 1 up to INT32_MAX uses.
    if (const auto times = keys.take("times"))
        fault.times = number("times", *times, 1, INT32_MAX);
    const std::optional<std::string> count = keys.take("count");
    if (kind->counting != bool(count))
        fail(kind->counting ? "missing count=" : "count= is for intel-count");
    if (count)
        fault.count = number("count", *count, 0, INT32_MAX);
    keys.finish();
    // Faults stay in file order, and SimFaults takes the first match, so an earlier fault is used
    // up before a later one for the same call applies.
    builder.faults.push_back(std::move(fault));
}

} // namespace edid::platform
