// The process after its options: the device that the command line picks on a
// simulated machine, the renderer brought up on it or refused, serving on the
// process loop thread under the main loop, the shut-down's order, and the
// detected devices released whichever way start-up ends.

// Before any Qt header, whose emit macro would break log_entry::emit.
#include "process/support/log.h"

#include "device_startup.h"
#include "edid_device_library/device_detection.h"
#include "exit_codes.h"
#include "externals/edid_device_library/sim_machine.h"
#include "process_loop_thread.h"
#include "slm_manager_process.h"
#include "SLMRendererBGFX/slm_file_handler.h"
#include "src/ui/tray/tray_fakes.h"
#include "support/captured_log.h"
#include "support/loopback_client.h"
#include "support/qt_test_application.h"
#include "support/recording_renderer.h"
#include "support/sdk_client.h"

#include <QImage>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <string>
#include <thread>
#include <functional>
#include <vector>

namespace {

using namespace std::chrono_literals;

const char* const machine = R"(
adapter gpu0 pci=10DE:2504 luid=0xC6A1:2 vram=12288 desc="NVIDIA GeForce RTX 3060"
adapter gpu1 pci=10DE:2204 luid=7 vram=24576 desc="NVIDIA GeForce RTX 3090"
monitor desk adapter=gpu0 connector=DP   id=DEL product=0x4123 name="DELL U2720Q" serial=7
monitor slm  adapter=gpu0 connector=HDMI id=QVR product=0x8132 name="QV TARVO-2.1" serial=123
screen  desk 1920x1080@60 at 0,0 primary
screen  slm  1920x1080@60 at 1920,0
)";

// Keeps the adapter that initialisation was given.
class AdapterRecordingRenderer : public RecordingRenderer {
public:
    int32_t initializeRenderer(int32_t kind, const RendererAdapterInfo& adapter) override
    {
        adapterText = adapter.description ? adapter.description : L"";
        adapterLow = adapter.luidLowPart;
        adapterHigh = adapter.luidHighPart;
        return RecordingRenderer::initializeRenderer(kind, adapter);
    }

    std::wstring adapterText;
    uint32_t adapterLow = 0;
    uint32_t adapterHigh = 0;
};

// A client on its own thread: it connects once the server listens, runs
// `talk` and leaves.
class ClientThread {
public:
    ClientThread(uint16_t port, std::function<void(sdk_client&)> talk)
        : thread_([port, talk] {
              const auto client = sdk_client::connect(port);
              if (!client) {
                  ADD_FAILURE() << "no server on port " << port;
                  return;
              }
              talk(*client);
          })
    {
    }
    ~ClientThread() { thread_.join(); }

private:
    std::thread thread_;
};

class DeviceStartup : public SimMachine, public TrayFixture {
protected:
    void SetUp() override
    {
        SimMachine::SetUp();
        install(machine);
        options.port = unused_loopback_port();
        options.device_query = L"name:tarvo";
        options.no_gui = true;
        // A server that does not end fails the test instead of blocking it.
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [this] {
            ADD_FAILURE() << "serving did not end";
            tray->quitHook()();
        });
        watchdog.start(20s);
    }

    bool choose() { return choose_device(options, selection, *tray); }

    // Where the lines occur in the log, in the order given; npos for a missing one.
    std::vector<size_t> positions(const std::vector<std::string>& lines) const
    {
        const std::string text = log.text();
        std::vector<size_t> found;
        for (const std::string& line : lines)
            found.push_back(text.find(line));
        return found;
    }

    captured_log log{"device_startup_test"};
    process_options options;
    DeviceSelectionResult selection{};
    AdapterRecordingRenderer renderer;
    QTimer watchdog;
};

TEST_F(DeviceStartup, TheQueriedDeviceGoesToTheTrayWithTheAdapterTheSelectorNames)
{
    options.adapter_selector = L"name:3090";
    ASSERT_TRUE(choose());
    // "System Info" reports on that device and its detection.
    tray->showDeviceInfo();
    EXPECT_EQ(windows->systemInfoDevice, selection.device);
    EXPECT_EQ(windows->systemInfoDevices, selection.detection.devices);
    EXPECT_NE(tray->systemTrayIcon()->toolTip().indexOf("Device: QUORVEL TARVO-2.1 SLM"), -1)
        << tray->systemTrayIcon()->toolTip().toStdString();
    EXPECT_EQ(std::wstring(selection.adapterDescription), L"NVIDIA GeForce RTX 3090");
    EXPECT_EQ(log.count("Set up device QUORVEL TARVO-2.1 SLM (123) ..."), 1u);
    DeviceDetectionRelease(&selection.detection, 1);
}

TEST_F(DeviceStartup, AQueryThatPicksNothingWithoutTheDialogLeavesTheTrayAlone)
{
    options.device_query = L"name:nothing";
    const QString toolTip = tray->systemTrayIcon()->toolTip();
    EXPECT_FALSE(choose());
    // No device: "System Info" opens nothing.
    tray->showDeviceInfo();
    EXPECT_FALSE(windows->systemInfo);
    EXPECT_EQ(tray->systemTrayIcon()->toolTip(), toolTip);
    EXPECT_EQ(selection.detection.devices, nullptr);
}

