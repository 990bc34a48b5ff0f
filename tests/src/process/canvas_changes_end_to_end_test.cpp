// The real display process on the simulated SLM, its canvas 0 showing a
// pattern that message 110 updated so often that the pattern's change count
// is far above the canvas's changes. Each change of the canvas's colour
// matrices (70), its Zernike values (90) or an overlay on the canvases (200,
// 210, 220) is on the SLM once a show on a second canvas, sent right behind
// it, is answered: the SLM screen is then what a fresh process shows that is
// given only the state the change left. Each change is made several times,
// one way and back. A flood of them, sent faster than frames come, holds no
// show back.

#include "end_to_end_fixture.h"

#include "support/eventually.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

namespace {

constexpr int canvasWidth = 1600;
// The second canvas, right of the first: the shows that answer go there.
constexpr int answerX = canvasWidth, answerSize = 64;
constexpr uint32_t greyId = 1, colourId = 2, answerId = 3, dataId = 4, otherDataId = 5;
constexpr uint8_t overlayId = 1;
// How often each change is made one way and back.
constexpr int rounds = 5;

// What the client set that the SLM picture depends on.
struct State {
    uint32_t shown = greyId; // on canvas 0
    std::vector<float> grey{1, 0, 0, 1, 0, 0, 1, 0, 0};
    std::vector<float> colour{1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Radius of 1600 x 1080: ceil(sqrt(800^2 + 540^2)).
    std::vector<float> zernike{966, 0.25f, 0.5f};
    bool overlay = true;
    int16_t overlayX = 100, overlayY = 100;
    float weight = 0.5f;
    uint32_t overlayData = dataId;
};

bool sendOverlay(sdk_client& sdk, const State& state)
{
    const float w = state.weight;
    return sdk.set_overlay(overlayId, state.overlayX, state.overlayY, 600, 400, {w, w, w, w}, 0, 1);
}

// One change: the state it leaves from `base`, and its messages.
struct Change {
    const char* what;
    std::function<void(State&)> make;
    std::function<bool(sdk_client&, const State&)> send;
};

const Change changes[] = {
    {"grey matrix (70 target 0)", [](State& s) { s.grey = {0.5f, 0, 0, 0.5f, 0, 0, 0.5f, 0, 0}; },
     [](sdk_client& sdk, const State& s) { return sdk.set_color_matrix(0, s.grey); }},
    {"Zernike values (90)", [](State& s) { s.zernike = {966, 0.75f, -0.5f}; },
     [](sdk_client& sdk, const State& s) { return sdk.set_zernike_values(0, s.zernike); }},
    {"overlay weights (200)", [](State& s) { s.weight = 0.25f; }, sendOverlay},
    {"overlay moved on its canvas (200)",
     [](State& s) {
         s.overlayX = 400;
         s.overlayY = 300;
     },
     sendOverlay},
    {"overlay data (210)", [](State& s) { s.overlayData = otherDataId; },
     [](sdk_client& sdk, const State& s) { return sdk.set_overlay_data(overlayId, s.overlayData); }},
    {"overlay removed (220)", [](State& s) { s.overlay = false; },
     [](sdk_client& sdk, const State& s) {
         return s.overlay ? sendOverlay(sdk, s) && sdk.set_overlay_data(overlayId, s.overlayData)
                          : sdk.remove_overlay(overlayId);
     }},
    // Last: canvas 0 shows the colour pattern from here on.
    {"colour matrix (70 target 1)",
     [](State& s) {
         s.shown = colourId;
         s.colour = {0, 1, 0, 1, 0, 0, 0, 0, 1};
     },
     [](sdk_client& sdk, const State& s) { return sdk.set_color_matrix(1, s.colour); }},
};

// The base state on the canvas of `change`.
State baseOf(const Change& change)
{
    State base;
    State changed;
    change.make(changed);
    base.shown = changed.shown;
    return base;
}

State changedOf(const Change& change)
{
    State changed;
    change.make(changed);
    return changed;
}

std::string keyOf(const State& s)
{
    std::ostringstream key;
    key << s.shown << " " << s.overlay << " " << s.overlayX << "," << s.overlayY << " " << s.weight << " "
        << s.overlayData;
    for (const std::vector<float>* values : {&s.grey, &s.colour, &s.zernike})
        for (float value : *values)
            key << " " << value;
    return key.str();
}

class CanvasChanges : public EndToEnd {
protected:
    // The canvases and handles of every run; false when a step failed.
    bool prepare(sdk_client& sdk)
    {
        const auto layout = sdk.set_canvases(
            {{0, 0, 0, canvasWidth, simulated_slm::height}, {1, answerX, 0, answerSize, answerSize}});
        if (!layout || layout->failed)
            return false;
        const std::vector<uint8_t> grey = pattern(400, 300);
        std::vector<uint8_t> colour;
        for (uint8_t level : grey)
            colour.insert(colour.end(), {level, uint8_t(level * 3), uint8_t(255 - level)});
        return sdk.load_from_memory(greyId, SLMData::Grayscale8, 400, 300, 400, grey) &&
               sdk.load_from_memory(colourId, SLMData::RGB24, 400, 300, 1200, colour) &&
               sdk.load_from_memory(answerId, SLMData::Grayscale8, answerSize, answerSize, answerSize,
                                    pattern(answerSize, answerSize)) &&
               sdk.load_from_memory(dataId, SLMData::Grayscale8, 64, 64, 64, pattern(64, 64)) &&
               sdk.load_from_memory(otherDataId, SLMData::Grayscale8, 64, 64, 64, std::vector<uint8_t>(64 * 64, 90));
    }

