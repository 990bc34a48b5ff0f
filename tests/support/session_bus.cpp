/*
 * Makes a fresh temporary folder, writes a bus configuration there that listens in that folder and
 * lets every connection own any name and eavesdrop, then starts dbus-daemon in the foreground with
 * it and keeps its pid and announced address line. The destructor ends that child and removes the
 * folder.
 */
#include "session_bus.h"

#include "announced_start.h"
#include "end_child.h"

#include <stdlib.h>

#include <chrono>
#include <fstream>

session_bus::session_bus()
{
    char made[] = "/tmp/bus-XXXXXX";
    // With no folder, nothing starts and address_ stays empty.
    if (!::mkdtemp(made))
        return;
    folder_ = made;
    const std::filesystem::path configuration = folder_ / "session-bus.conf";
    std::ofstream(configuration) << R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=)" << folder_.string() << R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
    const announced_start started = startAnnounced(
        {"dbus-daemon", "--config-file=" + configuration.string(), "--nofork", "--print-address=3"},
        std::chrono::seconds(30));
    pid_ = started.pid;
    address_ = started.line;
}

session_bus::~session_bus()
{
    endChild(pid_);
    if (!folder_.empty())
        std::filesystem::remove_all(folder_);
}
