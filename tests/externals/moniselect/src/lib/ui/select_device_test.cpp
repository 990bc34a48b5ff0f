// The command line's way to a device: a query picks it in one detection pass
// of the simulated machine, an adapter selector picks its graphics adapter,
// and the dialog runs only where the query picks nothing and it is allowed.

#include "device_selection.h"
#include "edid_device_library/device_detection.h"
#include "externals/edid_device_library/sim_machine.h"
#include "externals/edid_device_library/test_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

// Every adapter has video memory of its own, as the adapter list keeps only those.
const char* const machine = R"(
adapter gpu0 pci=10DE:2504 luid=0xC6A1:2 vram=12288 desc="NVIDIA GeForce RTX 3060"
adapter gpu1 pci=10DE:2204 luid=7 vram=24576 desc="NVIDIA GeForce RTX 3090"
adapter igpu pci=8086:9BC8 vram=128 desc="Intel(R) UHD Graphics 630"
adapter wide pci=10DE:2230 luid=0xFFFFFFFF:3 vram=49152 desc="NVIDIA RTX A6000"
adapter half pci=10DE:2684 luid=0x80000000 vram=24576 desc="NVIDIA GeForce RTX 4090"
monitor desk adapter=gpu0 connector=DP   id=DEL product=0x4123 name="DELL U2720Q" serial=7
monitor slm  adapter=gpu0 connector=HDMI id=QVR product=0x8132 name="QV TARVO-2.1" serial=123
monitor solv adapter=igpu connector=DP   id=QVR product=0x9518 name="QV SOLV-2" serial=937420001
screen  desk 1920x1080@60 at 0,0 primary
screen  slm  1920x1080@60 at 1920,0
screen  solv 3840x2160@60 at 3840,0
)";

// Descriptions exactly as the machine text gives them, which the selection reports back in the
// result.
const std::string rtx3060 = "NVIDIA GeForce RTX 3060";
const std::string rtx3090 = "NVIDIA GeForce RTX 3090";
const std::string intel = "Intel(R) UHD Graphics 630";
const std::string a6000 = "NVIDIA RTX A6000";
const std::string rtx4090 = "NVIDIA GeForce RTX 4090";
// The low LUID part of gpu0, decimal 50849, the form in which selectors and log lines give it.
constexpr uint32_t rtx3060Low = 0xC6A1;

// The adapter fields of a result in a comparable form; a default Adapter, with an empty
// description and 0:0, is what a zeroed result yields.
struct Adapter {
    std::string description;
    uint32_t low = 0;
    int32_t high = 0;

    bool operator==(const Adapter& other) const
    {
        return description == other.description && low == other.low && high == other.high;
    }
};

std::ostream& operator<<(std::ostream& out, const Adapter& a)
{
    // Printed as "description" low:high so a gtest failure shows which adapter came back.
    return out << '"' << a.description << "\" " << a.low << ":" << a.high;
}

Adapter adapterOf(const DeviceSelectionResult& result)
{
    // Reads up to the first zero in the fixed wide array and narrows each character one by one,
    // which keeps the plain ASCII names of the machine text as they are.
    const std::wstring wide(result.adapterDescription);
    return {std::string(wide.begin(), wide.end()), result.adapterLuidLowPart, result.adapterLuidHighPart};
}

bool isZero(const DeviceSelectionResult& result)
{
    // Compares every byte of the object's storage with zero, so any member left non-zero fails the
    // check.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&result);
    return std::all_of(bytes, bytes + sizeof result, [](unsigned char b) { return b == 0; });
}

// Each test runs on the simulated machine above with debug logging on and its log captured;
// TearDown switches logging off before the machine is torn down.
class SelectDeviceTest : public SimMachine {
protected:
    void SetUp() override
    {
        SimMachine::SetUp();
        // The machine is installed before any selection runs, so every detection pass sees these
        // five adapters and three monitors.
        install(machine);
        // The one test that checks the log without debug logging switches it off itself after
        // this.
        debug_logging = true;
    }
    void TearDown() override
    {
        debug_logging = false;
        SimMachine::TearDown();
    }

