#pragma once

#include <string>
#include <string_view>

namespace platform {

// UTF-8 to UTF-16 for Java strings: characters past U+FFFF become surrogate pairs, and each
// malformed stretch (a stray continuation byte, a truncated or overlong sequence, an encoded
// surrogate, anything past U+10FFFF) becomes one U+FFFD, so text from a feed can never make the
// VM read past a buffer or abort.
std::u16string utf8ToUtf16(std::string_view utf8);

// UTF-16 from Java (a folder's name) to UTF-8: a surrogate pair becomes its one character, and a
// surrogate without its partner becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view utf16);

} // namespace platform
