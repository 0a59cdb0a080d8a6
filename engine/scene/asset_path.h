#pragma once
#include <string>

namespace eng {

// True when path is relative, stays inside the asset root and names a file that exists.
// On false, why says what is wrong.
bool checkAssetPath(const std::string& root, const std::string& path, std::string& why);

}  // namespace eng
