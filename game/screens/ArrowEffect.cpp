/*
 * One tween started once does all the work: pingPong turns it back at either end.
 */
#include "game/screens/ArrowEffect.h"

#include "engine/tween/tween.h"

using eng::tween::Args;
using eng::tween::Ease;
using eng::tween::LoopType;

void ArrowEffect::started() {
  eng::tween::rotateTo(gameObject(), Args().z(-2).speed(5).ease(Ease::linear).loop(LoopType::pingPong));
}
