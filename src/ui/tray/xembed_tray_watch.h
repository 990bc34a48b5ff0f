#pragma once
// The XEmbed tray of the process's X screen: the owner of its
// _NET_SYSTEM_TRAY_Sn selection, which announces itself with a MANAGER
// message to the root window when it starts. On the xcb platform only (on
// another one Qt shows no XEmbed icon). The message is taken from Qt's own
// X connection, and a start is told only after Qt has handled it: an icon
// made while Qt still had the message to handle would dock twice.

#include "system_tray_watch.h"

#include <QAbstractNativeEventFilter>

class XEmbedTrayWatch : public SystemTrayWatch, private QAbstractNativeEventFilter {
    Q_OBJECT

public:
    XEmbedTrayWatch();
    ~XEmbedTrayWatch() override;

    bool present() override;

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

    // An X connection of its own for the owner of the selection.
    struct _XDisplay* display_ = nullptr;
    // The atoms of the selection and of the message that announces its owner.
    unsigned long selection_ = 0;
    unsigned long manager_ = 0;
};
