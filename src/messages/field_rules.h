#pragma once
// What the message classes share when they read and write their fields: the
// codes they answer and the rules several of them check.

#include "network/result_codes.h"

#include <cstdint>

namespace quorvel::network {

// A payload that was read whole answers 8 when it breaks a rule.
inline uint8_t rule_result(bool valid)
{
    return valid ? result::ok : result::invalid_values;
}

inline uint8_t write_result(bool written)
{
    return written ? result::ok : result::write_failed;
}

// NaN is not.
inline bool is_non_negative(float value)
{
    return value >= 0.0f;
}

} // namespace quorvel::network
