#pragma once

#include <rapidjson/document.h>

#include <string_view>

namespace engine {

// Every JSON text the game reads goes through here. RapidJSON parses recursively, so a few
// megabytes of brackets would run the stack out: a text nested deeper than the limit is refused
// before it is parsed. Our files and feeds nest a handful of levels.
inline constexpr int kMaxJsonNesting = 64;

bool nestsWithin(std::string_view json, int limit);

// False (nothing parsed) when the text nests too deep or is not JSON; the parser's error is then
// in doc when it got to run.
bool parseJson(rapidjson::Document& doc, std::string_view json, int maxNesting = kMaxJsonNesting);

} // namespace engine
