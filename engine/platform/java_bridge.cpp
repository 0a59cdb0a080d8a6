/*
 * Keeps the process's one bridge, starting with a desktop one whose empty refs test false.
 */
#include "engine/platform/java_bridge.h"

namespace eng::java {

namespace {

class DesktopBridge : public Bridge {
 public:
  ClassRef findClass(std::string_view) override { return {}; }
  ObjectRef callStatic(ClassRef, std::string_view) override { return {}; }
  ObjectRef staticField(ClassRef, std::string_view) override { return {}; }
};

std::unique_ptr<Bridge>& slot() {
  static std::unique_ptr<Bridge> b = std::make_unique<DesktopBridge>();
  return b;
}

}  // namespace

Bridge& bridge() { return *slot(); }
void installBridge(std::unique_ptr<Bridge> b) {
  // Null keeps the current bridge; a replacement destroys it, so earlier references dangle.
  if (b) slot() = std::move(b);
}

}  // namespace eng::java
