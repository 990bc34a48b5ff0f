/*
 * Emulates a small part of the Windows registry API over the platform's read-only virtual
 * registry. Handles are pointers to key_object. The nine predefined roots are entries of a static
 * array. Opening a key reads all its values once into a new heap object owned by a ScopedKey, so
 * later reads come from that snapshot. closeKey frees only heap keys, which it tells apart by
 * their address lying outside the array.
 */
#include "winreg.h"

#include "platform/virtual_registry.h"
#include "process/support/utilities.h"

#include <array>

namespace winreg {

// An open key: its full path ("HKEY_LOCAL_MACHINE\...") and its values as
// they were when it was opened.
struct key_object {
    // The root's name joined with backslashes to each subkey, so opening below an open key
    // continues from its full path.
    std::wstring path;
    platform::key_values values;
};

namespace {

// Predefined roots are addresses of these objects; they are never freed.
std::array<key_object, 9> roots{{
    {L"HKEY_CLASSES_ROOT", {}},
    {L"HKEY_CURRENT_USER", {}},
    {L"HKEY_LOCAL_MACHINE", {}},
    {L"HKEY_USERS", {}},
    {L"HKEY_PERFORMANCE_DATA", {}},
    {L"HKEY_CURRENT_CONFIG", {}},
    {L"HKEY_CURRENT_USER_LOCAL_SETTINGS", {}},
    {L"HKEY_PERFORMANCE_TEXT", {}},
    {L"HKEY_PERFORMANCE_NLSTEXT", {}},
}};

// Predefined exactly when the pointer lies inside the roots array; these handles are those
// elements' addresses.
bool is_predefined(HKEY key)
{
    return key >= roots.data() && key < roots.data() + roots.size();
}

// Access bits that would change the registry.
constexpr REGSAM write_access = 0x40000000u /* GENERIC_WRITE */ | 0x10000000u /* GENERIC_ALL */
                                | 0x0002u /* KEY_SET_VALUE */ | 0x0004u /* KEY_CREATE_SUB_KEY */
                                | 0x00010000u /* DELETE */ | 0x00040000u /* WRITE_DAC */
                                | 0x00080000u /* WRITE_OWNER */;

} // namespace

const HKEY HKEY_CLASSES_ROOT = &roots[0];
const HKEY HKEY_CURRENT_USER = &roots[1];
const HKEY HKEY_LOCAL_MACHINE = &roots[2];
const HKEY HKEY_USERS = &roots[3];
const HKEY HKEY_PERFORMANCE_DATA = &roots[4];
const HKEY HKEY_CURRENT_CONFIG = &roots[5];
const HKEY HKEY_CURRENT_USER_LOCAL_SETTINGS = &roots[6];
const HKEY HKEY_PERFORMANCE_TEXT = &roots[7];
const HKEY HKEY_PERFORMANCE_NLSTEXT = &roots[8];

void closeKey(HKEY& key)
{
    // The handle is nulled even for a root, so closing it a second time does nothing.
    if (key && !is_predefined(key))
        delete key;
    key = nullptr;
}

ScopedKey& ScopedKey::operator=(ScopedKey&& other) noexcept
{
    // Without this guard a self-move would close the very key it keeps.
    if (this != &other) {
        closeKey(key_);
        key_ = other.key_;
        other.key_ = nullptr;
    }
    return *this;
}

ScopedKey openKey(HKEY root, const std::wstring& subKey, REGSAM access)
{
    static const char* const failed = "RegCreateKeyEx failed.";
    if (!root)
        throw RegException(failed, ERROR_INVALID_HANDLE);
    // Any write bit is refused with code 5 before anything is read. KEY_READ (0x20019) and
    // GENERIC_READ contain none of these bits and pass, while KEY_SET_VALUE fails.
    if (access & write_access)
        throw RegException(failed, ERROR_ACCESS_DENIED);
    std::wstring path = root->path;
    // An empty subKey opens the root itself; HKEY_LOCAL_MACHINE with "Software\X" reads
    // "HKEY_LOCAL_MACHINE\Software\X".
    if (!subKey.empty())
        path += L"\\" + subKey;
    auto values = platform::read_key(path);
    if (!values)
        throw RegException(failed, ERROR_FILE_NOT_FOUND);
    // Each open makes its own object, so two opens of one path hold separate snapshots.
    return ScopedKey(new key_object{path, std::move(*values)});
}

std::wstring getStringValue(HKEY key, const std::wstring& valueName)
{
    // A root's values are never filled, so reading a value directly from a predefined root throws
    // code 2.
    if (!key)
        throw RegException("Cannot get size of string value: RegGetValue failed.", ERROR_INVALID_HANDLE);
    std::wstring name = valueName;
    // The requested name is lowercased before the lookup, so it matches only if read_key stored
    // its names in lower case.
    to_lower(name);
    const auto value = key->values.find(name);
    if (value == key->values.end())
        throw RegException("Cannot get size of string value: RegGetValue failed.", ERROR_FILE_NOT_FOUND);
    return value->second;
}

} // namespace winreg
