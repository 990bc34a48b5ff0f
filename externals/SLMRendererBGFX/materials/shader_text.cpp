/*
 * ShaderText keeps its characters in a vector that always ends in one zero byte. Every append
 * removes that zero, adds the characters and puts the zero back, so data() is always a
 * zero-terminated string whose length, zero included, size() gives.
 */
#include "shader_text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kInitialRoom = 64;

} // namespace

ShaderText::ShaderText()
{
    chars_.reserve(kInitialRoom);
    // The zero from the constructor makes the ending rule hold from the start.
    chars_.push_back('\0');
}

void ShaderText::appendChars(const char* text, size_t length)
{
    // pop_back always removes the terminating zero, which every operation keeps in place.
    chars_.pop_back();
    chars_.insert(chars_.end(), text, text + length);
    chars_.push_back('\0');
}

ShaderText& ShaderText::append(const char* text)
{
    if (text)
        appendChars(text, std::strlen(text));
    return *this;
}

ShaderText& ShaderText::append(const ShaderText& other)
{
    // view() leaves out the other text's zero, so no zero ends up inside the joined text.
    const std::string_view text = other.view();
    appendChars(text.data(), text.size());
    return *this;
}

bool ShaderText::appendRange(const char* source, int start, int length)
{
    if (!source || start < 0)
        return false;
    const size_t sourceLength = std::strlen(source);
    // Start and length are cut to the source's end. For "abc", start 1 with length -1 appends
    // "bc". Start 5 gives count 0, so nothing is appended and the result is false.
    const size_t first = std::min(size_t(start), sourceLength);
    const size_t available = sourceLength - first;
    const size_t count = length < 0 ? available : std::min(size_t(length), available);
    if (count == 0)
        return false;
    appendChars(source + first, count);
    return true;
}

bool ShaderText::appendFormatted(size_t maxLength, const char* format, ...)
{
    // `end` indexes the current zero, which vsnprintf overwrites.
    const size_t end = chars_.size() - 1;
    chars_.resize(end + maxLength + 1);
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(chars_.data() + end, maxLength + 1, format, arguments);
    va_end(arguments);
    // vsnprintf returns the full length it wanted. For maxLength 4 and output "hello", 5 is
    // written and 4 kept ("hell"). A negative result keeps 0, so the text returns to what it was.
    const size_t kept = written < 0 ? 0 : std::min(size_t(written), maxLength);
    chars_.resize(end + kept + 1);
    chars_.back() = '\0';
    return written >= 0;
}

void ShaderText::clear()
{
    chars_.assign(1, '\0');
}

ShaderText operator+(const ShaderText& first, const ShaderText& second)
{
    // The first text is copied, so neither operand changes.
    ShaderText joined = first;
    joined.append(second);
    return joined;
}
