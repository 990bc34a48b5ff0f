// The real display process on the simulated SLM against careless and hostile
// clients: loads pipelined faster than the render thread uploads, a load
// larger than the upload bound, image files that declare more pixels than any
// texture takes, a file name with a NUL inside, issue times at the top of the
// 64 bits, the console's signals and SIGTERM, and a machine description whose
// EDID file is a FIFO.

#include "end_to_end_fixture.h"
#include "messages/load_messages.h"
#include "SLMRendererBGFX/data/slm_data.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <limits>

namespace {

uint32_t crc32(const uint8_t* bytes, size_t count)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void store_u16_be(QByteArray& bytes, int at, uint32_t value)
{
    bytes[at] = char(value >> 8);
    bytes[at + 1] = char(value);
}

void store_u32_be(QByteArray& bytes, int at, uint32_t value)
{
    store_u16_be(bytes, at, value >> 16);
    store_u16_be(bytes, at + 2, value & 0xFFFFu);
}

QByteArray encoded(const char* format)
{
    QImage image(16, 16, QImage::Format_RGB888);
    image.fill(Qt::gray);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A small PNG whose header declares width x height: its IHDR chunk follows
// the 8-byte signature, with its CRC over type and fields.
QByteArray png_declaring(uint32_t width, uint32_t height)
{
    QByteArray bytes = encoded("PNG");
    store_u32_be(bytes, 16, width);
    store_u32_be(bytes, 20, height);
    store_u32_be(bytes, 29, crc32(reinterpret_cast<const uint8_t*>(bytes.constData()) + 12, 17));
    return bytes;
}

// A small baseline JPEG whose frame header (0xFFC0) declares width x height.
QByteArray jpeg_declaring(uint16_t width, uint16_t height)
{
    QByteArray bytes = encoded("JPEG");
    const int frame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    EXPECT_GT(frame, 0);
    store_u16_be(bytes, frame + 5, height);
    store_u16_be(bytes, frame + 7, width);
    return bytes;
}

QByteArray svg_declaring(int width, int height)
{
    const std::string w = std::to_string(width), h = std::to_string(height);
    return QByteArray::fromStdString("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
                                     "\"><rect width=\"" + w + "\" height=\"" + h + "\" fill=\"gray\"/></svg>");
}

void write_file(const fs::path& path, const QByteArray& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
}

using HostileClients = EndToEnd;

TEST_F(HostileClients, ImageBombsAreRefusedBeforeDecodingAndANulEndsNoName)
{
    pixolune_process& run = startOnSlm();
    auto sdk = configuredClient();
    ASSERT_TRUE(sdk);
    const size_t peak_before = status_bytes(run.pid(), "VmHWM:");

    const struct {
        const char* name;
        QByteArray bytes;
        const char* declared;
    } bombs[] = {
        {"bomb.png", png_declaring(40000, 40000), "40000x40000"},
        {"bomb.jpg", jpeg_declaring(60000, 50000), "60000x50000"},
        {"bomb.svg", svg_declaring(50000, 50000), "50000x50000"},
    };
    uint32_t id = 0;
    for (const auto& bomb : bombs) {
        SCOPED_TRACE(bomb.name);
        write_file(folder / bomb.name, bomb.bytes);
        ASSERT_TRUE(sdk->load_from_file(++id, (folder / bomb.name).string(), SLMData::ShowAfterLoading));
        EXPECT_EQ(describe(sdk->receive<sdk_client::handle_state>()),
                  "id " + std::to_string(id) + " state 13 error 22");
        EXPECT_TRUE(run.logged(std::string(" declares ") + bomb.declared + " pixels; not decoded.", patience));
    }

    // Cut at the NUL, the name would be that of another file, which exists.
    write_file(folder / "small.png", encoded("PNG"));
    const std::string small = (folder / "small.png").string();
    ASSERT_TRUE(sdk->load_from_file(++id, small + std::string(1, '\0') + ".jpg", SLMData::ShowAfterLoading));
    EXPECT_EQ(describe(sdk->receive<sdk_client::handle_state>()), "id " + std::to_string(id) + " state 13 error 3");
    ASSERT_TRUE(sdk->load_from_file(++id, small, SLMData::ShowAfterLoading));
    EXPECT_EQ(describe_shown(sdk->receive<sdk_client::handle_state>()), "id " + std::to_string(id) + " shown error 0");

    if (residentSizeMeasuresTheProcess) {
        EXPECT_LT(status_bytes(run.pid(), "VmHWM:") - peak_before, 100 * mib);
    }
    ASSERT_TRUE(sdk->quit());
    EXPECT_EQ(exitCode(), 0);
}

// Pipelined 1080p loads, each released at once, many times what the upload
// bound (lowered to 32 MiB) takes: the serving thread waits for room instead
// of the memory growing, a released handle is not uploaded, and what the
// releases free goes back to the system. The bound limits the sum, not one
// load: a load larger than the whole bound is served once nothing else is
// queued.
TEST_F(HostileClients, PipelinedLoadsAndReleasesStayWithinTheUploadBound)
{
    environment = {"PIXOLUNE_UPLOAD_BOUND_MIB=32"};
    pixolune_process& run = startOnSlm();
    auto sdk = configuredClient();
    ASSERT_TRUE(sdk);
    constexpr int width = 1920, height = 1080, pitch = width * 4;
    // One frame, sent again under each handle id (the payload's first field).
    std::vector<uint8_t> load = sdk_client::load_from_memory_frame(
        1, SLMData::RGBA32, width, height, pitch, std::vector<uint8_t>(size_t(pitch) * height, 100));
    ASSERT_FALSE(load.empty());
    // 8 MiB each: 1.25 GiB in all.
    constexpr uint32_t pairs = 160;
    for (uint32_t id = 1; id <= pairs; ++id) {
        for (int byte = 0; byte < 4; ++byte)
            load[8 + byte] = uint8_t(id >> (8 * byte));
        ASSERT_TRUE(sdk->send_frame(load));
        ASSERT_TRUE(sdk->release(id));
    }
    // Answered once the render thread has taken every command before it; the
    // frame of the second show comes after the released handles were deleted.
    const uint32_t last = pairs + 1;
    const std::string shown = "id " + std::to_string(last) + " shown error 0";
    ASSERT_TRUE(sdk->load_from_memory(last, SLMData::Grayscale8, 64, 64, 64, pattern(64, 64),
                                      SLMData::ShowAfterLoading));
    EXPECT_EQ(describe_shown(sdk->receive<sdk_client::handle_state>()), shown);
    EXPECT_EQ(describe_shown(sdk->show(last)), shown);
    if (residentSizeMeasuresTheProcess) {
        EXPECT_LT(status_bytes(run.pid(), "VmHWM:"), 1024 * mib);
        EXPECT_LT(status_bytes(run.pid(), "VmRSS:"), 300 * mib);
    }

    // 3072 x 3072 RGBA: 36 MiB, shown centred over the whole SLM.
    constexpr int side = 3072;
    constexpr uint8_t level = 100;
    ASSERT_TRUE(sdk->load_from_memory(last + 1, SLMData::RGBA32, side, side, side * 4,
                                      std::vector<uint8_t>(size_t(side) * side * 4, level), SLMData::ShowAfterLoading));
    EXPECT_EQ(describe_shown(sdk->receive<sdk_client::handle_state>()),
              "id " + std::to_string(last + 1) + " shown error 0");
    const std::vector<uint8_t> screen = slmScreen();
    ASSERT_FALSE(screen.empty());
    EXPECT_EQ(std::count_if(screen.begin(), screen.end(), [](uint8_t v) { return v != level; }), 0);
    ASSERT_TRUE(sdk->quit());
    EXPECT_EQ(exitCode(), 0);
}

// Issue times are unsigned: 2^63 and more are negative as signed values.
TEST_F(HostileClients, IssueTimesAtTheTopOfTheirBitsAreAnsweredNormally)
{
    startOnSlm();
    auto sdk = configuredClient();
    ASSERT_TRUE(sdk);
    const uint64_t times[] = {uint64_t(1) << 63, std::numeric_limits<uint64_t>::max(), 0};
    uint32_t id = 0;
    for (const uint64_t time : times) {
        SCOPED_TRACE(time);
        message_load_data_v1 load;
        load.handle_id = ++id;
        load.issue_time = time;
        load.format = SLMData::Grayscale8;
        load.width = load.height = load.pitch = 64;
        load.pixels.assign(64 * 64, 100);
        load.phase_wrap = 1.0f;
        load.flags = SLMData::ShowAfterLoading;
        ASSERT_TRUE(sdk->send(load));
        EXPECT_EQ(describe_shown(sdk->receive<sdk_client::handle_state>()),
                  "id " + std::to_string(id) + " shown error 0");
    }
    // Quits with the handles still loaded: the shut-down releases them.
    ASSERT_TRUE(sdk->quit());
    EXPECT_EQ(exitCode(), 0);
}

// A client's Ctrl+C or a closed terminal must not close the display under
// it; SIGTERM ends the process in order, with the code that road gives.
TEST_F(HostileClients, SigintAndSighupLeaveItServingSigtermEndsItInOrder)
{
    {
        pixolune_process& run = startOnSlm();
        auto sdk = configuredClient();
        ASSERT_TRUE(sdk);
        ASSERT_TRUE(sdk->load_from_memory(1, SLMData::Grayscale8, 64, 64, 64, pattern(64, 64)));
        run.signal(SIGINT);
        run.signal(SIGHUP);
        EXPECT_TRUE(sdk->ping());
        EXPECT_TRUE(run.running());
        run.signal(SIGTERM);
        EXPECT_TRUE(sdk->sees_end());
        EXPECT_EQ(exitCode(), 0);
        std::vector<std::string> lines{"Start the server...", "SIGTERM"};
        lines.insert(lines.end(), std::begin(orderedShutDown), std::end(orderedShutDown));
        EXPECT_TRUE(inOrder(run.log(), lines)) << run.log();
    }
    const struct {
        const char* name;
        const char* query;
        const char* serving;
        int exit_code;
    } without_client[] = {
        {"no client accepted", simulated_slm::query, "Start the server...", 1},
        {"no device", "name:nothing", "Processing remaining messages ...", 40},
    };
    for (const auto& c : without_client) {
        SCOPED_TRACE(c.name);
        pixolune_process& run = start({"-nogui", "-port", std::to_string(port), "-slm", c.query}, true);
        ASSERT_TRUE(run.logged(c.serving, patience));
        run.signal(SIGINT);
        run.signal(SIGHUP);
        run.signal(SIGTERM);
        EXPECT_EQ(exitCode(), c.exit_code);
    }
}

// A SIGTERM while the process ends after its client's quit changes nothing:
// the seam pauses the shut-down where serving has ended, inside the tray's
// tear-down and inside Qt's after it, and the exit code stays the one of how
// the process ended (0 after the quit, 40 without a device).
TEST_F(HostileClients, SigtermDuringTheShutDownKeepsTheExitCode)
{
    environment = {"PIXOLUNE_SHUT_DOWN_PAUSE_MS=1000"};
    for (const bool device : {true, false}) {
        for (const std::string point : {"serving ended", "tray", "Qt"}) {
            SCOPED_TRACE(point + (device ? "" : ", no device"));
            pixolune_process& run =
                device ? startOnSlm() : start({"-nogui", "-port", std::to_string(port), "-slm", "name:nothing"}, true);
            auto sdk = configuredClient();
            ASSERT_TRUE(sdk);
            // Without a device serving ends with the configuration.
            if (device) {
                ASSERT_TRUE(sdk->quit());
            }
            ASSERT_TRUE(run.logged("Shut-down paused: " + point + ".", patience));
            run.signal(SIGTERM);
            EXPECT_EQ(exitCode(), device ? 0 : 40);
        }
    }
}

TEST_F(HostileClients, AnEdidFileThatIsAFifoLeavesTheMachineWithoutMonitors)
{
    ASSERT_EQ(::mkfifo((folder / "edid.fifo").c_str(), 0600), 0);
    const std::string machine = std::string(simulated_slm::description) +
                                "monitor slm2 adapter=gpu0 connector=DP edid-file=edid.fifo\n";
    start({"-nogui", "-port", std::to_string(port), "-slm", simulated_slm::query}, false, machine);
    auto sdk = connect(port);
    ASSERT_TRUE(sdk);
    EXPECT_EQ(describe(sdk->configure()), "0x0 0Hz 0");
    EXPECT_EQ(exitCode(), 40);
}

} // namespace
