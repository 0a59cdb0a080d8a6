#include "engine/platform/url.h"

#include "engine/scene/world.h"

namespace eng {

namespace {
std::function<void(const std::string&)>& opener() {
  static std::function<void(const std::string&)> f;
  return f;
}
}  // namespace

void setUrlOpener(std::function<void(const std::string&)> f) { opener() = std::move(f); }

void openUrl(const std::string& url) {
  World& w = World::current();
  if (url.rfind("https://", 0) != 0) {
    w.log().error("refusing to open \"" + url + "\": only https addresses are opened");
    return;
  }
  w.log().info("open url " + url);
  if (opener()) opener()(url);
}

}  // namespace eng
