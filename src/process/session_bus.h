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
// would with one that has nothing on it for it. Logged when it does.
//
// Before any library reads the environment or a thread starts.
void keep_session_bus_from_autolaunch();