TEST_F(DeviceStartup, ARendererThatCannotStartEndsWithItsCodeAndReleasesTheDevices)
{
    const struct {
        int32_t answer;
        int exitCode;
        std::string box;
    } cases[] = {
        {SLMRenderer3D::KindNotSupported, exit_graphics_api_not_supported, "not supported."},
        {SLMRenderer3D::NoWindow, exit_graphics_api_no_window, "failed to create a window."},
        {SLMRenderer3D::NoContext, exit_graphics_api_no_context, "failed to create a context."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exitCode);
        selection = {};
        renderer.reset();
        ASSERT_TRUE(choose());
        renderer.initializeResult = c.answer;
        EXPECT_EQ(serve_with_device(selection, renderer, options, *tray), c.exitCode);
        EXPECT_EQ(renderer.calls(), std::vector<std::string>{"initializeRenderer 0"});
        EXPECT_EQ(log.count(c.box), 1u);
        EXPECT_EQ(selection.detection.devices, nullptr);
        // No renderer: the preview is not made.
        tray->showPreviewWindow();
        EXPECT_EQ(windows->previewCreations, 0);
    }
}

TEST_F(DeviceStartup, ServesOnTheDeviceThenShutsDownInOrder)
{
    // "-gapi" wins unless it is 0; the selection's kind stands in for a dialog's choice.
    const struct {
        int32_t option;
        int32_t selected;
        std::string initialized;
    } cases[] = {{0, SLMRenderer3D::Vulkan, "initializeRenderer 4"}, {SLMRenderer3D::OpenGL, SLMRenderer3D::Vulkan,
                                                                      "initializeRenderer 2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.initialized);
        ASSERT_TRUE(log.restart());
        selection = {};
        renderer.reset();
        ASSERT_TRUE(choose());
        selection.graphicsApi = c.selected;
        options.graphics_api = c.option;
        std::string info;
        int exitCode = -1;
        {
            ClientThread client(options.port, [&info](sdk_client& sdk) {
                info = describe(sdk.configure());
                EXPECT_TRUE(sdk.quit());
                EXPECT_TRUE(sdk.sees_end());
            });
            exitCode = serve_with_device(selection, renderer, options, *tray);
        }
        EXPECT_EQ(exitCode, exit_served);
        EXPECT_EQ(info, "1920x1080 60Hz 8e-06");
        EXPECT_EQ(renderer.adapterText, L"NVIDIA GeForce RTX 3060");
        EXPECT_EQ(renderer.adapterLow, 0xC6A1u);
        EXPECT_EQ(renderer.adapterHigh, 2u);
        const std::vector<std::string> calls = renderer.calls();
        ASSERT_GE(calls.size(), 3u);
        EXPECT_EQ(calls.front(), c.initialized);
        EXPECT_EQ(calls[1], "open 1920,0 1920x1080 render 1920x1080 visible 1");
        EXPECT_EQ(calls.back(), "close");
        // The preview is made on the renderer that served.
        tray->showPreviewWindow();
        EXPECT_EQ(windows->previewRenderer, &renderer);
        tray->destroyPreviewWindow();
        EXPECT_EQ(selection.detection.devices, nullptr);
        const std::vector<size_t> at = positions({"Quitting process, waiting for message loop.",
                                                  "Close preview window.", "Close SLM.", "Release devices."});
        EXPECT_TRUE(std::is_sorted(at.begin(), at.end()) && at.back() != std::string::npos);
    }
    // The renderer reads image files through Qt.
    const std::string png = (folder / "pattern.png").string();
    QImage pattern(4, 2, QImage::Format_Grayscale8);
    pattern.fill(7);
    ASSERT_TRUE(pattern.save(QString::fromStdString(png)));
    const std::wstring wide(png.begin(), png.end());
    EXPECT_EQ(renderer.loadFile(wide.c_str(), [](const wchar_t*, SLMImageData*, void*) {}, nullptr),
              SLMFileHandler::Done);
}

TEST_F(DeviceStartup, TheMainLoopWaitsForAServerThatBeginsLateAndPassesItsSignals)
{
    SLMManagerProcess manager(&renderer, *tray);
    ProcessLoopThread serving(manager, options.port, *tray);
    // The thread begins only once the loop has run a while.
    QTimer::singleShot(300ms, [&serving] { serving.start(quorvel::threadex::normal, "process-loop"); });
    std::atomic<bool> delivered{false};
    QObject::connect(tray.get(), &TrayIcon::showPreviewWindowThreadSafe, tray.get(), [&delivered] { delivered = true; });
    ClientThread client(options.port, [&delivered](sdk_client& sdk) {
        EXPECT_TRUE(sdk.show_preview(true));
        EXPECT_TRUE(eventually([&] { return delivered.load(); }));
        EXPECT_TRUE(sdk.quit());
    });
    run_main_loop(serving, *tray);
    EXPECT_TRUE(serving.finished());
    EXPECT_EQ(serving.result, exit_served);
    EXPECT_TRUE(delivered);
}

TEST_F(DeviceStartup, WithoutADeviceTheReducedServerEndsWith40AndTheDialogsDevicesAreReleased)
{
    // A dialog closed without a choice leaves its device list behind.
    ASSERT_EQ(DeviceDetectionStart(&selection.detection, 0, 0), 1);
    std::string info;
    int exitCode = -1;
    {
        ClientThread client(options.port, [this, &info](sdk_client& sdk) {
            info = describe(sdk.configure());
            if (!sdk.sees_end()) {
                ADD_FAILURE() << "serving did not end";
                tray->quitHook()();
            }
        });
        exitCode = serve_no_device(selection, renderer, options.port, *tray);
    }
    EXPECT_EQ(exitCode, exit_no_device);
    EXPECT_EQ(info, "0x0 0Hz 0");
    EXPECT_EQ(selection.detection.devices, nullptr);
    // Never initialised, never opened; the manager closes as it goes.
    EXPECT_EQ(renderer.calls(), std::vector<std::string>{"close"});
}

} // namespace
