/*
 * Helpers for the process server's tests build request frames, record the tray's signals as
 * strings, read reply frames off a loopback client and turn each reply into one readable line.
 * ServerTest sets up a 1920x1080, 60 Hz device and a manager around it. session() starts a
 * ProcessLoopThread on the fixture's port, connects, writes the given frames and then the quit
 * frame, and reads replies until the link ends. It then waits for the thread's result and expects
 * 0. read_reply_frames stops only when a read gives fewer than 8 bytes, so each session depends on
 * the server closing the link after the quit. The destructor waits for any server still serving.
 */
#include "server_fixture.h"

#include "messages/canvas_messages.h"
#include "messages/config_messages.h"
#include "messages/datahandle_update_messages.h"
#include "messages/process_messages.h"
#include "messages/time_messages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

bytes frame(uint32_t id, const wire& fields)
{
    // The length given to wire::frame counts the 8-byte header as well, so a 3-byte payload gives
    // a length of 11.
    return fields.frame(id, uint32_t(8 + fields.payload.size()));
}

bytes quit_frame()
{
    // The payload is a single byte, 0, so the quit frame is 9 bytes long.
    return frame(message_process_action_v1::message_id, wire().u8(0));
}

SignalRecorder::SignalRecorder(TrayIcon& tray)
{
    // Direct connections run each lambda on the emitting thread, which can be the process loop
    // thread, so record() must take the mutex.
    const auto direct = Qt::DirectConnection;
    QObject::connect(&tray, &TrayIcon::showPreviewWindowThreadSafe, &context_, [this] { record("show"); }, direct);
    QObject::connect(&tray, &TrayIcon::closePreviewWindowThreadSafe, &context_, [this] { record("close"); }, direct);
    QObject::connect(
        &tray, &TrayIcon::setPreviewWindowSettingsThreadSafe, &context_,
        [this](int flags, float zoom) {
            // The float prints in the stream's default format, so flags 3 with zoom 1.5 records as
            // "settings 3 1.5".
            std::ostringstream text;
            text << "settings " << flags << " " << zoom;
            record(text.str());
        },
        direct);
    QObject::connect(
        &tray, &TrayIcon::setPreviewWindowGeometryThreadSafe, &context_,
        [this](QRect r) {
            std::ostringstream text;
            // A rectangle at 1920,0 sized 1920x1080 records as "geometry 1920,0 1920x1080".
            text << "geometry " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
            record(text.str());
        },
        direct);
    QObject::connect(
        &tray, &TrayIcon::setPreviewWindowPropertiesButtonVisibleThreadSafe, &context_,
        [this](bool visible) { record("properties " + std::to_string(visible)); }, direct);
    QObject::connect(
        &tray, &TrayIcon::setPreviewWindowZernikeButtonVisibleThreadSafe, &context_,
        [this](bool visible) { record("zernike " + std::to_string(visible)); }, direct);
    QObject::connect(
        &tray, &TrayIcon::setPreviewWindowWavefrontCompensationButtonVisibleThreadSafe, &context_,
        [this](bool visible) { record("wavefront " + std::to_string(visible)); }, direct);
    QObject::connect(&tray, &TrayIcon::deviceLost, &context_, [this] { record("lost"); }, direct);
    QObject::connect(&tray, &TrayIcon::deviceRecovered, &context_, [this] { record("recovered"); }, direct);
}

std::vector<std::string> SignalRecorder::emitted() const
{
    // A copy is returned under the lock, so a test can read it while the loop thread may still be
    // recording.
    std::lock_guard<std::mutex> lock(mutex_);
    return emitted_;
}

void SignalRecorder::record(std::string signal)
{
    std::lock_guard<std::mutex> lock(mutex_);
    emitted_.push_back(std::move(signal));
}

std::vector<bytes> read_reply_frames(const loopback_client& client)
{
    std::vector<bytes> frames;
    for (;;) {
        // The header holds the id in bytes 0 to 3 and the total length, header included,
        // little-endian in bytes 4 to 7. A short header read is how the end of the link shows.
        bytes whole = client.read(8);
        if (whole.size() < 8)
            return frames;
        const uint32_t length = uint32_t(whole[4]) | uint32_t(whole[5]) << 8 | uint32_t(whole[6]) << 16 |
                                uint32_t(whole[7]) << 24;
        // A length below 8 is read as a header-only frame instead of letting length - 8 wrap
        // around. A length of 20 reads 12 payload bytes, which are appended so each entry holds
        // the whole frame.
        const bytes payload = client.read(length >= 8 ? length - 8 : 0);
        whole.insert(whole.end(), payload.begin(), payload.end());
        frames.push_back(std::move(whole));
    }
}

