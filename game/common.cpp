#include "game/common.h"

#include "engine/scene/build_list.h"
#include "game/registry.h"

namespace game {

Game::Game() { registerBehaviours(registry, networks); }

std::unique_ptr<eng::World> makeWorld(const Game& game, const eng::WorldConfig& config) {
  auto world = std::make_unique<eng::World>(game.registry, config);
  world->scenes().setBuildList(eng::BuildList::load(config.assetRoot));
  return world;
}

}  // namespace game
