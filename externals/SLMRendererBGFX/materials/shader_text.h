#pragma once
// The text of a generated shader: characters that always end in exactly one
// zero byte, which size() counts (the shader compiler takes the text so).

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class ShaderText {
public:
    ShaderText();

    // Zero-terminated text; null appends nothing.
    ShaderText& append(const char* text);
    ShaderText& append(const ShaderText& other);
    // `length` characters of `source` from `start`; a negative length runs to
    // the end. Never reads past the source's end: the range is cut there.
    // False, appending nothing, for a negative start or an empty range.
    bool appendRange(const char* source, int start, int length);
    // printf-style text of at most `maxLength` characters (longer output is
    // cut there). Client text goes in as an argument, never as the format.
    // False, leaving the text as it was, when formatting fails.
    bool appendFormatted(size_t maxLength, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // Back to the zero byte alone.
    void clear();

    const char* data() const { return chars_.data(); }
    uint32_t size() const { return uint32_t(chars_.size()); }
    std::string_view view() const { return std::string_view(chars_.data(), chars_.size() - 1); }

private:
    void appendChars(const char* text, size_t length);

    std::vector<char> chars_;
};

// The first text without its zero byte, then the second.
ShaderText operator+(const ShaderText& first, const ShaderText& second);
