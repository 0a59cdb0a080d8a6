#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace eng {

class Log;
class World;

// Opens a web address in the browser or store app. Headless runs only log it (in the world's log).
void openUrl(World& world, const std::string& url);
// The opener reports what went wrong to the log it is handed.
void setUrlOpener(std::function<void(const std::string&, Log&)> opener);
// A host name with an optional port ("store.example:8443"): dot-separated labels of letters,
// digits and inner hyphens. Anything else (a slash, #, ?, @, a blank) would change the page opened.
bool isHostName(std::string_view host);

}  // namespace eng
