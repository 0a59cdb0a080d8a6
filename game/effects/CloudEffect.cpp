/*
 * Loops by mutual calls: moveLeft starts the timer and the glide, and reposition waits, jumps the
 * cloud back and calls moveLeft again.
 */
#include "game/effects/CloudEffect.h"

#include "engine/world/tweens.h"

using eng::tween::Args;
using eng::tween::Ease;

void CloudEffect::started() { moveLeft(); }

void CloudEffect::moveLeft() {
  startSequence("reposition", reposition());
  eng::tween::moveTo(gameObject(), Args().x(finalx).y(finaly).time(time).ease(Ease::linear));
}

eng::Task CloudEffect::reposition() {
  co_await eng::seconds(time);
  gameObject().setPosition({initialx, initialy, 0});
  moveLeft();
}
