// A frame of the garden with the sprinkler spraying over the barrel: particles stepping along the
// 3D colliders (a ray per droplet per step), Bullet stepping, the hit reports, the fire's records.
// Its peer is the same frame with particle collisions off, where the droplets fall through.
#include <benchmark/benchmark.h>

#include "engine/physics/physics3d.h"
#include "engine/platform/frame_driver.h"
#include "engine/world/world.h"
#include "game/common.h"

namespace bench {
benchmark::Counter perItem(double items);
}

namespace {

void Garden_spraying(benchmark::State& state) {
  const bool collisions = state.range(0) != 0;
  game::Game game;  // offline: no ads
  std::unique_ptr<eng::World> world = game::makeWorld(game, {WRENCHY_ASSET_DIR, 1});
  eng::World& w = *world;
  w.scenes().loadScene("garden");
  if (!w.loadPending() || w.scenes().sceneName() != "garden") {
    state.SkipWithError("the garden scene did not load");
    return;
  }
  w.physics3d().setParticleCollisions(collisions);
  eng::FrameDriver frames(w);
  frames.gameFrame();
  // Held over the open top of the barrel, as a child putting the fire out; two seconds bring the
  // spray to its steady number of droplets.
  w.pointer().press(w.camera().worldToScreen({-0.2f, 0, 0}));
  for (int i = 0; i < 120; ++i) frames.gameFrame();
  const auto& spray = w.graph().find("Sprinkler").particles();
  const auto& mist = w.graph().find("Mist").particles();
  double live = 0, events = 0;
  for (auto _ : state) {
    frames.gameFrame();
    live += static_cast<double>(spray.live().size() + mist.live().size());
    events += static_cast<double>(spray.collisionEvents().size() + mist.collisionEvents().size());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["per_item"] = bench::perItem(1);
  state.counters["droplets"] = n > 0 ? live / n : 0;
  state.counters["hits_per_frame"] = n > 0 ? events / n : 0;
}

}  // namespace

namespace bench {
void registerGardenBenchmarks() {
  benchmark::RegisterBenchmark("Garden_spraying", Garden_spraying)->ArgName("collisions")->Arg(1)->Arg(0);
}
}  // namespace bench
