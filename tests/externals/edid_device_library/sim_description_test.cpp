/*
 * Tests the parser of simulated display descriptions. parse and readSimDescription turn a
 * line-oriented text of adapters, monitors, screens, modes, vendor driver lines and faults into a
 * SimLoad. That load holds either a description or one error naming the file and line. A
 * SimulatedDisplaySystem built from a failed load reports that error and offers no adapters or
 * monitors. The SimFolder fixture supplies a folder for files that descriptions refer to.
 */
#include "edid.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace edid::platform;

namespace {

// Holds a minimal adapter; this prefix and the monitor line below let cases fail on a later line.
const std::string gpu = "adapter gpu pci=10DE:2504 desc=\"GPU\"\n";
const std::string desk = "monitor m adapter=gpu connector=DP id=DEL product=1\n";

// Returns count bytes as uppercase hex text, starting at first and counting up by one. The uint8_t
// cast wraps past 255, so hexBytes(2, 255) gives "FF00".
std::string hexBytes(size_t count, uint8_t first = 0)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t byte = uint8_t(first + i);
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

using SimDescriptionErrors = SimFolder;

TEST_F(SimDescriptionErrors, NameTheLineAndLeaveNoMonitors)
{
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"frobnicate x", "sim.txt:1: unknown statement \"frobnicate\""},
        {"# comment\n\nadapter", "sim.txt:3: adapter needs 1 word(s)"},
        {"adapter a desc=x", "sim.txt:1: missing pci="},
        {"adapter a pci=10DE desc=x", "sim.txt:1: bad pci=10DE (VVVV:DDDD)"},
        {"adapter a pci=10DE:25041 desc=x", "sim.txt:1: bad pci=25041"},
        {"adapter a pci=10DE:2504 desc=x foo=1", "sim.txt:1: unknown key \"foo\""},
        {"adapter a pci=10DE:2504 desc=x pci=1:2", "sim.txt:1: key \"pci\" given twice"},
        {"adapter a pci=10DE:2504 luid=0x1:x desc=x", "sim.txt:1: bad luid=x"},
        {"adapter a pci=10DE:2504 desc=x big", "sim.txt:1: unexpected \"big\""},
        {gpu + "adapter gpu pci=1:2 desc=y", "sim.txt:2: adapter \"gpu\" defined twice"},
        {gpu + "monitor m adapter=none connector=DP id=QVR product=1", "sim.txt:2: unknown adapter \"none\""},
        {gpu + "monitor m adapter=gpu connector=USB id=QVR product=1", "sim.txt:2: bad connector=USB (HDMI, DP, DVI or VGA)"},
        {gpu + "monitor m adapter=gpu connector=DP", "sim.txt:2: needs one EDID: edid=, edid-file= or id= with product="},
        {gpu + "monitor m adapter=gpu connector=DP id=QVR product=1 edid=" + hexBytes(128),
         "sim.txt:2: needs one EDID: edid=, edid-file= or id= with product="},
        {gpu + "monitor m adapter=gpu connector=DP edid=00FF", "sim.txt:2: edid= needs 128 to 32768 bytes as pairs of hexadecimal digits"},
        {gpu + "monitor m adapter=gpu connector=DP edid=" + std::string(256, 'z'), "sim.txt:2: bad edid=zz"},
        {gpu + "monitor m adapter=gpu connector=DP edid-file=missing.bin", "sim.txt:2: cannot read edid-file \"missing.bin\""},
        {gpu + "monitor m adapter=gpu connector=DP id=qvr product=1", "sim.txt:2: bad id=qvr (three letters A to Z)"},
        {gpu + "monitor m adapter=gpu connector=DP id=QVR", "sim.txt:2: missing product="},
        {gpu + "monitor m adapter=gpu connector=DP id=QVR product=70000", "sim.txt:2: bad product=70000"},
        {gpu + "monitor m adapter=gpu connector=DP id=QVR product=1 serial=-1", "sim.txt:2: bad serial=-1"},
        {gpu + "monitor m adapter=gpu connector=DP id=QVR product=1 name=\"FOURTEEN CHARS\"",
         "sim.txt:2: name= needs at most 13 characters of Latin-1"},
        {gpu + "monitor m adapter=gpu connector=DP id=QVR product=1 name=\"\xE2\x82\xAC\"",
         "sim.txt:2: name= needs at most 13 characters of Latin-1"},
        {gpu + "monitor m adapter=gpu connector=DP product=1", "sim.txt:2: product=, name= and serial= need id="},
        {gpu + desk + desk, "sim.txt:3: monitor \"m\" defined twice"},
        {gpu + desk + "screen x 1920x1080@60 at 0,0", "sim.txt:3: unknown monitor \"x\""},
        {gpu + desk + "screen m 1920x1080 at 0,0", "sim.txt:3: bad mode \"1920x1080\" (WxH@HZ)"},
        {gpu + desk + "screen m 1920x1080@0 at 0,0", "sim.txt:3: bad mode \"1920x1080@0\" (WxH@HZ)"},
        {gpu + desk + "screen m 1920x1080@60 0,0", "sim.txt:3: screen needs 4 word(s)"},
        {gpu + desk + "screen m 1920x1080@60 on 0,0", "sim.txt:3: screen needs WxH@HZ at X,Y"},
        {gpu + desk + "screen m 1920x1080@60 at 0;0", "sim.txt:3: screen needs WxH@HZ at X,Y"},
        {gpu + desk + "screen m 1920x1080@60 at 0,0 main", "sim.txt:3: unexpected \"main\""},
        {gpu + desk + "screen m 1920x1080@60 at 0,0\nscreen m 1920x1080@60 at 0,0", "sim.txt:4: second screen for \"m\""},
        {gpu + desk + "monitor n adapter=gpu connector=DP id=DEL product=2\nscreen m 1920x1080@60 at 0,0 primary\n"
                      "screen n 1920x1080@60 at 1920,0 primary",
         "sim.txt:5: second primary screen"},
        {gpu + desk + "modes m", "sim.txt:3: modes needs 2 word(s)"},
        {gpu + desk + "modes m 1920x1080@60\nmodes m 1280x720@60", "sim.txt:4: second modes line for \"m\""},
        {gpu + desk + "rawmodes m 1920x1080@60 bad", "sim.txt:3: bad mode \"bad\" (WxH@HZ)"},
        {gpu + "monitor m adapter=gpu connector=DP id=QVR product=1 name=\"unterminated", "sim.txt:2: unterminated quote"},
        {"driver", "sim.txt:1: driver needs 2 word(s)"},
        {gpu + "driver x nvidia", "sim.txt:2: unknown adapter \"x\""},
        {gpu + "driver gpu matrox", "sim.txt:2: bad vendor \"matrox\" (nvidia, amd or intel)"},
        {gpu + "driver gpu nvidia\ndriver gpu amd", "sim.txt:3: second driver for \"gpu\""},
        {gpu + "driver gpu amd quadro", "sim.txt:2: unexpected \"quadro\""},
        {gpu + "driver gpu nvidia library=atiadlxx", "sim.txt:2: library= and missing= are for amd"},
        {gpu + "driver gpu amd library=atiadl", "sim.txt:2: bad library=atiadl (atiadlxx or atiadlxy)"},
        {gpu + desk + "nvidia m", "sim.txt:3: monitor \"m\" is not on an NVIDIA adapter"},
        {gpu + desk + "driver gpu intel\namd m", "sim.txt:4: monitor \"m\" is not on an AMD adapter"},
        {gpu + desk + "driver gpu nvidia\nnvidia m range=half", "sim.txt:4: bad range=half (full or limited)"},
        {gpu + desk + "driver gpu nvidia\nnvidia m connector=USB", "sim.txt:4: bad connector=USB"},
        {gpu + desk + "driver gpu nvidia\nnvidia m\nnvidia m", "sim.txt:5: second nvidia line for \"m\""},
        {gpu + desk + "driver gpu nvidia\nmosaic m 0,0,1", "sim.txt:4: bad viewport \"0,0,1\" (LEFT,TOP,RIGHT,BOTTOM)"},
        {gpu + desk + "driver gpu nvidia\nmosaic m 0,0,1,1,1",
         "sim.txt:4: bad viewport \"0,0,1,1,1\" (LEFT,TOP,RIGHT,BOTTOM)"},
        {gpu + desk + "driver gpu nvidia\ncustom m 1x1", "sim.txt:4: bad mode \"1x1\" (WxH@HZ)"},
        {gpu + desk + "driver gpu amd\namd m mapped", "sim.txt:4: unexpected \"mapped\""},
        {gpu + desk + "driver gpu intel\nintel m delay=-1", "sim.txt:4: bad delay=-1"},
        {gpu + desk + "wmi m", "sim.txt:3: missing technology="},
        {gpu + desk + "wmi m technology=hdmi", "sim.txt:3: bad technology=hdmi"},
        {"fault", "sim.txt:1: fault needs 1 word(s)"},
        {"fault nothing", "sim.txt:1: unknown fault \"nothing\""},
        {"fault edid", "sim.txt:1: fault edid needs a monitor"},
        {gpu + desk + "fault paths m", "sim.txt:3: unexpected \"m\""},
        {gpu + desk + "fault edid x", "sim.txt:3: unknown monitor \"x\""},
        {"fault intel-count", "sim.txt:1: missing count="},
        {"fault paths count=1", "sim.txt:1: count= is for intel-count"},
        {"fault paths times=0", "sim.txt:1: bad times=0"},
    };
    // Each failure also leaves the simulated system empty, with the same error.
    for (const Case& c : cases) {
        const SimLoad load = parse(c.text);
        EXPECT_EQ(load.error, c.error) << c.text;
        SimulatedDisplaySystem system(load);
        EXPECT_EQ(system.error(), c.error);
        EXPECT_TRUE(system.monitors().empty()) << c.text;
        EXPECT_TRUE(system.adapters().empty()) << c.text;
    }
}

