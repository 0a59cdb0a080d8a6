/*
 * One linear tween, started once and looped back and forth, does all the work.
 */
#include "game/screens/Effect.h"

#include "engine/tween/tween.h"

using eng::tween::Args;
using eng::tween::Ease;
using eng::tween::LoopType;

void Effect::started() {
  eng::tween::scaleTo(gameObject(), Args().x(0.98f).speed(0.1f).ease(Ease::linear).loop(LoopType::pingPong));
}
