#include "game/registry.h"

#include "game/demo/Demo.h"
#include "game/screens/Main_menu.h"
#include "game/state/BgSoundController.h"
// --- attention effects (begin)
// --- attention effects (end)

namespace game {

void registerBehaviours(eng::Registry& registry) {
#define WRENCHY_BEHAVIOUR(T) registry.add<T>();
#include "game/behaviours.inc"
#undef WRENCHY_BEHAVIOUR
}

}  // namespace game
