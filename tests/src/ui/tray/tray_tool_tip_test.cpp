/*
 * Checks the tray icon's tool tip, as built from the client's facts and from the device, and the
 * timing of the balloons that device loss and recovery show. Both fixtures build on TrayFixture:
 * tests set its fake clock `now`, read the recorded `balloons`, and call processEventsUntil to run
 * the main loop until work queued from another thread or held for later has been done. Each
 * fixture gives every test a newly built tray, so the cases within one test build on each other
 * while the tests stay apart.
 */
#include "tray_fakes.h"

#include "support/qt_test_application.h"
#include "tray_user.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class TrayToolTip : public ::testing::Test, public TrayFixture {};

// Zero-initialised, with the model fixed and the other fields from the arguments.
DeviceInfo tarvo(const wchar_t* name, uint32_t serial, uint16_t width, uint16_t height, float rate)
{
    DeviceInfo device{};
    device.name = name;
    device.model = DeviceModelTarvo21;
    device.serial = serial;
    device.width = width;
    device.height = height;
    device.refreshRate = rate;
    return device;
}

TEST_F(TrayToolTip, ClientLines)
{
    const struct {
        int instance;
        const char* api;
        const char* apiName;
        const char* lines;
    } cases[] = {
        {-1, "", "", ""},
        {0, "", "", ""},
        {3, "", "", "\nInstance: 3"},
        {1, "python", "Python 3.11", "\nInstance: 1\nAPI: Python 3.11"},
        {0, "ansic", "ANSIC wrapper", "\nAPI: ANSIC wrapper"},
        {0, "ansic", "Plain C", "\nAPI: C/C++ Plain C"},
        {0, "matlab", "R2022a", "\nAPI: MATLAB R2022a"},
        {0, "labview", "", "\nAPI: LABVIEW "},
        {0, "", "Custom", "\nAPI: Custom"},
    };
    for (const auto& c : cases) {
        // The second argument, the interface id, is 0 in every case.
        tray->setClientFacts(c.instance, 0, c.api, c.apiName);
        EXPECT_EQ(tray->systemTrayIcon()->toolTip().toStdString(), std::string("Pixolune 3.1 r5664") + c.lines)
            << c.instance << " " << c.api << " " << c.apiName;
    }
}

TEST_F(TrayToolTip, DeviceLines)
{
    const struct {
        DeviceInfo device;
        const char* lines;
    } cases[] = {
        {tarvo(L"QUORVEL TARVO-2.1 SLM", 123, 1920, 1080, 60.0f),
         "\nDevice: QUORVEL TARVO-2.1 SLM\nS/N: 9352-1 8241-0123\n1920x1080@60.00Hz"},
        {tarvo(L"QUORVEL TARVO-2.1 SLM", 0, 1920, 1080, 59.94f), "\nDevice: QUORVEL TARVO-2.1 SLM\n1920x1080@59.94Hz"},
        {tarvo(L"", 123, 1920, 1080, 60.0f), "\n1920x1080@60.00Hz"},
        {tarvo(nullptr, 123, 1920, 1080, 60.0f), "\n1920x1080@60.00Hz"},
        {tarvo(L"SLM", 0, 1920, 1080, 0.01f), "\nDevice: SLM\n1920x1080"},
        {tarvo(L"SLM", 0, 0, 1080, 60.0f), "\nDevice: SLM"},
        {tarvo(L"SLM", 0, 1920, 0, 60.0f), "\nDevice: SLM"},
    };
    for (const auto& c : cases) {
        // Each call replaces the device, so the tool tip reflects only the current case.
        tray->setDevice({}, &c.device);
        EXPECT_EQ(tray->systemTrayIcon()->toolTip().toStdString(), std::string("Pixolune 3.1 r5664") + c.lines);
    }
}

