// Feeds arbitrary bytes to the scene loader as a scene file, then runs a second of the world:
// whatever comes in, the answer is one clear error or a scene that plays, never a crash.
#include <cstdint>
#include <string>

#include "engine/behaviour/registry.h"
#include "engine/scene/world.h"
#include "game/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static eng::Registry registry = [] {
    eng::Registry r;
    game::registerBehaviours(r);
    return r;
  }();
  static eng::World* world = [] {
    auto* w = new eng::World(registry, {WRENCHY_ASSET_DIR, 1});
    w->setBuildList(eng::BuildList::load(WRENCHY_ASSET_DIR));
    return w;
  }();
  world->loadSceneJson(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json");
  world->loadPending();
  for (int i = 0; i < 60; ++i) {
    world->step(1.0 / 60);
    world->presentationUpdate();
  }
  world->log().clear();
  return 0;
}