namespace {

// Reads the reply's payload into `message`; the fields are read even when a
// rule fails (an answer without handle breaks message 120's).
template <typename Message>
Message decoded(const bytes& reply)
{
    Message message;
    // The copy lets the buffer be built over a mutable array rather than over the caller's const
    // bytes.
    bytes copy = reply;
    message.deserialize(message.id, quorvel::network::buffer::for_frame(copy.data(), copy.size()));
    return message;
}

} // namespace

std::string describe(const bytes& reply)
{
    // The id is read the same little-endian way as the header in read_reply_frames. The reply must
    // therefore hold at least 4 bytes.
    const uint32_t id = uint32_t(reply[0]) | uint32_t(reply[1]) << 8 | uint32_t(reply[2]) << 16 |
                        uint32_t(reply[3]) << 24;
    std::ostringstream text;
    text << id;
    // Ids without a case below print only their number.
    switch (id) {
    case message_slm_info_v1::message_id: {
        const auto info = decoded<message_slm_info_v1>(reply);
        // pixel_size streams in the default float format, so 8e-6 prints as 8e-06.
        text << " " << info.width << "x" << info.height << " " << info.refresh_rate << "Hz " << info.pixel_size;
        break;
    }
    case message_datahandle_update_data_v1::message_id: {
        const auto state = decoded<message_datahandle_update_data_v1>(reply);
        // state and error_code go through int so they print as numbers, whatever their declared
        // type.
        text << " id " << state.handle_id << " state " << int(state.state) << " error " << int(state.error_code);
        break;
    }
    case message_canvas_data_v1::message_id: {
        const auto canvases = decoded<message_canvas_data_v1>(reply);
        text << " failed " << canvases.failed << " [";
        for (size_t i = 0; i < canvases.canvases.size(); ++i) {
            const QUORVEL::Canvas& c = canvases.canvases[i];
            // Canvases are separated by single spaces with none before the first, so two of them
            // print as "[1:0,0,10,10 2:10,0,5,5]".
            text << (i ? " " : "") << int(c.id) << ":" << c.x << "," << c.y << "," << c.width << "," << c.height;
        }
        text << "]";
        break;
    }
    default:
        break;
    }
    return text.str();
}

std::vector<std::string> read_replies(const loopback_client& client)
{
    std::vector<std::string> replies;
    for (const bytes& reply : read_reply_frames(client))
        replies.push_back(describe(reply));
    return replies;
}

// Base classes are constructed before members, so the tray of the fixture's bases already exists
// when emissions connects to it.
ServerTest::ServerTest() : emissions(*tray)
{
    // These are the values that describe() later prints for the device's info reply.
    device.x = 1920;
    device.width = 1920;
    device.height = 1080;
    device.pixelsX = 1920;
    device.pixelsY = 1080;
    device.refreshRate = 60.0f;
    device.pixelSize = 8e-6f;
    // A test that wants no device calls useDevice(false) again before its session.
    useDevice(true);
}

ServerTest::~ServerTest()
{
    // A test that started serving but never asked for the result still has its thread waited for
    // here.
    if (serving)
        servingResult();
}

void ServerTest::useDevice(bool withDevice)
{
    // The old manager is destroyed before the new one is built, so two managers never hold the
    // renderer and tray at the same time.
    manager.reset();
    manager = withDevice ? std::make_unique<SLMManagerProcess>(&renderer, DeviceDetectionHandle{}, &device, *tray)
                         : std::make_unique<SLMManagerProcess>(&renderer, *tray);
}

void ServerTest::startServing()
{
    serving = std::make_unique<ProcessLoopThread>(*manager, port, *tray);
    serving->start(quorvel::threadex::normal, "process-loop");
}

int32_t ServerTest::servingResult()
{
    // result stays -1 while the loop runs; any other value is the loop's end.
    const auto ended = [this] { return serving->result != -1; };
    // If the loop does not end, the test fails and the tray's quit hook is called. If even that
    // does not end it, the program exits at once with 1 rather than hang or destroy a running
    // thread.
    if (!eventually(ended)) {
        ADD_FAILURE() << "serving did not end";
        tray->quitHook()();
        if (!eventually(ended))
            std::_Exit(1);
    }
    const int32_t result = serving->result;
    // Resetting marks that nothing is serving, so the destructor does not wait a second time.
    serving.reset();
    return result;
}

std::vector<std::string> ServerTest::session(const std::vector<bytes>& frames)
{
    startServing();
    const auto client = connect_when_listening(port);
    EXPECT_TRUE(client->connected());
    for (const bytes& f : frames)
        EXPECT_TRUE(client->write(f));
    // The quit frame is always written last; it is what makes the server end the link so
    // read_replies can return.
    EXPECT_TRUE(client->write(quit_frame()));
    const std::vector<std::string> replies = read_replies(*client);
    // The replies are read before the result is waited for, and a client's quit is expected to end
    // the loop with 0.
    EXPECT_EQ(servingResult(), 0);
    return replies;
}
