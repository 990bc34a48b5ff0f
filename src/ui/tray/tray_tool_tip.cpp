// The tray's tool tip and its queue of balloon messages.

#include "tray_icon.h"

#include "edid_device_library/device_models.h"

#include <algorithm>

namespace {

// Balloons are spaced more than this apart.
constexpr int64_t messageSpacing = 4'000'000'000;

// If the name contains the short name, case-insensitively, it is shown alone. For example, "py"
// and "Python" give "API: Python", "ansic" and "X" give "API: C/C++ X", and "net" and "Y" give
// "API: NET Y". An empty short name is always contained, so the name shows alone.
QString apiLine(const std::string& api, const std::string& apiName)
{
    const QString shortName = QString::fromStdString(api);
    const QString name = QString::fromStdString(apiName);
    if (name.contains(shortName, Qt::CaseInsensitive))
        return QStringLiteral("\nAPI: ") + name;
    if (api == "ansic")
        return QStringLiteral("\nAPI: C/C++ ") + name;
    return QStringLiteral("\nAPI: ") + shortName.toUpper() + QLatin1Char(' ') + name;
}

QString deviceLines(const DeviceInfo& device)
{
    QString lines;
    // A null or empty name adds neither the device line nor the serial line.
    if (device.name && device.name[0]) {
        lines += QStringLiteral("\nDevice: ") + QString::fromWCharArray(device.name);
        char serial[32];
        // The serial line is added only when the call returns 1, written into a 32-byte buffer.
        if (DeviceGetSerialText(&device, serial, sizeof serial) == 1)
            lines += QStringLiteral("\nS/N: ") + QString::fromLatin1(serial);
    }
    if (device.width > 0 && device.height != 0) {
        lines += QLatin1Char('\n') + QString::number(device.width) + QLatin1Char('x') + QString::number(device.height);
        if (device.refreshRate > 0.01f)
            lines += QLatin1Char('@') + QString::number(double(device.refreshRate), 'f', 2) + QStringLiteral("Hz");
    }
    return lines;
}

} // namespace

void TrayIcon::updateToolTip()
{
    QString text = toolTipBase_;
    // The default instance of -1, or 0, adds no instance line.
    if (client_.instance > 0)
        text += QStringLiteral("\nInstance: ") + QString::number(client_.instance);
    if (!client_.api.empty() || !client_.apiName.empty())
        text += apiLine(client_.api, client_.apiName);
    if (device_)
        text += deviceLines(*device_);
    setToolTip(text);
}

void TrayIcon::queueMessage(const QString& title, const QString& text, QSystemTrayIcon::MessageIcon icon)
{
    messages_.append(Message{title, text, icon});
    showNextMessage();
}

void TrayIcon::showNextMessage()
{
    const int64_t checkTime = steadyNanoseconds_();
    if (messages_.isEmpty())
        return;
    // The first balloon shows at once; a later one waits for its spacing and
    // is then shown by the timer, so none is left behind.
    if (lastMessageTime_ != 0) {
        const int64_t waited = checkTime - lastMessageTime_;
        // For example, with 1.5 s waited, 2.5e9 ns remain and the timer gets 2501 ms. The added
        // millisecond makes the wait strictly greater than the spacing when the timer fires.
        if (waited <= messageSpacing) {
            const int64_t remaining = std::clamp<int64_t>(messageSpacing - waited, 0, messageSpacing);
            messageTimer_.start(int(remaining / 1'000'000 + 1));
            return;
        }
    }
    // The clock is read afresh, not reused from checkTime.
    lastMessageTime_ = steadyNanoseconds_();
    showBalloon_(messages_.takeFirst());
    if (!messages_.isEmpty())
        messageTimer_.start(int(messageSpacing / 1'000'000 + 1));
}
