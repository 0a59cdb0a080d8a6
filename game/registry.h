#pragma once
#include "engine/behaviour/registry.h"

namespace game {

// Registers every behaviour of game/behaviours.inc.
void registerBehaviours(eng::Registry& registry);

}  // namespace game
