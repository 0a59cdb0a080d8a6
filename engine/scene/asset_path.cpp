#include "engine/scene/asset_path.h"

#include <algorithm>
#include <filesystem>

#include "engine/host/host.h"

namespace eng {

bool checkAssetPath(const std::string& root, const std::string& path, std::string& why) {
  namespace fs = std::filesystem;
  if (path.empty()) {
    why = "empty asset path";
    return false;
  }
  // The file system would read only the part before it: a different, shorter path.
  if (path.find('\0') != std::string::npos) {
    why = "asset path \"" + path.substr(0, path.find('\0')) + "\\0...\" holds a NUL character";
    return false;
  }
  fs::path p(path);
  if (p.is_absolute() || p.has_root_name()) {
    why = "asset path \"" + path + "\" must be relative to assets/";
    return false;
  }
  for (auto& part : p)
    if (part == "..") {
      why = "asset path \"" + path + "\" leaves assets/";
      return false;
    }
  p = host::assetFile(path);  // the page's sounds are packed under another name
  std::error_code ec;
  if (!fs::is_regular_file(fs::path(root) / p, ec)) {
    why = "asset \"" + path + "\" does not exist";
    return false;
  }
  // The text stays inside; a symbolic link on the way may not lead out.
  fs::path realRoot = fs::canonical(root, ec);
  fs::path realFile = ec ? fs::path() : fs::canonical(fs::path(root) / p, ec);
  if (ec) {
    why = "asset \"" + path + "\" cannot be resolved: " + ec.message();
    return false;
  }
  auto [r, f] = std::mismatch(realRoot.begin(), realRoot.end(), realFile.begin(), realFile.end());
  if (r != realRoot.end()) {
    why = "asset path \"" + path + "\" leaves assets/ through a link";
    return false;
  }
  return true;
}

}  // namespace eng
