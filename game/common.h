#pragma once
// How every way of running the game sets up its world: the runner, the tests' headless world,
// the fuzz targets and the benchmarks.
//   game::Game game;  std::unique_ptr<eng::World> world = game::makeWorld(game, {assetRoot, seed});
#include <memory>

#include "adnet/networks.h"
#include "engine/world/registry.h"
#include "engine/world/world.h"

namespace game {

// What the game's worlds are made over, and outlive: the SDKs the ad behaviours talk to (offline
// until the caller puts its own in) and the registry of the game's behaviours.
struct Game {
  Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  adnet::Networks networks;
  eng::Registry registry;
};

// A world of the game, with the build list of its assets. A build list that cannot be read or is
// refused throws eng::SceneError, naming the file and the place.
std::unique_ptr<eng::World> makeWorld(const Game& game, const eng::WorldConfig& config);

}  // namespace game
