#pragma once
// The product's texts as start-up logs them, shows them and hands them on.

#include <QString>

#include <string>

namespace process_texts {

// "Pixolune", "3.1", "5664" and "3.1.0.5664", as the device selection takes them.
std::wstring product_name();
std::wstring version();
std::wstring build();
std::wstring full_version();

// "Product: Pixolune" and "Version: 3.1 (3.1.0.5664)".
std::wstring product_line();
std::wstring version_line();

// The tray icon's base tool tip, "Pixolune 3.1 r5664".
QString tray_tool_tip();

// The message box of a process started without a port; titled with the product name.
inline constexpr wchar_t started_directly[] =
    L"The process cannot be started directly. Please us the provided API to start the process.";

inline constexpr wchar_t graphics_api_error_title[] = L"Graphics API Error";

} // namespace process_texts
