#pragma once
// EDID texts are bytes: widened one by one as Latin-1 (never sign-extended)
// and narrowed back by the low byte of each wide character.

#include <optional>
#include <string>
#include <string_view>

std::wstring latin1_to_wide(std::string_view bytes);
std::string wide_to_latin1_low_bytes(std::wstring_view text);

// UTF-8 text whose every character is at most U+00FF, as Latin-1 bytes;
// nullopt for invalid UTF-8 or a character above U+00FF.
std::optional<std::string> utf8_to_latin1(std::string_view text);
