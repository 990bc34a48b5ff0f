#pragma once
// A desktop whose system tray is there from the start, or starts when the
// test says, for a tray icon made as on a desktop with a tray.

#include "tray/system_tray_watch.h"

class FakeSystemTrayWatch : public SystemTrayWatch {
public:
    explicit FakeSystemTrayWatch(bool present) : present_(present) {}
    bool present() override { return present_; }
    void start()
    {
        present_ = true;
        emit appeared();
    }

private:
    bool present_;
};
