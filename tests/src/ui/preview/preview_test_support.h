#pragma once
// A preview widget bound to a recording renderer whose SLM screen is open
// at 1920,0 (1920 x 1080), with a manager of a device named "Device A".

#include "preview/preview_widget.h"
#include "SLMRendererBGFX/slm_manager.h"
#include "support/recording_renderer.h"

#include <string>
#include <vector>

class TestManager : public SLMManager {
public:
    TestManager(SLMRenderer* renderer, const DeviceInfo* device) : SLMManager(renderer, DeviceDetectionHandle{}, device)
    {
    }
    void onDeviceLost() override {}
    void onDeviceRecovered() override {}
};

class PreviewRenderer {
public:
    PreviewRenderer()
    {
        device.name = L"Device A";
        renderer.open(1920, 0, 1920, 1080, 1920, 1080, true);
    }

    // The calls that start with `prefix`, made since mark().
    std::vector<std::string> calls(const std::string& prefix = {}) const
    {
        std::vector<std::string> found;
        const std::vector<std::string> all = renderer.calls();
        for (size_t i = marked; i < all.size(); ++i) {
            if (all[i].compare(0, prefix.size(), prefix) == 0)
                found.push_back(all[i]);
        }
        return found;
    }
    void mark() { marked = renderer.calls().size(); }

    RecordingRenderer renderer;
    DeviceInfo device{};
    TestManager manager{&renderer, &device};

private:
    size_t marked = 0;
};
