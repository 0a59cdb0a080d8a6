#pragma once
// The screens hide and show their objects by scale, never by deactivating them, so they stay
// findable by name and keep their place in the scene.
#include "engine/scene/game_object.h"

namespace game {

inline void hide(eng::GameObject obj) { obj.setLocalScale({0, 0, 0}); }
inline void show(eng::GameObject obj) { obj.setLocalScale({1, 1, 1}); }

}  // namespace game
