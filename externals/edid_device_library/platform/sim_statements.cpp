/*
 * Turns description text into statements line by line. tokenize splits a line at unquoted blanks,
 * drops the quotes and anything from an unquoted "#", and records where each token's first
 * unquoted "=" lies. splitSimStatements then makes the first token the keyword and sorts the rest
 * into words and key=value pairs.
 */
#include "sim_statements.h"

namespace edid::platform {
namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

struct Token {
    std::string text;
    size_t unquotedEquals = std::string::npos; // where a key ends
};

// Splits one line into tokens; false on an unterminated quote.
bool tokenize(std::string_view line, std::vector<Token>& tokens)
{
    size_t i = 0;
    while (i < line.size()) {
        if (isBlank(line[i])) {
            ++i;
            continue;
        }
        if (line[i] == '#')
            break;
        Token token;
        bool quoted = false;
        // A quote toggles the quoted state and is not kept, so a"b c"d becomes the single token ab
        // cd.
        for (; i < line.size() && (quoted || !isBlank(line[i])); ++i) {
            const char c = line[i];
            if (c == '"')
                quoted = !quoted;
            else if (c == '#' && !quoted)
                break;
            else {
                // Only the first unquoted "=" splits the token, so edid-file=a=b gives the value
                // a=b, while "x=y" written in quotes stays a word.
                if (c == '=' && !quoted && token.unquotedEquals == std::string::npos)
                    token.unquotedEquals = token.text.size();
                token.text += c;
            }
        }
        if (quoted)
            return false;
        tokens.push_back(std::move(token));
        // A "#" that ends a token also ends the line.
        if (i < line.size() && line[i] == '#')
            break;
    }
    return true;
}

} // namespace

bool splitSimStatements(std::string_view text, std::vector<SimStatement>& statements, int& failedLine)
{
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // Every line counts toward the number, blank or comment, so errors point at the line as
        // written; a last line without "\n" is still read.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);

        std::vector<Token> tokens;
        if (!tokenize(line, tokens)) {
            failedLine = lineNumber;
            return false;
        }
        if (tokens.empty())
            continue;
        SimStatement statement;
        statement.line = lineNumber;
        statement.keyword = tokens.front().text;
        for (size_t k = 1; k < tokens.size(); ++k) {
            const Token& token = tokens[k];
            if (token.unquotedEquals == std::string::npos)
                statement.words.push_back(token.text);
            else
                statement.keys.emplace_back(token.text.substr(0, token.unquotedEquals),
                                            token.text.substr(token.unquotedEquals + 1));
        }
        statements.push_back(std::move(statement));
    }
    return true;
}

} // namespace edid::platform
