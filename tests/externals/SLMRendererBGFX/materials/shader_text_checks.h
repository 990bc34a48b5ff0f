#pragma once
// Reading generated shader text as a compiler would see it: the #if blocks
// resolved with the text's own defines, main's parameter list, and the
// uniforms in the order of their declarations.

#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace shader_text_checks {

inline std::vector<std::string> split(const std::string& text, const std::string& separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t found; (found = text.find(separator, start)) != std::string::npos; start = found + separator.size())
        parts.push_back(text.substr(start, found - start));
    parts.push_back(text.substr(start));
    return parts;
}

inline std::string trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    const size_t last = text.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// The lines that remain after #if, #else and #endif, with the values of the
// #define lines met so far ("NAME", "!NAME", "NAME > 120", joined by || or &&;
// an undefined name is 0, a define without a number 1). Directives are dropped.
inline std::vector<std::string> preprocess(std::string_view text)
{
    std::map<std::string, long> defines;
    const auto value = [&](std::string term) {
        term = trim(term);
        const bool negated = !term.empty() && term[0] == '!';
        if (negated)
            term = trim(term.substr(1));
        long result = 0;
        const size_t greater = term.find('>');
        if (greater != std::string::npos) {
            const auto found = defines.find(trim(term.substr(0, greater)));
            result = (found == defines.end() ? 0 : found->second) > std::atol(term.c_str() + greater + 1);
        } else {
            const auto found = defines.find(term);
            result = found == defines.end() ? 0 : found->second;
        }
        return negated ? !result : result != 0;
    };
    const auto evaluate = [&](const std::string& expression) {
        bool any = false;
        for (const std::string& alternative : split(expression, "||")) {
            bool all = true;
            for (const std::string& term : split(alternative, "&&"))
                all = all && value(term);
            any = any || all;
        }
        return any;
    };

    std::vector<std::string> lines;
    std::vector<bool> active{true};
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);) {
        const std::string directive = trim(line);
        if (directive.rfind("#if ", 0) == 0) {
            active.push_back(active.back() && evaluate(directive.substr(4)));
        } else if (directive == "#else") {
            const bool taken = active.back();
            active.pop_back();
            active.push_back(active.back() && !taken);
        } else if (directive == "#endif") {
            active.pop_back();
        } else if (!active.back()) {
            continue;
        } else if (directive.rfind("#define ", 0) == 0) {
            std::istringstream words(directive.substr(8));
            std::string name, number;
            words >> name >> number;
            char* end = nullptr;
            const long parsed = std::strtol(number.c_str(), &end, 10);
            defines[name] = number.empty() || *end ? 1 : parsed;
        } else if (directive.rfind('#', 0) != 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

// The parameters of "void main(" up to the line ")", split at the commas;
// empty when the text has no such list.
inline std::vector<std::string> mainParameters(const std::vector<std::string>& lines)
{
    std::string list;
    bool inside = false;
    for (const std::string& line : lines) {
        if (!inside) {
            inside = trim(line) == "void main(";
            continue;
        }
        if (trim(line) == ")")
            return split(list, ",");
        list += line + " ";
    }
    return {};
}

// A parameter such as "out float4 out_color :SV_Target" or "uniform float4
// colortable[256]": qualifiers, a type, a name, an optional array size and
// semantic.
inline bool wellFormedParameter(const std::string& parameter)
{
    static const std::regex form(R"(^\s*((in|out|uniform|flat|nointerpolation)\s+)*)"
                                 R"([A-Za-z_][A-Za-z0-9_]*\s+[A-Za-z_][A-Za-z0-9_]*(\[[A-Za-z0-9_]+\])?)"
                                 R"((\s*:\s*[A-Za-z_][A-Za-z0-9_]*)?\s*$)");
    return std::regex_match(parameter, form);
}

// The names of the uniforms in the order of their declarations, as globals
// ("uniform vec4 name;") or as parameters ("uniform float4 name,").
inline std::vector<std::string> declaredUniforms(const std::vector<std::string>& lines)
{
    static const std::regex uniform(R"((^|[\s,(])uniform\s+[A-Za-z_][A-Za-z0-9_]*\s+([A-Za-z_][A-Za-z0-9_]*))");
    std::vector<std::string> names;
    for (const std::string& line : lines)
        for (std::sregex_iterator it(line.begin(), line.end(), uniform), end; it != end; ++it)
            names.push_back((*it)[2]);
    return names;
}

} // namespace shader_text_checks
