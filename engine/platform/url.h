#pragma once
#include <functional>
#include <string>

namespace eng {

// Opens a web address in the browser or store app. Headless runs only log it.
void openUrl(const std::string& url);
void setUrlOpener(std::function<void(const std::string&)> opener);

}  // namespace eng