TEST_F(TrayToolTip, ClientFactsFromAnotherThreadAreAppliedOnTheMainThread)
{
    std::thread serving([this] { tray->setClientFacts(2, 1, "ansic", "C"); });
    serving.join();
    // No event pass yet: nothing of the tray was touched on the serving thread.
    EXPECT_EQ(tray->clientFacts().instance, -1);
    EXPECT_EQ(tray->systemTrayIcon()->toolTip(), "Pixolune 3.1 r5664");
    ASSERT_TRUE(processEventsUntil(
        [this] { return tray->systemTrayIcon()->toolTip() == "Pixolune 3.1 r5664\nInstance: 2\nAPI: C/C++ C"; }));
    // The interface id 1 arrives along with the lines.
    EXPECT_EQ(tray->clientFacts().apiId, 1);
    // The update check asks for the client's interface.
    startServing();
    menuEntry(*tray, QStringLiteral("Check for Updates"))->trigger();
    // The update dialog gets the stored interface id and name joined by '/'.
    EXPECT_EQ(windows->updateApi, "ansic/C");
}

class TrayBalloons : public ::testing::Test, public TrayFixture {
protected:
    // The fake clock counts nanoseconds.
    static constexpr int64_t second = 1'000'000'000;

    // A balloon asked for exactly four seconds after the last one was shown
    // at `shownAt` waits, and appears by itself once a nanosecond more has
    // passed. It is the other message than the last, so that one left over
    // in the queue would show instead.
    void expectNextSpacedFrom(int64_t shownAt)
    {
        const size_t shown = balloons.size();
        // Asks for the opposite of the last balloon, so a leftover copy of the last one cannot
        // pass for the new one.
        const bool lost = balloons.back().title != "Pixolune Disconnected";
        now = shownAt + 4 * second;
        if (lost)
            emit tray->deviceLost();
        else
            emit tray->deviceRecovered();
        EXPECT_EQ(balloons.size(), shown);
        now = shownAt + 4 * second + 1;
        // No new signal is sent: time passing plus event processing shows the held balloon.
        ASSERT_TRUE(processEventsUntil([&] { return balloons.size() == shown + 1; }));
        EXPECT_EQ(balloons.back().title, lost ? "Pixolune Disconnected" : "Pixolune Reconnected");
    }
};

TEST_F(TrayBalloons, FirstShowsAtOnceWhateverTheUptime)
{
    // Only 1 ns after the clock's start, the first balloon still shows at once.
    now = 1;
    emit tray->deviceLost();
    ASSERT_EQ(balloons.size(), 1u);
    EXPECT_EQ(balloons[0].title, "Pixolune Disconnected");
    EXPECT_EQ(balloons[0].text, "The SLM device was disconnected. Please reconnect it.");
    EXPECT_EQ(balloons[0].icon, QSystemTrayIcon::Critical);
    expectNextSpacedFrom(1);
}

TEST_F(TrayBalloons, AWaitingBalloonAppearsByItselfOnceItsSpacingHasPassed)
{
    now = 10 * second;
    emit tray->deviceLost();
    // Exactly four seconds later is still too soon.
    now = 14 * second;
    emit tray->deviceRecovered();
    EXPECT_EQ(balloons.size(), 1u);

    now = 14 * second + 1;
    ASSERT_TRUE(processEventsUntil([this] { return balloons.size() == 2; }));
    EXPECT_EQ(balloons[1].title, "Pixolune Reconnected");
    EXPECT_EQ(balloons[1].text, "The SLM device was reconnected.");
    EXPECT_EQ(balloons[1].icon, QSystemTrayIcon::Information);
    expectNextSpacedFrom(14 * second + 1);
}

TEST_F(TrayBalloons, SpacedMessagesShowAtOnceInOrder)
{
    for (int i = 0; i < 3; ++i) {
        // A 5 s step clears the 4 s spacing every time, so each balloon shows at once.
        now += 5 * second;
        if (i % 2 == 0)
            emit tray->deviceLost();
        else
            emit tray->deviceRecovered();
        EXPECT_EQ(balloons.size(), size_t(i + 1));
    }
    EXPECT_EQ(balloons[1].title, "Pixolune Reconnected");
    EXPECT_EQ(balloons[2].title, "Pixolune Disconnected");
}

} // namespace