    // The log's lines of the device and adapter choice, without those of
    // the detection pass.
    std::vector<std::string> logged() const
    {
        // Line prefixes that logged() keeps; "[WRN]" and "[ERR]" keep every warning and error
        // whatever its text.
        const std::string choices[] = {"[INF] Try to select", "[INF] Device found", "[INF] GPU found",
                                       "[INF] No device found", "[INF] Starting device selection",
                                       "[INF] Create wxApp", "[WRN]", "[ERR]"};
        std::vector<std::string> lines = log.lines();
        // Erase-remove drops each line that starts with none of the prefixes; rfind with position
        // 0 only looks at the start, so it works as a starts-with test.
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [&](const std::string& line) {
                                       return std::none_of(std::begin(choices), std::end(choices),
                                                           [&](const std::string& choice) {
                                                               return line.rfind(choice, 0) == 0;
                                                           });
                                   }),
                    lines.end());
        return lines;
    }

    // Collects log lines for the whole fixture; logged() returns all lines so far, so tests note
    // the count before a call and drop that many after it.
    TestLog log{"select_device_test"};
};

// One SelectDevice call: the query and adapter selector as passed, whether the dialog may run, the
// expected return, and the chosen device's serial, adapter and log lines.
struct PresetCase {
    const char* name;
    const wchar_t* query;
    const wchar_t* selector;
    bool dialogAllowed;
    int32_t answer;
    uint32_t serial; // of the chosen device
    Adapter adapter;
    std::vector<std::string> log;
};

TEST_F(SelectDeviceTest, AQueryPicksTheDeviceAndItsAdapterWithoutADialog)
{
    // Without a display the dialog cannot start: the process goes on without a device.
    const std::vector<std::string> noDialog = {"[INF] Starting device selection dialogue.",
                                               "[INF] Create wxApp instance.",
                                               "[ERR] Unable to initialize GTK+, is DISPLAY set properly?",
                                               "[ERR] The device selection dialogue cannot be shown: wxWidgets did not start."};
    // The log of a query that matches nothing, followed by the failed dialog start.
    const auto afterQuery = [&](const std::string& query) {
        std::vector<std::string> lines = {query, "[INF] No device found matching all critera."};
        lines.insert(lines.end(), noDialog.begin(), noDialog.end());
        return lines;
    };
    // None is chosen.
    const Adapter noAdapter;
    // The logged query spells out the defaults: serial 0 and index -1 for criteria not given.
    const std::string tarvoQuery = "[INF] Try to select device...  name:tarvo  serial:0  index:-1";
    const std::string tarvoFound = "[INF] Device found: \"QUORVEL TARVO-2.1 SLM\".";
    // In the LUID case the selector overrides the device's own adapter: SOLV-2 sits on igpu, yet
    // the result holds gpu0's 50849:2. When the selector matches nothing the device keeps its own
    // adapter, and with no query or an empty one only the dialog is tried, with no device search
    // logged.
    const std::vector<PresetCase> cases = {
        {"the device's own adapter without a selector", L"name:tarvo", nullptr, false, 1, 123,
         {rtx3060, rtx3060Low, 2}, {tarvoQuery, tarvoFound}},
        {"the selector's adapter by name", L"name:tarvo", L"name:3090", false, 1, 123, {rtx3090, 7, 0},
         {tarvoQuery, tarvoFound, "[INF] Try to select GPU...  name:3090  low:0  high:0",
          "[INF] GPU found: \"" + rtx3090 + "\"."}},
        {"the selector's adapter by LUID", L"serial:937420001", L"low:50849;high:2", false, 1, 937420001,
         {rtx3060, rtx3060Low, 2},
         {"[INF] Try to select device...  name:<None>  serial:937420001  index:-1",
          "[INF] Device found: \"QUORVEL SOLV-2 SLM\".", "[INF] Try to select GPU...  name:<None>  low:50849  high:2",
          "[INF] GPU found: \"" + rtx3060 + "\"."}},
        {"the device's own adapter when the selector picks none", L"index:1", L"name:radeon", false, 1, 937420001,
         {intel, 3, 0},
         {"[INF] Try to select device...  name:<None>  serial:0  index:1", "[INF] Device found: \"QUORVEL SOLV-2 SLM\".",
          "[INF] Try to select GPU...  name:radeon  low:0  high:0",
          "[INF] No device found matching all critera."}},
        {"no match and no dialog", L"name:nothing", L"name:3090", false, 0, 0, noAdapter,
         {"[INF] Try to select device...  name:nothing  serial:0  index:-1",
          "[INF] No device found matching all critera."}},
        {"no match, so the dialog", L"name:nothing", nullptr, true, 0, 0, noAdapter,
         afterQuery("[INF] Try to select device...  name:nothing  serial:0  index:-1")},
        {"no query: the dialog, allowed or not", nullptr, L"name:3090", false, 0, 0, noAdapter, noDialog},
        {"an empty query is none", L"", nullptr, false, 0, 0, noAdapter, noDialog},
    };
    for (const PresetCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's log still holds every earlier case's lines, so only those after this count
        // belong to this call.
        const size_t before = logged().size();
        // Starts zeroed, and a failing call is expected to leave it all zero.
        DeviceSelectionResult result{};
        EXPECT_EQ(SelectDevice(L"Pixolune", L"3.1", L"5664", L"3.1.0.5664", c.query, c.dialogAllowed, c.selector,
                               result),
                  c.answer);
        std::vector<std::string> lines = logged();
        lines.erase(lines.begin(), lines.begin() + std::ptrdiff_t(before));
        EXPECT_EQ(lines, c.log);
        // A zero answer means no device, so only the untouched result is checked and the rest of
        // the case is skipped.
        if (c.answer == 0) {
            EXPECT_TRUE(isZero(result));
            continue;
        }
        // ASSERT ends the whole test, not just this case, if no device was set, so the pointer is
        // never dereferenced while null.
        ASSERT_NE(result.device, nullptr);
        EXPECT_EQ(result.device->serial, c.serial);
        EXPECT_EQ(adapterOf(result), c.adapter);
        EXPECT_EQ(result.graphicsApi, 0);
        // The caller owns the pass's list: the maker's devices only.
        EXPECT_EQ(DeviceDetectionGetDeviceCount(&result.detection), 2);
        // The chosen device is looked up again in the returned detection by its pointer and must
        // carry the same serial.
        EXPECT_EQ(DeviceDetectionFindDevice(&result.detection, result.device)->info.serial, c.serial);
        // The caller releases the detection it owns, once for each successful case.
        DeviceDetectionRelease(&result.detection, 1);
    }
}

