/*
 * Tests the shape of host names and hands https addresses to the host to open, logging what it
 * refuses or cannot open.
 */
#include "engine/platform/url.h"

#include "engine/host/host.h"
#include "engine/world/world.h"

namespace eng {

bool isHostName(std::string_view host) {
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  auto isAlnum = [&](char c) { return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  std::string_view name = host;
  if (auto colon = host.find(':'); colon != std::string_view::npos) {
    std::string_view port = host.substr(colon + 1);
    // At most five digits reach the loop below, so value cannot overflow before the 65535 test.
    // Ports "0" and "080" fail on the leading zero.
    if (port.empty() || port.size() > 5 || port[0] == '0') return false;
    unsigned value = 0;
    for (char c : port) {
      if (!isDigit(c)) return false;
      value = value * 10 + unsigned(c - '0');
    }
    if (value > 65535) return false;
    name = host.substr(0, colon);
  }
  if (name.empty() || name.size() > 253) return false;
  size_t start = 0;
  for (;;) {
    size_t dot = name.find('.', start);
    std::string_view label = name.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // An empty label is how "a..b", ".a" and "a." are caught: a final dot leaves start at the end
    // of name.
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (char c : label)
      if (!isAlnum(c) && c != '-') return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

void openUrl(World& w, const std::string& url) {
  if (url.rfind("https://", 0) != 0) {
    w.log().error("refusing to open \"" + url + "\": only https addresses are opened");
    return;
  }
  w.log().info("open url " + url);
  if (!w.config().opensUrls) return;
  std::string why;
  if (!host::openExternalUrl(url, why)) w.log().warning("could not open " + url + ": " + why);
}

}  // namespace eng
