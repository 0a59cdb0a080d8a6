#include "game/screens/ButtonEffect.h"

#include "engine/tween/tween.h"

using eng::tween::Args;
using eng::tween::Ease;
using eng::tween::LoopType;

void ButtonEffect::started() {
  // Tilt first, so the swing is lopsided: +5 down to -1.
  gameObject().rotate({0, 0, 5});
  eng::tween::rotateTo(gameObject(), Args().z(-1).speed(20).ease(Ease::linear).loop(LoopType::pingPong));
}
