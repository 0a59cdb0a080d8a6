#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace eng {

// Opens a web address in the browser or store app. Headless runs only log it.
void openUrl(const std::string& url);
void setUrlOpener(std::function<void(const std::string&)> opener);
// A host name with an optional port ("store.example:8443"): dot-separated labels of letters,
// digits and inner hyphens. Anything else (a slash, #, ?, @, a blank) would change the page opened.
bool isHostName(std::string_view host);

}  // namespace eng
