#pragma once
// Conversions at the borders between wide text (wchar_t, UTF-32 here) and
// the UTF-8 of files, logs, the wire and the command line.

#include <optional>
#include <string>
#include <string_view>

// Decodes UTF-8; every invalid byte becomes U+FFFD, so nothing is lost or stops.
std::wstring utf8_to_wide_lossy(std::string_view text);

// Decodes UTF-8; every byte that is no part of a valid sequence is taken as
// Latin-1, so stray 8-bit text still reads as it was meant.
std::wstring utf8_to_wide_latin1_fallback(std::string_view text);

// Decodes UTF-8; nullopt when the text holds an invalid sequence.
std::optional<std::wstring> utf8_to_wide_strict(std::string_view text);

// Encodes as UTF-8; a value that is no Unicode scalar becomes U+FFFD.
std::string wide_to_utf8(std::wstring_view text);

// Outside text (a compositor's output names, a monitor's make and model) as a
// log line or a listing shows it: a control character (C0, DEL, C1) as
// "\xHH", a backslash as "\\" and a double quote as "\"", so that none
// forges a line or moves a terminal, and the text reads back as it came.
std::wstring escaped_text(std::wstring_view text);
