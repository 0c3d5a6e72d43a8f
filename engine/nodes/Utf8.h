#pragma once

#include <string_view>
#include <vector>

namespace engine {

// The code points of a UTF-8 text, into `out` (cleared first). Only well-formed sequences give
// code points: a stray or truncated byte from a feed is dropped rather than guessed at.
void decodeUtf8(std::string_view s, std::vector<char32_t>& out);

} // namespace engine
