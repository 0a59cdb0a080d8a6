#pragma once
// Tweens started on a handle, by the tween system of the handle's world: the one header game code
// includes for tweens (the builder, the eases and the loop types come with it).
//   tween::moveTo(obj, tween::Args().x(0.16f).y(1.42f).time(1).ease(Ease::easeOutBounce));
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
// Removes every tween on the object at once; no completion is called.
void stop(GameObject obj);

}  // namespace eng::tween
