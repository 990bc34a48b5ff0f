#pragma once
// A custom shader as the client gives it: the text of its data function and
// the codes of the extra arguments that its call gets.

#include <cstdint>
#include <string>
#include <vector>

struct SLMCustomShader {
    std::string text;
    std::vector<int32_t> arguments;
};
