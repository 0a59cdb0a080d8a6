#pragma once
#include <string>
#include <string_view>

namespace eng {

class World;

// Opens a web address in the browser or store app (host::openExternalUrl) when the world's config
// says it opens them; otherwise, as headless, only logs it. What goes wrong goes to its log.
void openUrl(World& world, const std::string& url);
// A host name with an optional port ("store.example:8443"): dot-separated labels of letters,
// digits and inner hyphens. Anything else (a slash, #, ?, @, a blank) would change the page opened.
bool isHostName(std::string_view host);

}  // namespace eng
