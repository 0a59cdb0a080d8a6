#pragma once
// Text from outside (scripts, settings, scene files, log lines) is bytes that claim to be UTF-8.
#include <cstddef>
#include <string>
#include <string_view>

namespace eng {

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF);
// otherwise `badAt` gets the offset of the first byte that is not.
bool isValidUtf8(std::string_view text, size_t* badAt = nullptr);

// At most `maxBytes` bytes of `text`, cut at a character boundary, with "..." in place of what
// was left off.
std::string shortenUtf8(std::string_view text, size_t maxBytes);

}  // namespace eng
