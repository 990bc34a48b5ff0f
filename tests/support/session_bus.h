#pragma once
// A D-Bus session bus of a test's own (Debian's dbus-daemon), on which the
// process and the test meet without the user's session: it listens in a
// fresh folder of its own (short, as a socket's path must be), starts no
// services, and ends when the object goes, with its folder.

#include <sys/types.h>

#include <filesystem>
#include <string>

class session_bus {
public:
    session_bus();
    session_bus(const session_bus&) = delete;
    session_bus& operator=(const session_bus&) = delete;
    ~session_bus();

    // Its address as DBUS_SESSION_BUS_ADDRESS holds it; empty when it did not start.
    const std::string& address() const { return address_; }

private:
    std::filesystem::path folder_;
    pid_t pid_ = -1;
    std::string address_;
};
