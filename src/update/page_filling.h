#pragma once
// Fills a page's placeholders from an interpreter's globals: every
// %name% (a to z and the underscore) becomes the text of the global of that
// name when it is a string or a number, else nothing; text that a value
// brings is never expanded again; then every "$error$" becomes the error
// text. One pass over the page, with caps that no server page can push past.

#include "lua_sandbox.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

inline constexpr size_t maxPageTemplateBytes = 64 * 1024;
inline constexpr size_t maxPageValueBytes = 64 * 1024;
inline constexpr size_t maxFilledPageBytes = 256 * 1024;

// The filled page in UTF-8 (each value decoded as UTF-8 first); nullopt when
// the page, a value, or the page with its placeholders filled or with its
// error text is longer than its cap.
std::optional<std::string> fillPage(std::string_view html, LuaSandbox& globals, std::string_view errorText);