// One SelectGpu call: the selector, the adapter it should pick (none means the result keeps its
// earlier adapter), and the expected log lines.
struct GpuCase {
    const wchar_t* selector;
    std::optional<Adapter> picked;
    std::vector<std::string> log;
};

TEST_F(SelectDeviceTest, SelectGpuPicksTheFirstAdapterMeetingEveryCriterion)
{
    const std::string notFound = "[INF] No device found matching all critera.";
    const auto tried = [](const std::string& criteria) { return "[INF] Try to select GPU...  " + criteria; };
    const auto found = [](const std::string& description) { return "[INF] GPU found: \"" + description + "\"."; };
    // The warning for a part that does not fully parse as a 32-bit number; `value` is what it was
    // read as, after clamping or taking its leading digits.
    const auto notANumber = [](const std::string& item, int64_t value) {
        return "[WRN] \"" + item + "\" is no 32-bit number (decimal, or hex after 0x); read as " +
               std::to_string(value) + ".";
    };
    // A low part of 0 with a high part of 0 stands for any adapter: the first.
    const auto readAsZero = [&](const wchar_t* selector, const std::string& low) {
        // Each such selector falls back to low 0 and high 0 after one warning, and so picks the
        // first adapter, gpu0.
        return GpuCase{selector, Adapter{rtx3060, rtx3060Low, 2},
                       {notANumber(low, 0), tried("name:<None>  low:0  high:0"), found(rtx3060)}};
    };
    // The "wide" adapter's low part 0xFFFFFFFF is logged signed as -1, and the "half" adapter's
    // 0x80000000 as -2147483648.
    const Adapter wide{a6000, 0xFFFFFFFF, 3};
    const Adapter half{rtx4090, 0x80000000, 0};
    // Names are trimmed and lowercased, and "x" has no key, so it sets no criterion. With low 0, a
    // negative high part leaves nothing to search in these cases, so nothing is found and no
    // verdict is logged. low:010 reads as decimal 10, not octal 8, and matches nothing.
    // low:4294967296 exceeds 32 bits, is held to 0xFFFFFFFF and logged as -1, so it still finds
    // the A6000.
    const std::vector<GpuCase> cases = {
        {L"name:GeForce", Adapter{rtx3060, rtx3060Low, 2}, {tried("name:geforce  low:0  high:0"), found(rtx3060)}},
        {L" name : RTX 3090 ", Adapter{rtx3090, 7, 0}, {tried("name:rtx 3090  low:0  high:0"), found(rtx3090)}},
        {L"x", Adapter{rtx3060, rtx3060Low, 2}, {tried("name:<None>  low:0  high:0"), found(rtx3060)}},
        {L"low:7", Adapter{rtx3090, 7, 0}, {tried("name:<None>  low:7  high:0"), found(rtx3090)}},
        {L"low:50849;high:2", Adapter{rtx3060, rtx3060Low, 2}, {tried("name:<None>  low:50849  high:2"), found(rtx3060)}},
        {L"name:3090;high:-1", Adapter{rtx3090, 7, 0}, {tried("name:3090  low:0  high:-1"), found(rtx3090)}},
        {L"name:intel;low:50849;high:2", std::nullopt, {tried("name:intel  low:50849  high:2"), notFound}},
        {L"low:8", std::nullopt, {tried("name:<None>  low:8  high:0"), notFound}},
        // Nothing to search for: no search and no verdict.
        {L"low:0;high:-1", std::nullopt, {tried("name:<None>  low:0  high:-1")}},
        // Decimal, or hex after an explicit 0x, as machine files show a LUID; no other base.
        {L"low:0xC6A1;high:2", Adapter{rtx3060, rtx3060Low, 2}, {tried("name:<None>  low:50849  high:2"), found(rtx3060)}},
        {L"low:0Xc6a1;high:0x2", Adapter{rtx3060, rtx3060Low, 2}, {tried("name:<None>  low:50849  high:2"), found(rtx3060)}},
        {L"low:07", Adapter{rtx3090, 7, 0}, {tried("name:<None>  low:7  high:0"), found(rtx3090)}},
        {L"low:010", std::nullopt, {tried("name:<None>  low:10  high:0"), notFound}},
        {L"low:0;high:0xFFFFFFFF", std::nullopt, {tried("name:<None>  low:0  high:-1")}},
        // The low part is a word in either sign, as the log and the dialog's
        // adapter tip show it signed; the high part is signed.
        {L"low:-1;high:3", wide, {tried("name:<None>  low:-1  high:3"), found(a6000)}},
        {L"low:4294967295;high:3", wide, {tried("name:<None>  low:-1  high:3"), found(a6000)}},
        {L"low:0xFFFFFFFF;high:3", wide, {tried("name:<None>  low:-1  high:3"), found(a6000)}},
        {L"low:-1;high:0", std::nullopt, {tried("name:<None>  low:-1  high:0"), notFound}},
        {L"low:-2147483648;high:0", half, {tried("name:<None>  low:-2147483648  high:0"), found(rtx4090)}},
        {L"low:2147483648;high:0", half, {tried("name:<None>  low:-2147483648  high:0"), found(rtx4090)}},
        // Beyond 32 bits: held to the part's range, and said in the form the log shows.
        {L"low:-2147483649;high:0", half,
         {notANumber("low:-2147483649", -2147483648), tried("name:<None>  low:-2147483648  high:0"), found(rtx4090)}},
        {L"low:-99999999999999999999;high:0", half,
         {notANumber("low:-99999999999999999999", -2147483648), tried("name:<None>  low:-2147483648  high:0"),
          found(rtx4090)}},
        {L"low:4294967296;high:3", wide,
         {notANumber("low:4294967296", -1), tried("name:<None>  low:-1  high:3"), found(a6000)}},
        {L"low:0x100000000;high:3", wide,
         {notANumber("low:0x100000000", -1), tried("name:<None>  low:-1  high:3"), found(a6000)}},
        {L"low:7;high:2147483648", std::nullopt,
         {notANumber("high:2147483648", 2147483647), tried("name:<None>  low:7  high:2147483647"), notFound}},
        {L"high:-2147483649", std::nullopt,
         {notANumber("high:-2147483649", -2147483648), tried("name:<None>  low:0  high:-2147483648")}},
        // What is no number is read as its leading digits, and said.
        readAsZero(L"low:-0x1;high:0", "low:-0x1"),
        readAsZero(L"low:-0x80000000;high:0", "low:-0x80000000"),
        readAsZero(L"low:-0x80000001;high:0", "low:-0x80000001"),
        readAsZero(L"low:-0xFFFFFFFFFFFFFFFFFFFF;high:0", "low:-0xFFFFFFFFFFFFFFFFFFFF"),
        {L"low:abc;high:-5", std::nullopt, {notANumber("low:abc", 0), tried("name:<None>  low:0  high:-5")}},
        {L"low:7abc", Adapter{rtx3090, 7, 0}, {notANumber("low:7abc", 7), tried("name:<None>  low:7  high:0"), found(rtx3090)}},
        {L"low:0x 7;high:0x0x2", Adapter{rtx3060, rtx3060Low, 2},
         {notANumber("low:0x 7", 0), notANumber("high:0x0x2", 0), tried("name:<None>  low:0  high:0"), found(rtx3060)}},
        {L"low:0x;high:0x1FFFFFFFF", Adapter{rtx3060, rtx3060Low, 2},
         {notANumber("low:0x", 0), notANumber("high:0x1FFFFFFFF", 0), tried("name:<None>  low:0  high:0"), found(rtx3060)}},
        {L"", std::nullopt, {}},
        {nullptr, std::nullopt, {}},
    };
    for (const GpuCase& c : cases) {
        // The wide selector is narrowed to chars for the trace label, and a null one is labelled
        // "null".
        SCOPED_TRACE(c.selector ? std::string(c.selector, c.selector + std::wcslen(c.selector)) : "null");
        const size_t before = logged().size();
        DeviceSelectionResult result{};
        // A marker adapter "before" 1:2 is preloaded so a failing call can be shown to leave the
        // result's adapter unchanged.
        SetSelectedAdapter(result, L"before", 1, 2);
        // SelectGpu's return says whether an adapter was picked; on true the result holds the
        // pick, otherwise the marker.
        EXPECT_EQ(SelectGpu(c.selector, result), c.picked.has_value());
        EXPECT_EQ(adapterOf(result), c.picked.value_or(Adapter{"before", 1, 2}));
        std::vector<std::string> lines = logged();
        lines.erase(lines.begin(), lines.begin() + std::ptrdiff_t(before));
        EXPECT_EQ(lines, c.log);
    }
}

