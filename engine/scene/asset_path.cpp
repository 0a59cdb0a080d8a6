#include "engine/scene/asset_path.h"

#include <filesystem>

namespace eng {

bool checkAssetPath(const std::string& root, const std::string& path, std::string& why) {
  namespace fs = std::filesystem;
  fs::path p(path);
  if (path.empty()) {
    why = "empty asset path";
    return false;
  }
  if (p.is_absolute() || p.has_root_name()) {
    why = "asset path \"" + path + "\" must be relative to assets/";
    return false;
  }
  for (auto& part : p)
    if (part == "..") {
      why = "asset path \"" + path + "\" leaves assets/";
      return false;
    }
  std::error_code ec;
  if (!fs::is_regular_file(fs::path(root) / p, ec)) {
    why = "asset \"" + path + "\" does not exist";
    return false;
  }
  return true;
}

}  // namespace eng
