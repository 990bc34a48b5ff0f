/*
 * Detects an XEmbed system tray on X11. The constructor opens a private X connection and interns
 * the selection and MANAGER atoms. present asks that connection whether the selection has an
 * owner. A native filter on Qt's own connection looks for the MANAGER message and queues the
 * appeared signal.
 */
#include "xembed_tray_watch.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>

#include <X11/Xlib.h>
#include <xcb/xproto.h>

#include <string>

XEmbedTrayWatch::XEmbedTrayWatch()
{
    // On any other platform display_ stays null, present returns false, and no filter is
    // installed.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    display_ = XOpenDisplay(nullptr);
    if (!display_)
        return;
    // For example, screen 0 gives the selection name "_NET_SYSTEM_TRAY_S0".
    selection_ = XInternAtom(display_, ("_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display_))).c_str(), False);
    manager_ = XInternAtom(display_, "MANAGER", False);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

// The filter takes itself out of the event dispatcher as it goes.
XEmbedTrayWatch::~XEmbedTrayWatch()
{
    if (display_)
        XCloseDisplay(display_);
}

bool XEmbedTrayWatch::present()
{
    return display_ && XGetSelectionOwner(display_, selection_) != None;
}

bool XEmbedTrayWatch::nativeEventFilter(const QByteArray& eventType, void* message, long*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The high bit marks events sent through SendEvent, so it is masked off before the type is
    // compared.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    // In a MANAGER message, the second 32-bit item holds the selection atom.
    if (client->format == 32 && client->type == manager_ && client->data.data32[1] == selection_)
        QMetaObject::invokeMethod(this, &SystemTrayWatch::appeared, Qt::QueuedConnection);
    // Always false, so Qt still receives every event.
    return false;
}