using SimDescriptionForms = SimFolder;

TEST_F(SimDescriptionForms, ValuesCommentsAndQuotes)
{
    // Keys may come in any order and hex digits in either case. Quoted values keep #, = and
    // spaces, an unquoted # starts a comment, and an indented comment line is skipped. The UTF-8
    // name is read as Latin-1 text.
    const SimLoad load = parse(
        "  # a description\n"
        "adapter gpu pci=10de:2504 rev=a1 subsys=87C11043 luid=5 vram=0x10 desc=\"Model #1 = best\" # comment\n"
        "adapter \"second gpu\" luid=0xFFFFFFFF:-2 pci=1002:73BF desc=\"AMD\" shared\n"
        "monitor left adapter=\"second gpu\" connector=VGA id=QVR product=33074 name=\"Pr\xC3\xBC" "fer\" "
        "serial=0xFFFFFFFF\n"
        "screen left 1280x720@59.94 at -1280,-10\n");
    ASSERT_EQ(load.error, "");
    const DisplayState& s = load.description.displays;
    ASSERT_EQ(s.adapters.size(), 2u);
    EXPECT_EQ(s.adapters[0].description, L"Model #1 = best");
    EXPECT_EQ(s.adapters[0].vendorId, 0x10DEu);
    EXPECT_EQ(s.adapters[0].revision, 0xA1u);
    EXPECT_EQ(s.adapters[0].subsystemId, 0x87C11043u);
    EXPECT_EQ(s.adapters[0].luidLowPart, 5u);
    EXPECT_EQ(s.adapters[0].luidHighPart, 0);
    // vram= is in MiB, so 0x10 gives 16 << 20 bytes.
    EXPECT_EQ(s.adapters[0].dedicatedVideoMemory, 16u << 20);
    EXPECT_FALSE(s.adapters[0].sharedMemory);
    EXPECT_EQ(s.adapters[1].name, L"second gpu");
    // luid=LOW:HIGH sets both parts, while a bare value sets only the low part.
    EXPECT_EQ(s.adapters[1].luidLowPart, 0xFFFFFFFFu);
    EXPECT_EQ(s.adapters[1].luidHighPart, -2);
    EXPECT_TRUE(s.adapters[1].sharedMemory);

    ASSERT_EQ(s.outputs.size(), 1u);
    const OutputState& left = s.outputs[0];
    // The output is named after its connector kind, with -1 for the first one.
    EXPECT_EQ(left.name, L"VGA-1");
    EXPECT_EQ(left.connector, Connector::vga);
    ASSERT_TRUE(left.monitor);
    const uint8_t* edid = left.monitor->edid.data();
    // product=33074 is the decimal form of 0x8132, and serial=0xFFFFFFFF uses the full 32 bits.
    EXPECT_EQ(EdidGetProductCode(edid), 0x8132);
    EXPECT_EQ(EdidGetSerialNumber(edid), 0xFFFFFFFFu);
    std::string name;
    EdidGetMonitorName(edid, name);
    // The name is stored in the EDID as Latin-1, byte 0xFC, and widened unchanged for the
    // description.
    EXPECT_EQ(name, "Pr\xFC" "fer");
    EXPECT_EQ(left.monitor->description, std::wstring(L"Pr") + wchar_t(0xFC) + L"fer");
    ASSERT_EQ(s.sources.size(), 1u);
    EXPECT_EQ(s.sources[0].x, -1280);
    EXPECT_EQ(s.sources[0].y, -10);
    // Fractional rates and negative positions are kept.
    EXPECT_EQ(s.sources[0].mode, (DisplayMode{1280, 720, 59.94f}));
}

