#pragma once
// The lines of a simulated display description as statements: the keyword,
// its positional words and its key=value pairs. Blanks separate words, "#"
// starts a comment, double quotes keep blanks and "#" in a value (no escapes).

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace edid::platform {

struct SimStatement {
    int line = 0;
    std::string keyword;
    std::vector<std::string> words;
    std::vector<std::pair<std::string, std::string>> keys; // in the order written
};

// Statements of every non-empty line; false with the line's number in
// `failedLine` when a quote is not closed.
bool splitSimStatements(std::string_view text, std::vector<SimStatement>& statements, int& failedLine);

} // namespace edid::platform
