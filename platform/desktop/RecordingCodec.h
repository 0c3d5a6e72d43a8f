#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// How a recording's lines carry texts and files.

// '%', spaces and control bytes as %XX, so a key is one word and a text stays on its line.
std::string escape(std::string_view text);
// Nothing when an escape is cut or not hex, or a control byte stands unescaped.
std::optional<std::string> unescape(std::string_view text);

// Standard base64 with '=' padding.
std::string base64Encode(const uint8_t* data, size_t size);
// Nothing unless `text` is whole groups of four from the standard alphabet, padded only at its end.
std::optional<std::vector<uint8_t>> base64Decode(std::string_view text);

// A name that can only mean a file in the folder it is written to: letters, digits, '_', '-'
// and '.', not beginning with '.', at most 64 of them.
bool isPlainFileName(std::string_view name);

} // namespace platform
