#pragma once

#include <algorithm>
#include <vector>

// The middle of a set of measurements (the upper of the two middles of an even set), 0 for none:
// what every figure of the benchmarks is read by, as the machine's load moves the others.
inline double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}
