#pragma once
// Tweens started on a handle, by the tween system of the handle's world.
#include "engine/scene/game_object.h"
#include "engine/tween/tween.h"

namespace eng::tween {

// The tweens of the object's world; throws once that world has ended (engine/world/world.cpp).
TweenSystem& tweensOf(GameObject obj);

void moveTo(GameObject obj, const Args& a);
void moveBy(GameObject obj, const Args& a);
void scaleTo(GameObject obj, const Args& a);
void rotateTo(GameObject obj, const Args& a);
void punchScale(GameObject obj, const Args& a);
inline void moveTo(GameObject obj, Hash h) { moveTo(obj, fromHash(h)); }
inline void moveBy(GameObject obj, Hash h) { moveBy(obj, fromHash(h)); }
inline void scaleTo(GameObject obj, Hash h) { scaleTo(obj, fromHash(h)); }
inline void rotateTo(GameObject obj, Hash h) { rotateTo(obj, fromHash(h)); }
inline void punchScale(GameObject obj, Hash h) { punchScale(obj, fromHash(h)); }
// Removes every tween on the object at once; no completion is called.
void stop(GameObject obj);

}  // namespace eng::tween
