/*
 * Walks the template once, copying the text between placeholders and splicing in each readable
 * global's decoded text, then replaces every error mark in the filled result. Each stage checks
 * its length cap and gives nullopt as soon as one is passed.
 */
#include "page_filling.h"

#include <QString>

namespace {

bool isNameCharacter(char c)
{
    // Digits and capitals end a name, so "%a1%" is copied as it stands.
    return (c >= 'a' && c <= 'z') || c == '_';
}

// The value's bytes as valid UTF-8, the way Qt decodes them.
std::string decodedUtf8(const std::string& value)
{
    // This round trip through UTF-16 needs the size to fit in int, which holds because fillPage
    // checks maxPageValueBytes before calling it.
    return QString::fromUtf8(value.data(), int(value.size())).toUtf8().toStdString();
}

std::optional<std::string> replaceErrorMarks(const std::string& page, std::string_view errorText)
{
    static constexpr std::string_view mark = "$error$";
    std::string replaced;
    size_t from = 0;
    // Every search runs on the page, never on the replaced text, so error text that itself holds
    // the mark is not expanded again.
    for (size_t at = page.find(mark); at != std::string::npos; at = page.find(mark, from)) {
        replaced.append(page, from, at - from).append(errorText);
        from = at + mark.size();
        // The check sits inside the loop, so a page with many marks and long error text stops
        // growing once it passes the cap.
        if (replaced.size() > maxFilledPageBytes)
            return std::nullopt;
    }
    replaced.append(page, from, std::string::npos);
    if (replaced.size() > maxFilledPageBytes)
        return std::nullopt;
    return replaced;
}

} // namespace

std::optional<std::string> fillPage(std::string_view html, LuaSandbox& globals, std::string_view errorText)
{
    if (html.size() > maxPageTemplateBytes)
        return std::nullopt;
    std::string page;
    size_t from = 0;
    while (from < html.size()) {
        const size_t percent = html.find('%', from);
        if (percent == std::string_view::npos) {
            page.append(html.substr(from));
            break;
        }
        size_t end = percent + 1;
        while (end < html.size() && isNameCharacter(html[end]))
            ++end;
        // No placeholder starts inside the name or at a character that is no
        // percent sign, so the search goes on from its end either way.
        if (end == percent + 1 || end == html.size() || html[end] != '%') {
            page.append(html.substr(from, end - from));
            from = end;
            continue;
        }
        page.append(html.substr(from, percent - from));
        const LuaSandbox::Global global = globals.global(std::string(html.substr(percent + 1, end - percent - 1)));
        if (global.isText()) {
            if (global.text.size() > maxPageValueBytes)
                return std::nullopt;
            page += decodedUtf8(global.text);
        }
        from = end + 1;
        if (page.size() > maxFilledPageBytes)
            return std::nullopt;
    }
    if (page.size() > maxFilledPageBytes)
        return std::nullopt;
    return replaceErrorMarks(page, errorText);
}
