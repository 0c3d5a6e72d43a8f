#pragma once

#include <cstdlib>
#include <string>

// The command-line values both benchmarks take.

// A whole number from 1 to a million.
inline bool positive(const char* text, int& out) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value <= 0 || value > 1000000)
        return false;
    out = static_cast<int>(value);
    return true;
}

// "WxH", as in 1080x1920.
inline bool parseSize(const std::string& size, int& width, int& height) {
    size_t x = size.find('x');
    return x != std::string::npos && positive(size.substr(0, x).c_str(), width) &&
           positive(size.substr(x + 1).c_str(), height);
}
