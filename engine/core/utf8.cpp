#include "engine/core/utf8.h"

namespace eng {

namespace {

// Length of the well-formed sequence starting at text[i], or 0.
size_t sequenceAt(std::string_view text, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char c = byte(i);
  if (c < 0x80) return 1;
  size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
  if (n == 0 || i + n > text.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  unsigned char c1 = byte(i + 1);
  if (c == 0xE0 && c1 < 0xA0) return 0;   // overlong
  if (c == 0xED && c1 >= 0xA0) return 0;  // a surrogate
  if (c == 0xF0 && c1 < 0x90) return 0;   // overlong
  if (c == 0xF4 && c1 >= 0x90) return 0;  // past U+10FFFF
  return n;
}

}  // namespace

bool isValidUtf8(std::string_view text, size_t* badAt) {
  for (size_t i = 0; i < text.size();) {
    size_t n = sequenceAt(text, i);
    if (n == 0) {
      if (badAt) *badAt = i;
      return false;
    }
    i += n;
  }
  return true;
}

std::string shortenUtf8(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return std::string(text);
  constexpr std::string_view kMore = "...";
  size_t keep = maxBytes > kMore.size() ? maxBytes - kMore.size() : 0;
  // Back to the start of a character (a continuation byte is 10xxxxxx).
  while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
  return std::string(text.substr(0, keep)) + std::string(kMore.substr(0, maxBytes - keep));
}

}  // namespace eng