TEST_F(SelectDeviceTest, TheQueryAndAdapterLinesAreWrittenWithoutDebugLogging)
{
    // Turned off after SetUp switched it on; the same four query and adapter lines must still
    // appear, so they are logged whatever the debug setting.
    debug_logging = false;
    DeviceSelectionResult result{};
    ASSERT_EQ(SelectDevice(L"Pixolune", L"3.1", L"5664", L"3.1.0.5664", L"name:tarvo", false, L"name:3090", result), 1);
    // Released at once, since only the log is checked after the call.
    DeviceDetectionRelease(&result.detection, 1);
    EXPECT_EQ(logged(), (std::vector<std::string>{"[INF] Try to select device...  name:tarvo  serial:0  index:-1",
                                                  "[INF] Device found: \"QUORVEL TARVO-2.1 SLM\".",
                                                  "[INF] Try to select GPU...  name:3090  low:0  high:0",
                                                  "[INF] GPU found: \"NVIDIA GeForce RTX 3090\"."}));
}

// A description is stored only if it fits with its terminating zero: 63 characters fit, 64 or more
// leave it empty, while both LUID parts are set in every case.
TEST(SetSelectedAdapter, ADescriptionIsKeptOnlyWithItsTerminatingZero)
{
    struct Case {
        size_t length;
        size_t kept;
    };
    for (const Case c : {Case{0, 0}, Case{63, 63}, Case{64, 0}, Case{200, 0}}) {
        SCOPED_TRACE(c.length);
        DeviceSelectionResult result{};
        // Filling the array with '?' makes a description written without its zero, or an array
        // left uncleared, show up in the comparison.
        std::fill(std::begin(result.adapterDescription), std::end(result.adapterDescription), L'?');
        // Low 0xFFFFFFFF and high -3 must come back unchanged, whatever happens to the
        // description.
        SetSelectedAdapter(result, std::wstring(c.length, L'a'), 0xFFFFFFFF, -3);
        EXPECT_EQ(std::wstring(result.adapterDescription), std::wstring(c.kept, L'a'));
        EXPECT_EQ(result.adapterLuidLowPart, 0xFFFFFFFF);
        EXPECT_EQ(result.adapterLuidHighPart, -3);
    }
}

} // namespace
