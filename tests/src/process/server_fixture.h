#pragma once
// What the tests of the process's SDK server share: a tray with fake windows
// whose signals are recorded, a recording renderer behind the process's
// manager, loopback sessions with the server, and readable replies.

// Before any Qt header, whose emit macro would break log_entry::emit.
#include "process/support/log.h"

#include "externals/SLMRendererBGFX/data/data_handle_fixture.h"
#include "src/messages/wire.h"
#include "src/ui/tray/tray_fakes.h"
#include "support/loopback_client.h"
#include "support/recording_renderer.h"

#include "process_loop_thread.h"
#include "slm_manager_process.h"

#include <QObject>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A frame of `id` whose payload `fields` wrote.
bytes frame(uint32_t id, const wire& fields = {});
// Process action 0: the client quits.
bytes quit_frame();

// The tray's signals as they are emitted, on the emitting thread.
class SignalRecorder {
public:
    explicit SignalRecorder(TrayIcon& tray);
    std::vector<std::string> emitted() const;

private:
    void record(std::string signal);

    // Ends the connections with the recorder.
    QObject context_;
    mutable std::mutex mutex_;
    std::vector<std::string> emitted_;
};

// The frames the client reads until the server ends the link.
std::vector<bytes> read_reply_frames(const loopback_client& client);
// One line per reply: "60 1920x1080 60Hz 8e-06", "120 id 5 state 255 error 12",
// "140", "160", "170 failed 1 [1:0,0,10,10]".
std::string describe(const bytes& reply);
std::vector<std::string> read_replies(const loopback_client& client);

class ServerTest : public DataHandleTest, public TrayFixture {
public:
    ServerTest();
    ~ServerTest() override;

    // The manager on the device (or without one) for the next session.
    void useDevice(bool withDevice);

    // Serves on a process loop thread, sends the frames and then the
    // client's quit, and reads the replies until the link ends.
    std::vector<std::string> session(const std::vector<bytes>& frames);

    // Serving on a process loop thread: started, and waited for until it has
    // ended; a server that does not end within 10 s gets the tray's quit and
    // fails the test. The result is the thread's.
    void startServing();
    int32_t servingResult();

    RecordingRenderer renderer;
    DeviceInfo device{};
    std::unique_ptr<SLMManagerProcess> manager;
    SignalRecorder emissions;
    uint16_t port = unused_loopback_port();
    std::unique_ptr<ProcessLoopThread> serving;
};
