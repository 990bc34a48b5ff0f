#pragma once
// The block in which the device selection logs the chosen device when it
// ends (empty between its lines when none was chosen).

#include <optional>
#include <string>

inline const std::string device_block_start = "\n--- Device ---\n";
inline const std::string device_block_end = "\n-------------";

// The text between the block's lines in `log`; nullopt without a whole block.
inline std::optional<std::string> device_block(const std::string& log)
{
    const size_t begin = log.find(device_block_start);
    if (begin == std::string::npos)
        return std::nullopt;
    const size_t text = begin + device_block_start.size();
    const size_t end = log.find(device_block_end, text);
    if (end == std::string::npos)
        return std::nullopt;
    return log.substr(text, end - text);
}
