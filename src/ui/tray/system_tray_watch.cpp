/*
 * Combines the XEmbed and StatusNotifierItem watches into one. present() is true when either of
 * them finds a tray, and the appeared signal of either is forwarded as this object's appeared.
 */
#include "system_tray_watch.h"

#include "status_notifier_host_watch.h"
#include "xembed_tray_watch.h"

namespace {

class DesktopSystemTrayWatch : public SystemTrayWatch {
public:
    DesktopSystemTrayWatch()
    {
        connect(&xembed_, &SystemTrayWatch::appeared, this, &SystemTrayWatch::appeared);
        connect(&statusNotifier_, &SystemTrayWatch::appeared, this, &SystemTrayWatch::appeared);
    }

    // Short-circuits: when an XEmbed tray is found, the session bus and its blocking calls are not
    // asked at all.
    bool present() override { return xembed_.present() || statusNotifier_.present(); }

private:
    XEmbedTrayWatch xembed_;
    StatusNotifierHostWatch statusNotifier_;
};

} // namespace

std::unique_ptr<SystemTrayWatch> desktopSystemTrayWatch()
{
    return std::make_unique<DesktopSystemTrayWatch>();
}
