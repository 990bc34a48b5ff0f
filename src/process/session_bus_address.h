#pragma once
// The D-Bus session bus that the process and its libraries connect to.
//
// Where none is set (DBUS_SESSION_BUS_ADDRESS unset or empty, and no user
// bus at $XDG_RUNTIME_DIR/bus: a bare X server, a remote X session), libdbus
// (Qt's D-Bus, GTK's accessibility bridge) and GLib's GDBus (GTK's settings)
// would start one by D-Bus's autolaunch: a dbus-daemon that outlives the
// process, on which GTK then has the accessibility bus and its registry
// started too, all left running after the process. Any address set keeps
// them from autolaunching (dbus-launch(1)); the process sets "disabled:",
// which none of them can connect to, and runs without a session bus, as it
// would with one that has nothing on it for it.
//
// A bus that is set but does not answer would hold the first connection to
// it (Qt's, as the tray icon is made) for good: the process asks it first,
// as it asks the other desktop services at start-up, for at most
// `session_bus_patience`, and runs without a session bus when it is silent.
// Both are logged.
//
// Before any library reads the environment or a thread starts.

#include <chrono>

// A local bus answers in well under a millisecond.
inline constexpr std::chrono::milliseconds session_bus_patience{1000};

void settle_session_bus();
