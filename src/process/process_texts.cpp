/*
 * Decodes the UTF-8 product facts into wide strings, with lossy decoding, and joins them into the
 * lines that start-up logs and the tray tool tip; each call rebuilds its text.
 */
#include "process_texts.h"

#include "process/support/text_encoding.h"
#include "ui/about/product_facts.h"

namespace process_texts {

std::wstring product_name()
{
    return utf8_to_wide_lossy(product_facts::productName);
}

std::wstring version()
{
    return utf8_to_wide_lossy(product_facts::shortVersion);
}

std::wstring build()
{
    return utf8_to_wide_lossy(product_facts::buildNumber);
}

std::wstring full_version()
{
    return utf8_to_wide_lossy(product_facts::version);
}

std::wstring product_line()
{
    return L"Product: " + product_name();
}

std::wstring version_line()
{
    return L"Version: " + version() + L" (" + full_version() + L")";
}

QString tray_tool_tip()
{
    // Name, version and build are joined with spaces, with "r" put in front of the build.
    return QString::fromStdWString(product_name() + L" " + version() + L" r" + build());
}

} // namespace process_texts
