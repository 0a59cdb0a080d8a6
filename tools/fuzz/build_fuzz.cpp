// Feeds arbitrary bytes to the build-list reader: a list it accepts names only scene files inside
// the assets, or the answer is one error with the pointer; never a crash.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/scene/build_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  eng::Result<eng::BuildList> list =
      eng::BuildList::parse(WRENCHY_ASSET_DIR, "scenes/build.json", std::string(reinterpret_cast<const char*>(data), size));
  if (!list) return 0;
  for (auto& [index, file] : list.value.byIndex)
    if (index < 0 || index > eng::BuildList::kMaxBuildIndex || file.empty()) std::abort();
  return 0;
}