TEST_F(SimDescriptionForms, VendorDriversAndFaults)
{
    const SimLoad load = parse(gpu + desk +
                               "adapter amd pci=1002:73BF desc=AMD\n"
                               "adapter igpu pci=8086:9BC8 desc=Intel\n"
                               "monitor a adapter=amd connector=HDMI id=QVR product=1\n"
                               "monitor i adapter=igpu connector=DP id=QVR product=2\n"
                               "driver gpu nvidia quadro\n"
                               "driver amd amd library=atiadlxy missing=ADL2_Display_Size_Get,ADL2_Main_Control_Refresh\n"
                               "driver igpu intel\n"
                               "nvidia m display=0x80061080 range=limited connector=DVI\n"
                               "custom m 4000x2464@60 4160x2464@58\n"
                               "mosaic m 0,0,1919,1079 1920,0,3839,1079\n"
                               "amd a range=limited connector=11 unmapped\n"
                               "intel i display=7 color=1 delay=1500\n"
                               "wmi a technology=none\n"
                               "wmi i technology=10\n"
                               "fault nvidia-save times=2\n"
                               "fault edid m\n"
                               "fault intel-count count=3\n");
    ASSERT_EQ(load.error, "");
    const SimVendorDescription& v = load.description.vendor;
    ASSERT_EQ(v.drivers.size(), 3u);
    EXPECT_EQ(v.drivers[0].adapter, L"gpu");
    EXPECT_EQ(v.drivers[0].vendor, GpuVendor::nvidia);
    EXPECT_TRUE(v.drivers[0].quadro);
    EXPECT_EQ(v.drivers[1].vendor, GpuVendor::amd);
    EXPECT_EQ(v.drivers[2].vendor, GpuVendor::intel);
    // library=atiadlxy is stored with .dll appended, and missing= becomes the list of ADL entry
    // points.
    EXPECT_EQ(v.adl.library, "atiadlxy.dll");
    EXPECT_EQ(v.adl.missingEntryPoints,
              (std::vector<std::string>{"ADL2_Display_Size_Get", "ADL2_Main_Control_Refresh"}));

    ASSERT_EQ(v.nvidia.size(), 1u);
    const SimNvidiaDisplay& n = v.nvidia[0];
    EXPECT_EQ(n.monitor, L"m");
    EXPECT_EQ(n.displayId, 0x80061080u);
    EXPECT_TRUE(n.limitedRange);
    // connector=DVI becomes the NVIDIA connector constant, whereas amd's connector=11 stays a
    // plain number.
    EXPECT_EQ(n.connectorType, uint32_t(nvConnectorDvi));
    EXPECT_EQ(n.customDisplays, (std::vector<DisplayMode>{{4000, 2464, 60}, {4160, 2464, 58}}));
    ASSERT_EQ(n.mosaic.size(), 2u);
    EXPECT_EQ(n.mosaic[1].left, 1920);
    EXPECT_EQ(n.mosaic[1].bottom, 1079);

    ASSERT_EQ(v.amd.size(), 1u);
    EXPECT_TRUE(v.amd[0].limitedRange);
    EXPECT_EQ(v.amd[0].connectorType, 11);
    // unmapped clears mapped, and connected stays true when it isn't mentioned.
    EXPECT_FALSE(v.amd[0].mapped);
    EXPECT_TRUE(v.amd[0].connected);
    ASSERT_EQ(v.intel.size(), 1u);
    EXPECT_EQ(v.intel[0].displayId, 7u);
    EXPECT_EQ(v.intel[0].colorSetting, 1u);
    EXPECT_EQ(v.intel[0].delayMs, 1500u);
    ASSERT_EQ(v.wmi.size(), 2u);
    // technology=none leaves the value empty, while a number is kept.
    EXPECT_FALSE(v.wmi[0].technology);
    EXPECT_EQ(v.wmi[1].technology, 10u);

    const std::vector<SimFault>& f = load.description.faults;
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0].call, "nvidia-save");
    // times= is optional, and a fault without it has no count.
    EXPECT_EQ(f[0].times, 2);
    EXPECT_EQ(f[1].monitor, L"m");
    EXPECT_FALSE(f[1].times);
    EXPECT_EQ(f[2].count, 3);
}

