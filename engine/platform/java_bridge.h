#pragma once
// A seam to the Android side's Java classes. On desktop every call hands back none.
#include <cstdint>
#include <memory>
#include <string_view>

namespace eng::java {

struct ClassRef {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};
struct ObjectRef {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

class Bridge {
 public:
  virtual ~Bridge() = default;
  virtual ClassRef findClass(std::string_view name) = 0;
  virtual ObjectRef callStatic(ClassRef cls, std::string_view method) = 0;
  virtual ObjectRef staticField(ClassRef cls, std::string_view field) = 0;
};

// The process's bridge: the desktop one unless a platform installed its own.
Bridge& bridge();
void installBridge(std::unique_ptr<Bridge> b);

}  // namespace eng::java
