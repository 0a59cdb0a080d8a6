/*
 * Hands the whole to-and-fro motion to one looping tween at start and keeps no state.
 */
#include "game/screens/MoveSample.h"

#include "engine/tween/tween.h"

using eng::tween::Args;
using eng::tween::Ease;
using eng::tween::LoopType;

void MoveSample::started() {
  eng::tween::moveBy(gameObject(), Args().x(1).ease(Ease::easeInOutExpo).loop(LoopType::pingPong).delay(0.1f));
}
