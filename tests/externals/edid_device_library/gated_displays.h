#pragma once
// A display system whose monitor list (the first step of a detection pass)
// is held back until the test opens the gate.

#include "platform/display_system.h"
#include "support/gate.h"

#include <memory>

// The simulated displays, whose monitor list is held back until the test
// opens the gate (at most 10 s, so that a fault fails instead of hanging).
class GatedDisplays : public edid::platform::DisplaySystem {
public:
    explicit GatedDisplays(std::shared_ptr<edid::platform::DisplaySystem> inner)
        : inner_(std::move(inner))
    {
    }

    void open() { gate_.open(); }
    bool passEntered() { return gate_.waitForArrival(); }

    std::vector<edid::platform::Monitor> monitors() override
    {
        gate_.pass();
        return inner_->monitors();
    }
    std::vector<edid::platform::Adapter> adapters() override { return inner_->adapters(); }
    std::vector<edid::platform::Output> outputs() override { return inner_->outputs(); }
    std::vector<edid::platform::Screen> screens() override { return inner_->screens(); }
    std::optional<edid::platform::DisplayMode> currentMode(const std::wstring& o) override
    {
        return inner_->currentMode(o);
    }
    std::vector<edid::platform::DisplayMode> modes(const std::wstring& o) override { return inner_->modes(o); }
    std::vector<edid::platform::DisplayMode> rawModes(const std::wstring& o) override { return inner_->rawModes(o); }
    bool setMode(const std::wstring& o, const edid::platform::DisplayMode& m) override { return inner_->setMode(o, m); }
    std::vector<edid::platform::DisplayPath> paths() override { return inner_->paths(); }
    bool applyPaths(const std::vector<edid::platform::DisplayPath>& p) override { return inner_->applyPaths(p); }

private:
    std::shared_ptr<edid::platform::DisplaySystem> inner_;
    Gate gate_{false};
};

