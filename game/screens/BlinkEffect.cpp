/*
 * Works as a sequence that hides the sprite, waits, shows it, waits again and then starts itself
 * anew under the same name.
 */
#include "game/screens/BlinkEffect.h"

#include "engine/scene/components.h"

void BlinkEffect::started() { startSequence("blinkEffect", blinkEffect()); }

eng::Task BlinkEffect::blinkEffect() {
  gameObject().sprite().color = {1, 1, 1, 0};
  time = randomValue();
  co_await eng::seconds(time);

  gameObject().sprite().color = {1, 1, 1, 1};
  time = randomValue();
  co_await eng::seconds(time);

  startSequence("blinkEffect", blinkEffect());
}
