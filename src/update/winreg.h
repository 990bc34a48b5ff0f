#pragma once
// A small registry wrapper: a key holder that closes its key by itself, a key
// open, a string-value read, and an exception carrying the failed call's code.
// This platform has a read-only virtual registry (platform/virtual_registry.h).

#include <cstdint>
#include <stdexcept>
#include <string>

namespace winreg {

struct key_object;
using HKEY = key_object*;
using REGSAM = uint32_t;

// The predefined root keys are fixed handle values that are never closed.
extern const HKEY HKEY_CLASSES_ROOT;
extern const HKEY HKEY_CURRENT_USER;
extern const HKEY HKEY_LOCAL_MACHINE;
extern const HKEY HKEY_USERS;
extern const HKEY HKEY_PERFORMANCE_DATA;
extern const HKEY HKEY_CURRENT_CONFIG;
extern const HKEY HKEY_CURRENT_USER_LOCAL_SETTINGS;
extern const HKEY HKEY_PERFORMANCE_TEXT;
extern const HKEY HKEY_PERFORMANCE_NLSTEXT;

constexpr REGSAM GENERIC_READ = 0x80000000u;
constexpr REGSAM KEY_READ = 0x20019u;

// The error codes the registry calls report.
constexpr int32_t ERROR_FILE_NOT_FOUND = 2;
constexpr int32_t ERROR_ACCESS_DENIED = 5;
constexpr int32_t ERROR_INVALID_HANDLE = 6;

class RegException : public std::runtime_error {
public:
    RegException(const std::string& message, int32_t code) : std::runtime_error(message), code(code) {}
    int32_t code;
};

// Does nothing for a null handle, only forgets a predefined root, and closes
// any other key; the handle is null afterwards.
void closeKey(HKEY& key);

class ScopedKey {
public:
    ScopedKey() = default;
    explicit ScopedKey(HKEY key) : key_(key) {}
    ScopedKey(ScopedKey&& other) noexcept : key_(other.key_) { other.key_ = nullptr; }
    ScopedKey& operator=(ScopedKey&& other) noexcept;
    ScopedKey(const ScopedKey&) = delete;
    ScopedKey& operator=(const ScopedKey&) = delete;
    ~ScopedKey() { closeKey(key_); }

    HKEY get() const { return key_; }
    void close() { closeKey(key_); }

private:
    HKEY key_ = nullptr;
};

// Opens `subKey` below `root` (a predefined root or an open key). Opening
// never creates a key: a missing one throws "RegCreateKeyEx failed." with
// code 2, as does any other failure with its code.
ScopedKey openKey(HKEY root, const std::wstring& subKey, REGSAM access);

// The value's text. Throws "Cannot get size of string value: RegGetValue
// failed." (a missing value: code 2) or "Cannot get string value: RegGetValue
// failed.".
std::wstring getStringValue(HKEY key, const std::wstring& valueName);

} // namespace winreg
