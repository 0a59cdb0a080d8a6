/*
 * A single looping tween set up at the start; only x and y are given a target.
 */
#include "game/screens/ButtonPinPong.h"

#include "engine/tween/tween.h"

using eng::tween::Args;
using eng::tween::Ease;
using eng::tween::LoopType;

void ButtonPinPong::started() {
  eng::tween::scaleTo(gameObject(), Args().x(1).y(1).time(0.5f).ease(Ease::easeOutElastic).loop(LoopType::pingPong));
}
