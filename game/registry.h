#pragma once
#include "engine/world/registry.h"

namespace adnet {
class Networks;
}

namespace game {

// Registers every behaviour of game/behaviours.inc; the ad behaviours are made with `networks`,
// which the caller keeps alive as long as the registry's worlds.
void registerBehaviours(eng::Registry& registry, adnet::Networks& networks);

}  // namespace game
