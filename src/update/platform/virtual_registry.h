#pragma once
// The read-only registry of this platform: it answers only the keys the
// process reads, from Linux sources below an injectable root.
//
//   HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion
//       ProductName  <- /etc/os-release PRETTY_NAME (else NAME)
//       ReleaseId    <- /etc/os-release VERSION_ID
//   HKLM\HARDWARE\DESCRIPTION\System\CentralProcessor\0
//       ProcessorNameString <- /proc/cpuinfo "model name"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace winreg::platform {

// Values of one key by name (names compare without regard to ASCII case).
using key_values = std::map<std::wstring, std::wstring>;

// Folder that stands for "/" when the sources are read; tests point it at fixtures.
void set_root(const std::string& root);

// Where a source file of the machine is read: "proc/meminfo" below the root.
std::string source_path(std::string_view relative);

// The values of the key at `path` ("HKLM\..." form, any ASCII case), or
// nullopt when there is no such key.
std::optional<key_values> read_key(const std::wstring& path);

} // namespace winreg::platform
