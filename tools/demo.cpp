// The display process at work without an SLM: it runs on a simulated machine
// (a primary monitor and a TARVO-2.1 SLM to its right), picked by the command
// line as the SDK library would pick it; this program, as the client
// application, shows a blazed grating there and saves what the SLM screen
// shows as a PNG.
//
//   pixolune-demo <png file>

#include "SLMRendererBGFX/data/slm_data.h"
#include "SLMRendererBGFX/platform/desktop_capture.h"
#include "support/loopback_client.h"
#include "support/pixolune_process.h"
#include "support/program_folder.h"
#include "support/sdk_client.h"

#include <bgfx_gl/x11.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto patience = 60s;


// A phase ramp over `period` pixels along the x axis, tilted by one pixel
// every two rows; values stay below a whole wave (255).
std::vector<uint8_t> blazedGrating(int width, int height, int period)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * size_t(width) + size_t(x)] = uint8_t((x + y / 2) % period * 255 / period);
    return pixels;
}

bool savePng(const std::vector<uint8_t>& rgb, int width, int height, const fs::path& file)
{
    const QImage image(rgb.data(), width, height, width * 3, QImage::Format_RGB888);
    return image.save(QString::fromStdString(file.string()), "PNG");
}

int fail(const std::string& what, const pixolune_process& process)
{
    std::cerr << "demo: " << what << "\n--- process log ---\n" << process.log() << "--- process output ---\n"
              << process.output();
    return 1;
}

// Runs the demo with its files in `folder`.
int demo(const fs::path& folder, const fs::path& png)
{
    const uint16_t port = unused_loopback_port();
    pixolune_process::setup how;
    how.home = folder / "home";
    how.simulated_displays = simulated_slm::write(folder);
    how.arguments = {"-nogui", "-port", std::to_string(port), "-slm", simulated_slm::query};
    const fs::path executable = fromProgramFolder(PIXOLUNE_PROCESS_EXECUTABLE);
    std::cout << "Starting " << executable.string() << " -nogui -port " << port << " -slm " << simulated_slm::query << "\n";
    pixolune_process process(executable, how);
    if (!process.started())
        return fail("the process could not be started", process);

    const auto sdk = sdk_client::connect(port, patience);
    if (!sdk)
        return fail("the process does not serve its port", process);
    sdk->set_patience(patience);
    const auto slm = sdk->configure();
    if (!slm || slm->width <= 0 || slm->height <= 0)
        return fail("the process found no SLM", process);
    std::cout << "SLM: " << slm->width << " x " << slm->height << " pixels at " << slm->refresh_rate << " Hz, pixel size "
              << slm->pixel_size * 1e6 << " um\n";

    const std::vector<uint8_t> grating = blazedGrating(slm->width, slm->height, 32);
    if (!sdk->load_from_memory(1, SLMData::Grayscale8, slm->width, slm->height, slm->width, grating))
        return fail("the grating could not be sent", process);
    const auto shown = sdk->show(1);
    if (!shown || shown->state != SLMData::Visible)
        return fail("the grating did not become visible", process);
    std::cout << "Blazed grating (period 32 pixels) is visible on the SLM.\n";

    std::vector<uint8_t> screen(size_t(slm->width) * size_t(slm->height) * 3);
    if (!captureDesktop(simulated_slm::x, simulated_slm::y, slm->width, slm->height, false, screen.data()) ||
        !savePng(screen, slm->width, slm->height, png))
        return fail("the SLM screen could not be saved", process);
    std::cout << "SLM screen saved to " << png.string() << "\n";

    sdk->quit();
    const std::optional<int> code = process.wait_exit(patience);
    if (code != 0)
        return fail("the process did not end with 0", process);
    std::cout << "The process ended with exit code 0. Its log:\n" << process.log();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: pixolune-demo <png file>\n";
        return 2;
    }
    bgfx_gl::prepareX11();
    // A message box of the process must not wait for a click.
    ::setenv("PIXOLUNE_NONINTERACTIVE", "1", 1);
    const fs::path png = fs::absolute(argv[1]);
    std::string pattern = (fs::temp_directory_path() / "pixolune-demo.XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::cerr << "demo: no temporary folder\n";
        return 1;
    }
    const fs::path folder = pattern;
    const int result = demo(folder, png);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return result;
}
