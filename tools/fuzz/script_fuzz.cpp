// Feeds arbitrary bytes to the input-script parser; a script it accepts is played for two seconds
// on the demo scene. The answer is one error naming the line, or a run, never a crash.
#include <cstdint>
#include <string>

#include "engine/input/script.h"
#include "engine/platform/frame_driver.h"
#include "engine/world/world.h"
#include "tools/fuzz/fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  eng::World* world = &fuzzWorld();
  eng::Result<std::vector<eng::ScriptEvent>> events =
      eng::parseScript(std::string(reinterpret_cast<const char*>(data), size), "fuzz.txt");
  if (!events) return 0;
  world->scenes().loadScene("demo");
  world->loadPending();
  world->pointer().release();
  eng::ScriptPlayer player(std::move(events.value));
  // As the runner plays it, waiting under an ad and answering the grown-ups' gate.
  eng::FrameDriver frames(*world);
  frames.play(&player);
  for (int i = 0; i < 120; ++i) frames.gameFrame();
  world->log().clear();
  return 0;
}
