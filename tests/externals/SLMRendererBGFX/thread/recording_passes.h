#pragma once
// Render passes for tests: each pass touches the views it would draw, the
// canvas pass moves the canvases' handles on as drawing them would (without
// offscreen target a drawn handle is visible at once), and every call is
// counted, with the handle each canvas pass leaves on canvas 0 and the one a
// read-back finds there (the picture it would read). The offscreen
// target exists when the test asks for one and the SLM window is at least
// 320 x 240. A gate can hold the canvas pass before it touches the canvases.
// The requests to draw a canvas again stay unless the test asks the pass to
// take them, and to note whose it took.

#include "support/gate.h"
#include "thread/slm_thread_render.h"

#include <atomic>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

class RecordingPasses : public RenderPasses {
public:
    explicit RecordingPasses(SLMThreadRender& thread) : thread_(thread) {}

    std::atomic<bool> offscreenWanted{false};
    std::atomic<bool> readBackSucceeds{true};
    // The canvas pass leaves the canvases alone: shows wait in their queues.
    std::atomic<bool> skipCanvases{false};
    std::atomic<int> startCount{0};
    std::atomic<int> canvasPasses{0};
    std::atomic<int> previewSpriteUpdates{0};
    std::atomic<int> readBacks{0};
    std::atomic<bool> takeRedrawRequests{false};
    // What canvasesOutdated answers.
    std::atomic<bool> outdated{false};

    // The canvases whose request the canvas pass took since the last call.
    std::set<int32_t> takeRedrawn()
    {
        std::lock_guard<std::mutex> lock(recordsMutex_);
        return std::exchange(redrawn_, {});
    }

    // While closed, the canvas pass waits (at most 10 s) inside the pass.
    void closeGate() { gate_.close(); }
    void openGate() { gate_.open(); }
    // Until the canvas pass waits at the closed gate; false after 10 s.
    bool waitAtGate() { return gate_.waitForArrival(); }

    void started() override { ++startCount; }

    bool updateDeferredTarget(int32_t width, int32_t height) override
    {
        SLMThreadRender::OffscreenTarget& target = thread_.offscreen;
        const bool wanted = offscreenWanted.load() && width >= 320 && height >= 240;
        if (!wanted && bgfx::isValid(target.frameBuffer)) {
            bgfx::destroy(target.frameBuffer);
            target = SLMThreadRender::OffscreenTarget();
        } else if (wanted && !bgfx::isValid(target.frameBuffer)) {
            target.frameBuffer = bgfx::createFrameBuffer(uint16_t(width), uint16_t(height), bgfx::TextureFormat::RGBA32F);
            target.width = width;
            target.height = height;
        }
        return bgfx::isValid(target.frameBuffer);
    }

    void updatePreviewSprite() override { ++previewSpriteUpdates; }

    void renderDataHandles(bool offscreen, bool& continuous) override
    {
        ++canvasPasses;
        gate_.pass();
        for (const auto& entry : thread_.canvases.canvases()) {
            if (skipCanvases.load())
                break;
            SLMCanvas& canvas = *entry.second;
            if (takeRedrawRequests.load() && canvas.takeRedrawRequest()) {
                std::lock_guard<std::mutex> lock(recordsMutex_);
                redrawn_.insert(canvas.id);
            }
            SLMDataRef handle;
            bool same = false;
            bgfx::touch(canvas.view);
            if (!canvas.nextDataHandle(handle, same, continuous))
                continue;
            if (!same)
                canvas.makePendingCurrent();
            if (!offscreen)
                canvas.confirmVisible();
        }
        std::lock_guard<std::mutex> lock(recordsMutex_);
        shownOnCanvas0_.push_back(onCanvas0());
    }

    bool canvasesOutdated() const override { return outdated.load(); }

    // The id of canvas 0's handle after each canvas pass so far (0: none).
    std::vector<uint32_t> shownOnCanvas0()
    {
        std::lock_guard<std::mutex> lock(recordsMutex_);
        return shownOnCanvas0_;
    }

    bool drawSlmWindow() override
    {
        bgfx::touch(SLMThreadRender::SlmWindowView);
        return true;
    }

    void drawPreview(bool) override { bgfx::touch(SLMThreadRender::PreviewView); }

    // The id of canvas 0's handle when the last read-back ran (0: none).
    std::atomic<uint32_t> readBackOnCanvas0{0};

    bool readBack(GrabDataRequest& request) override
    {
        ++readBacks;
        readBackOnCanvas0 = onCanvas0();
        request.width = 3;
        request.height = 2;
        return readBackSucceeds.load();
    }

private:
    uint32_t onCanvas0() const
    {
        const SLMCanvas* first = thread_.canvases.find(0);
        return first && first->currentHandle() ? first->currentHandle()->id() : 0;
    }

    SLMThreadRender& thread_;
    Gate gate_;
    // Guards what the canvas pass records.
    std::mutex recordsMutex_;
    std::vector<uint32_t> shownOnCanvas0_;
    std::set<int32_t> redrawn_;
};
