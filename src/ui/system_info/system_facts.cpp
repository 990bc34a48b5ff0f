/*
 * Reads the operating system's product name and the first processor's name through winreg, and
 * joins the platform's version and family into one OsInfo. A registry exception becomes empty
 * text.
 */
#include "system_facts.h"

#include "narrow_text.h"
#include "update/winreg.h"

namespace {

constexpr size_t cpuNameBufferSize = 65;

std::wstring registryText(const wchar_t* key, const wchar_t* value)
{
    const winreg::ScopedKey opened = winreg::openKey(winreg::HKEY_LOCAL_MACHINE, key, winreg::KEY_READ);
    return winreg::getStringValue(opened.get(), value);
}

} // namespace

OsInfo osInfo()
{
    const OsVersion version = osVersion();
    return OsInfo{osFamily(), osName(), version.major, version.minor, version.build, version.revision};
}

std::string osName()
{
    try {
        const std::wstring name = registryText(L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", L"ProductName");
        const std::string text = utf8FromWide(name.data(), name.size());
        // Text from the first '|' on is dropped. With no '|', find gives npos and the whole name
        // is kept.
        return text.substr(0, text.find('|'));
    } catch (const winreg::RegException&) {
        return {};
    }
}

std::string cpuName()
{
    try {
        const std::wstring name =
            registryText(L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", L"ProcessorNameString");
        const std::string text = utf8FromWide(name.data(), name.size());
        // A name of 65 bytes or more gives empty text, since the name plus its terminator must fit
        // the 65-byte buffer. An embedded NUL then cuts the text short.
        if (text.size() + 1 > cpuNameBufferSize)
            return {};
        return text.substr(0, text.find('\0'));
    } catch (const winreg::RegException&) {
        return {};
    }
}
