// The SLM screen of a process taken through a long run of client steps that
// ends with a layout replacing every canvas by two that hold no handle and
// reach past the SLM window's edges (fixtures/layout_replaced_steps.txt),
// against that of a fresh process given only the state the run left
// (fixtures/layout_replaced_state.txt): equal, and black wherever no canvas
// lies. The overlays left for the SLM window's pass are drawn over both
// canvases, as in the fresh process, so each screen is read only once its
// process has drawn everything it was sent: a fresh process builds the
// programs of those overlays first, and shows black meanwhile.
//
// The run is replayed on the simulated SLM and on one below 320x240, which
// has no offscreen image: its canvases draw straight into the window, where
// a new layout must not leave the old picture beside its canvases.

#include "end_to_end_fixture.h"
#include "support/screen_picture.h"
#include "support/ui_shot.h"

#include <fstream>
#include <sstream>

namespace {

constexpr uint32_t pingId = 150, pingReplyId = 140;

uint32_t word(const std::vector<uint8_t>& frame, size_t at)
{
    return uint32_t(frame[at]) | uint32_t(frame[at + 1]) << 8 | uint32_t(frame[at + 2]) << 16 |
           uint32_t(frame[at + 3]) << 24;
}

// The frames of each step, in the order sent.
using Steps = std::vector<std::vector<std::vector<uint8_t>>>;

// The frames of each step of a fixture: one line per step, its number and
// kind, then each frame in hex; lines starting with '#' are comments.
Steps stepsOf(const std::string& name)
{
    Steps steps;
    std::ifstream in(fromProgramFolder(PROCESS_FIXTURES) / name);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string number, kind, hex;
        words >> number >> kind;
        std::vector<std::vector<uint8_t>>& frames = steps.emplace_back();
        while (words >> hex) {
            std::vector<uint8_t>& frame = frames.emplace_back();
            for (size_t i = 0; i + 1 < hex.size(); i += 2)
                frame.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
        }
    }
    return steps;
}

// Each step's frames back to back, then its replies up to the answer to its
// last ping; false when one is not answered.
bool replay(sdk_client& sdk, const Steps& steps)
{
    for (const auto& frames : steps) {
        int pings = 0;
        for (const std::vector<uint8_t>& frame : frames) {
            pings += word(frame, 0) == pingId;
            if (!sdk.send_frame(frame))
                return false;
        }
        while (pings > 0) {
            const std::optional<std::vector<uint8_t>> reply = sdk.receive_frame();
            if (!reply)
                return false;
            pings -= word(*reply, 0) == pingReplyId;
        }
    }
    return true;
}

// The simulated SLM, and one too small for an offscreen image, whose
// canvases draw straight into the window.
struct Slm {
    const char* name;
    int width, height;
};
constexpr Slm fullSlm{"the simulated SLM", simulated_slm::width, simulated_slm::height};
constexpr Slm smallSlm{"a 300x200 SLM", 300, 200};

// The simulated machine with its SLM screen at that size.
std::string machineWith(const Slm& slm)
{
    std::string machine = simulated_slm::description;
    const std::string slmScreen = "screen  slm  1920x1080@60";
    machine.replace(machine.find(slmScreen), slmScreen.size(),
                    "screen  slm  " + std::to_string(slm.width) + "x" + std::to_string(slm.height) + "@60");
    return machine;
}

class LayoutReplaced : public EndToEnd {
protected:
    void startOn(const Slm& slm)
    {
        start({"-nogui", "-port", std::to_string(port), "-slm", simulated_slm::query}, false, machineWith(slm));
    }

    // What the SLM screen shows, as RGB bytes row by row.
    static std::vector<uint8_t> screenOf(const Slm& slm)
    {
        std::vector<uint8_t> rgb(size_t(slm.width) * size_t(slm.height) * 3);
        EXPECT_TRUE(captureDesktop(simulated_slm::x, simulated_slm::y, slm.width, slm.height, false, rgb.data()));
        return rgb;
    }

    // The SLM screen once the process has drawn all it was sent.
    std::vector<uint8_t> drawnScreen(sdk_client& sdk, const Slm& slm)
    {
        drawAll(sdk);
        return screenOf(slm);
    }
};