TEST_F(SimDescriptionForms, EdidBytesGivenOrFromAFile)
{
    // Fills the file with 256 bytes counting down from 255 to 0.
    std::string fileBytes;
    for (int i = 0; i < 256; ++i)
        fileBytes += char(255 - i);
    std::filesystem::create_directories(folder / "edids");
    write("edids/monitor.bin", fileBytes);
    // The 384 bytes start at 7 and wrap past 255 back to 0.
    const SimLoad load = parse(gpu + "monitor a adapter=gpu connector=HDMI edid=" + hexBytes(384, 7) +
                               "\nmonitor b adapter=gpu connector=DVI edid-file=edids/monitor.bin\n");
    ASSERT_EQ(load.error, "");
    const DisplayState& s = load.description.displays;
    ASSERT_EQ(s.outputs.size(), 2u);
    std::vector<uint8_t> given;
    for (int i = 0; i < 384; ++i)
        given.push_back(uint8_t(7 + i));
    EXPECT_EQ(s.outputs[0].monitor->edid, given);
    EXPECT_EQ(s.outputs[0].monitor->description, L"HDMI-1") << "no name descriptor: the output's name";
    EXPECT_EQ(s.outputs[1].monitor->edid, std::vector<uint8_t>(fileBytes.begin(), fileBytes.end()));

    // 127 bytes is one short of the minimum.
    write("short.bin", std::string(127, 'x'));
    EXPECT_EQ(parse(gpu + "monitor b adapter=gpu connector=DVI edid-file=short.bin").error,
              "sim.txt:2: edid-file \"short.bin\" needs 128 to 32768 bytes");
}

