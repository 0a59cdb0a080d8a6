/*
 * Starts one looping scale tween on x and y; z is given no target.
 */
#include "game/screens/ScaleBtnEffect.h"

#include "engine/tween/tween.h"

using eng::tween::Args;
using eng::tween::Ease;
using eng::tween::LoopType;

void ScaleBtnEffect::started() {
  eng::tween::scaleTo(gameObject(), Args().x(1.1f).y(1.1f).time(0.5f).ease(Ease::easeOutElastic).loop(LoopType::pingPong));
}
