#pragma once
// A percentile of measured values.

#include <algorithm>
#include <vector>

// The value `fraction` of the way through `values` sorted: 0.5 the median,
// 1.0 the largest.
inline double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}