// Opening a FIFO would wait for a writer that never comes.
TEST_F(SimDescriptionForms, FilesThatAreNotRegularAreRefusedUnopened)
{
    // Both a FIFO and a directory fail the regular-file check. readSimDescription on the FIFO
    // reports only a plain read failure.
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(parse(gpu + "monitor b adapter=gpu connector=DVI edid-file=fifo").error,
              "sim.txt:2: edid-file \"fifo\" is not a regular file");
    EXPECT_EQ(parse(gpu + "monitor b adapter=gpu connector=DVI edid-file=.").error,
              "sim.txt:2: edid-file \".\" is not a regular file");
    EXPECT_EQ(readSimDescription(folder / "fifo").error, (folder / "fifo").string() + ": cannot be read");
}

TEST_F(SimDescriptionForms, ReadFromAFile)
{
    // write returns the file's path. readSimDescription keeps it as origin and uses it as the
    // error prefix in place of sim.txt.
    const std::filesystem::path file = write("displays.sim", gpu + desk);
    const SimLoad load = readSimDescription(file);
    EXPECT_EQ(load.error, "");
    EXPECT_EQ(load.origin, file.string());
    EXPECT_EQ(load.description.displays.outputs.size(), 1u);

    const SimLoad bad = readSimDescription(write("bad.sim", gpu + "monitor"));
    EXPECT_EQ(bad.error, (folder / "bad.sim").string() + ":2: monitor needs 1 word(s)");
    // A missing file gives the path and "cannot be read", with no line number.
    const SimLoad missing = readSimDescription(folder / "none.sim");
    EXPECT_EQ(missing.error, (folder / "none.sim").string() + ": cannot be read");
}

} // namespace