TEST_F(LayoutReplaced, TheScreenIsWhatAFreshProcessGivenTheStateShows)
{
    const Steps steps = stepsOf("layout_replaced_steps.txt");
    constexpr size_t layoutStep = 36;
    ASSERT_GT(steps.size(), layoutStep);
    const Steps before(steps.begin(), steps.begin() + layoutStep);
    const Steps fromLayout(steps.begin() + layoutStep, steps.end());
    for (const Slm& slm : {fullSlm, smallSlm}) {
        startOn(slm);
        auto fresh = configuredClient();
        ASSERT_TRUE(fresh);
        ASSERT_TRUE(replay(*fresh, stepsOf("layout_replaced_state.txt")));
        const std::vector<uint8_t> expected = drawnScreen(*fresh, slm);
        ASSERT_TRUE(fresh->quit());
        EXPECT_EQ(exitCode(), 0);

        // Straight through, the layout may come before the last steps have
        // drawn anything; drawn first, their picture lies where the layout
        // puts no canvas.
        for (const bool drawnBeforeLayout : {false, true}) {
            SCOPED_TRACE(std::string(slm.name) + (drawnBeforeLayout ? ", drawn before the layout" : ""));
            startOn(slm);
            auto sdk = configuredClient();
            ASSERT_TRUE(sdk);
            ASSERT_TRUE(replay(*sdk, before));
            if (drawnBeforeLayout)
                drawAll(*sdk);
            ASSERT_TRUE(replay(*sdk, fromLayout));
            const std::vector<uint8_t> screen = drawnScreen(*sdk, slm);
            EXPECT_EQ(differingPixels(screen, expected), 0u) << "pixels differ from a fresh process's";
            // Canvas 3 lies over rows 270 to 749 from column 50, canvas 17
            // over the rows from 900 on from column 700.
            size_t litBesideCanvases = 0;
            for (int y = 0; y < slm.height; ++y)
                for (int x = 0; x < slm.width; ++x) {
                    const uint8_t* rgb = &screen[(size_t(y) * size_t(slm.width) + size_t(x)) * 3];
                    const bool covered = (y >= 270 && y < 750 && x >= 50) || (y >= 900 && x >= 700);
                    litBesideCanvases += !covered && (rgb[0] || rgb[1] || rgb[2]);
                }
            EXPECT_EQ(litBesideCanvases, 0u);
            ASSERT_TRUE(sdk->quit());
            EXPECT_EQ(exitCode(), 0);
        }
    }
}

size_t litPixels(const std::vector<uint8_t>& rgb)
{
    size_t lit = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        lit += rgb[i] || rgb[i + 1] || rgb[i + 2];
    return lit;
}

TEST_F(LayoutReplaced, OnASmallSlmWhatNoCanvasCoversIsBlackAsInAFreshProcess)
{
    // Two canvases without a handle, with a gap around and between them; the
    // Zernike change asks for a frame of the new layout.
    const std::vector<QUORVEL::Canvas> layout{{5, 10, 10, 100, 80}, {6, 150, 60, 200, 200}};
    const auto applyLayout = [&](sdk_client& sdk) {
        ASSERT_TRUE(sdk.set_canvases(layout));
        ASSERT_TRUE(sdk.set_zernike_values(5, {50.0f, 0.5f}));
    };

    startOn(smallSlm);
    auto fresh = configuredClient();
    ASSERT_TRUE(fresh);
    applyLayout(*fresh);
    const std::vector<uint8_t> expected = drawnScreen(*fresh, smallSlm);
    ASSERT_TRUE(fresh->quit());
    EXPECT_EQ(exitCode(), 0);

    startOn(smallSlm);
    auto sdk = configuredClient();
    ASSERT_TRUE(sdk);
    const size_t area = size_t(smallSlm.width) * size_t(smallSlm.height);
    ASSERT_TRUE(sdk->load_from_memory(1, SLMData::Grayscale8, smallSlm.width, smallSlm.height, smallSlm.width,
                                      std::vector<uint8_t>(area, 200)));
    ASSERT_EQ(describe_shown(sdk->show(1)), "id 1 shown error 0");
    ASSERT_EQ(litPixels(screenOf(smallSlm)), area);
    applyLayout(*sdk);
    const std::vector<uint8_t> screen = drawnScreen(*sdk, smallSlm);
    saveUiShot(screenPicture(simulated_slm::x, simulated_slm::y, smallSlm.width, smallSlm.height),
               QStringLiteral("slm-small-layout-replaced"));
    EXPECT_EQ(litPixels(screen), 0u);
    EXPECT_EQ(differingPixels(screen, expected), 0u) << "pixels differ from a fresh process's";
    ASSERT_TRUE(sdk->quit());
    EXPECT_EQ(exitCode(), 0);
}

} // namespace