    // Everything of the state but the shown pattern.
    static bool sendState(sdk_client& sdk, const State& s)
    {
        return sdk.set_color_matrix(0, s.grey) && sdk.set_color_matrix(1, s.colour) &&
               sdk.set_zernike_values(0, s.zernike) &&
               (!s.overlay || (sendOverlay(sdk, s) && sdk.set_overlay_data(overlayId, s.overlayData)));
    }

    // A show on the second canvas, answered once the handle is on the SLM.
    static bool answered(sdk_client& sdk) { return describe_shown(sdk.show(answerId, 0, 1)) == "id 3 shown error 0"; }

    // The SLM screen of a fresh process given only the state.
    std::vector<uint8_t> drawnAfresh(const State& state)
    {
        startOnSlm();
        auto sdk = configuredClient();
        std::vector<uint8_t> screen;
        EXPECT_TRUE(sdk && prepare(*sdk) && sendState(*sdk, state) &&
                    describe_shown(sdk->show(state.shown)) == "id " + std::to_string(state.shown) + " shown error 0" &&
                    answered(*sdk));
        EXPECT_TRUE(eventually([&] { return !(screen = slmScreen()).empty(); }));
        EXPECT_TRUE(sdk && sdk->quit());
        EXPECT_EQ(exitCode(), 0);
        return screen;
    }
};

TEST_F(CanvasChanges, EachChangeIsOnTheSlmWhenTheShowBehindItIsAnswered)
{
    std::map<std::string, std::vector<uint8_t>> fresh;
    for (const Change& change : changes)
        for (const State& state : {baseOf(change), changedOf(change)})
            if (!fresh.count(keyOf(state)))
                fresh[keyOf(state)] = drawnAfresh(state);
    ASSERT_FALSE(HasFailure());

    startOnSlm();
    auto sdk = configuredClient();
    ASSERT_TRUE(sdk);
    ASSERT_TRUE(prepare(*sdk));
    ASSERT_TRUE(sendState(*sdk, State()));
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        const State base = baseOf(change), changed = changedOf(change);
        if (describe_shown(sdk->show(base.shown)) != "id " + std::to_string(base.shown) + " shown error 0") {
            ADD_FAILURE() << "the pattern is not shown";
            break;
        }
        for (int i = 0; i < 100; ++i) {
            // The gamma it has: nothing changes but the pattern's change count.
            message_datahandle_update_v1 same;
            same.handle_id = base.shown;
            same.parts = message_datahandle_update_v1::gamma_part;
            same.gamma = 1.0f;
            ASSERT_TRUE(sdk->update(same));
        }
        ASSERT_TRUE(answered(*sdk));
        for (int round = 0; round < rounds; ++round)
            for (const State* state : {&changed, &base}) {
                ASSERT_TRUE(change.send(*sdk, *state));
                ASSERT_TRUE(answered(*sdk));
                EXPECT_EQ(differingPixels(slmScreen(), fresh[keyOf(*state)]), 0u)
                    << (state == &changed ? "changed" : "back") << " in round " << round;
            }
    }
    ASSERT_TRUE(sdk->quit());
    EXPECT_EQ(exitCode(), 0);
}

// A client's sliders: messages 70 and 90 in turn at four times the refresh
// rate for 3 s, then a show with reply: it is answered, and the SLM screen is
// what a fresh process shows that is given only the last values.
TEST_F(CanvasChanges, AShowBehindAFloodOfChangesIsAnsweredWithTheLastValues)
{
    State last;
    last.grey = {0.75f, 0, 0, 0.75f, 0, 0, 0.75f, 0, 0};
    last.zernike = {966, 0.5f, -0.25f};
    const std::vector<uint8_t> expected = drawnAfresh(last);
    ASSERT_FALSE(HasFailure());

    startOnSlm();
    auto sdk = configuredClient();
    ASSERT_TRUE(sdk && prepare(*sdk) && sendState(*sdk, State()));
    ASSERT_EQ(describe_shown(sdk->show(greyId)), "id 1 shown error 0");
    constexpr int count = 720;
    constexpr auto each = std::chrono::microseconds(1000000 / 240);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        const bool final = i >= count - 2;
        const float level = float(i % 64) / 128.0f;
        const std::vector<float> grey{level, 0, 0, level, 0, 0, level, 0, 0};
        ASSERT_TRUE(i % 2 ? sdk->set_zernike_values(0, final ? last.zernike : std::vector<float>{966, level, 0.5f})
                          : sdk->set_color_matrix(0, final ? last.grey : grey));
        std::this_thread::sleep_until(start + (i + 1) * each);
    }
    sdk->set_patience(patience);
    EXPECT_TRUE(answered(*sdk));
    EXPECT_EQ(differingPixels(slmScreen(), expected), 0u);
    ASSERT_TRUE(sdk->quit());
    EXPECT_EQ(exitCode(), 0);
}

} // namespace
