// Feeds arbitrary bytes to the scene loader as a scene file, starts every animator and emitter it
// made, then plays three seconds: whatever comes in, the answer is one clear error or a scene that
// plays, never a crash or a sanitizer report.
#include <cstdint>
#include <string>

#include "engine/platform/dump.h"
#include "engine/platform/frame_driver.h"
#include "engine/world/world.h"
#include "tools/fuzz/fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  eng::World* world = &fuzzWorld();
  world->scenes().loadSceneJson(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json");
  world->loadPending();
  // Frame animation and particles run whether or not the file asked them to play on load.
  world->graph().forEachObject([](eng::SlotId, eng::ObjectData& d) {
    if (d.animator) d.animator->play();
    if (d.particles) d.particles->play();
  });
  eng::FrameDriver frames(*world);
  for (int i = 0; i < 180; ++i) frames.gameFrame();  // three seconds
  // Names and texts of any bytes the loader took reach the JSON writer of --dump.
  (void)eng::dumpWorld(*world);
  world->log().clear();
  return 0;
}
