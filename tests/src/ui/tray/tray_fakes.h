/*
 * Supplies what a TrayIcon is built with in tests: window factories that return plain dialogs and
 * keep what they were given, a preview that logs each setter call as text along with the calling
 * thread, and TrayFixture, which wires these, a settable clock and a balloon list into a TrayIcon
 * through its Seams. Tests drive the tray, then read the fixture's public fields; startServing
 * hands the tray a manager and a renderer.
 */
#pragma once
// Stand-ins for the windows the tray creates through TrayWindows, recording
// every call the tray makes on them and the thread it came from.

#include "fake_system_tray_watch.h"
#include "tray/tray_icon.h"

#include <QDialog>
#include <QPointer>
#include <QThread>

#include <string>
#include <vector>

// Also a QDialog so that dialog() can return itself; each override only records its call as a
// string, e.g. "setOnTop 1", with floats printed to six decimals, so zoom 1.5 shows as "1.500000".
class FakePreview : public QDialog, public TrayPreview {
public:
    QDialog* dialog() override { return this; }
    void setOnTop(bool onTop) override { record("setOnTop " + std::to_string(onTop)); }
    void setPreviewSettings(int flags, float zoom) override
    {
        record("setPreviewSettings " + std::to_string(flags) + " " + std::to_string(zoom));
    }
    void setPreviewGeometry(const QRect& r) override
    {
        record("setPreviewGeometry " + std::to_string(r.x()) + " " + std::to_string(r.y()) + " " +
               std::to_string(r.width()) + " " + std::to_string(r.height()));
    }
    void setPropertiesButtonVisible(bool v) override { record("setPropertiesButtonVisible " + std::to_string(v)); }
    void setZernikeButtonVisible(bool v) override { record("setZernikeButtonVisible " + std::to_string(v)); }
    void setWavefrontCompensationButtonVisible(bool v) override
    {
        record("setWavefrontCompensationButtonVisible " + std::to_string(v));
    }

    std::vector<std::string> calls;
    // True when every recorded call came from the given thread, and also true when nothing has
    // been recorded.
    bool allOnThread(QThread* thread) const
    {
        for (QThread* t : threads) {
            if (t != thread)
                return false;
        }
        return true;
    }

private:
    // calls and threads grow together, so index i in each describes the same call.
    void record(std::string call)
    {
        calls.push_back(std::move(call));
        threads.push_back(QThread::currentThread());
    }
    std::vector<QThread*> threads;
};

class FakeWindows : public TrayWindows {
public:
    // Each call makes a new FakePreview and counts it; preview is a QPointer and turns null once
    // that dialog is destroyed, and previewCreations tells a reopening apart from a reuse.
    TrayPreview* createPreview(SLMManager* m, SLMRenderer* r) override
    {
        ++previewCreations;
        previewManager = m;
        previewRenderer = r;
        preview = new FakePreview;
        return preview;
    }
    QDialog* createSystemInfoDialog(DeviceDetectionHandle& detection, const DeviceInfo* device, SLMRenderer*) override
    {
        // Keeps the detection's device list pointer and the chosen device so tests can compare
        // them with what was passed in.
        systemInfoDevices = detection.devices;
        systemInfoDevice = device;
        systemInfo = new QDialog;
        return systemInfo;
    }
    QDialog* createUpdateDialog(const DeviceInfo*, const std::string& api, const std::string& apiName) override
    {
        // Joins api and apiName with a slash so that one string comparison checks both.
        updateApi = api + "/" + apiName;
        update = new QDialog;
        return update;
    }

    int previewCreations = 0;
    SLMManager* previewManager = nullptr;
    SLMRenderer* previewRenderer = nullptr;
    QPointer<FakePreview> preview;
    const DeviceList* systemInfoDevices = nullptr;
    const DeviceInfo* systemInfoDevice = nullptr;
    QPointer<QDialog> systemInfo;
    std::string updateApi;
    QPointer<QDialog> update;
};

// Pointers the tray only stores and passes on; never dereferenced.
inline SLMRenderer* standInRenderer()
{
    // Each function returns the address of its own static byte: the same on every call and
    // different between the two, so tests can compare the pointers the tray passes on.
    static char storage;
    return reinterpret_cast<SLMRenderer*>(&storage);
}
inline SLMManager* standInManager()
{
    static char storage;
    return reinterpret_cast<SLMManager*>(&storage);
}

// A tray with fake windows, a settable steady clock and recorded balloons,
// on a desktop with a system tray unless `trayPresent` is false.
class TrayFixture {
public:
    // The raw windows and trayWatch pointers are taken before ownership moves into the seams; they
    // stay valid for as long as tray owns those objects.
    explicit TrayFixture(bool trayPresent = true)
    {
        auto fakeWindows = std::make_unique<FakeWindows>();
        windows = fakeWindows.get();
        auto fakeWatch = std::make_unique<FakeSystemTrayWatch>(trayPresent);
        trayWatch = fakeWatch.get();
        TrayIcon::Seams seams;
        seams.windows = std::move(fakeWindows);
        // The clock and balloon lambdas capture this, so the fixture must stay at its address
        // while the tray lives.
        seams.steadyNanoseconds = [this] { return now; };
        seams.showBalloon = [this](const TrayIcon::Message& message) { balloons.push_back(message); };
        seams.trayWatch = std::move(fakeWatch);
        tray = std::make_unique<TrayIcon>(QStringLiteral("Pixolune 3.1 r5664"), std::move(seams));
    }

    void startServing()
    {
        tray->setManager(standInManager());
        tray->setRenderer(standInRenderer());
    }

    FakeWindows* windows = nullptr;
    FakeSystemTrayWatch* trayWatch = nullptr;
    // Starts at one second in nanoseconds; tests change it to move the tray's clock.
    int64_t now = 1'000'000'000;
    std::vector<TrayIcon::Message> balloons;
    // Declared last, so it is destroyed first, before now and balloons, which its lambdas use.
    std::unique_ptr<TrayIcon> tray;
};
