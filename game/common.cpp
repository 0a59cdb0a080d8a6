/*
 * Registers the behaviours over a Game's networks and builds worlds from that registry.
 */
#include "game/common.h"

#include "engine/scene/build_list.h"
#include "game/registry.h"

namespace game {

Game::Game() { registerBehaviours(registry, networks); }

std::unique_ptr<eng::World> makeWorld(const Game& game, const eng::WorldConfig& config) {
  auto world = std::make_unique<eng::World>(game.registry, config);
  eng::Result<eng::BuildList> list = eng::BuildList::load(config.assetRoot);
  // The throw also destroys the half-made world, since the unique_ptr still owns it.
  if (!list) throw eng::SceneError(list.error);
  world->scenes().setBuildList(std::move(list.value));
  return world;
}

}  // namespace game
