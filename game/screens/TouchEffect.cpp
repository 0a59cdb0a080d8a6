/*
 * Answers a press with a sound, a scale punch and an animation, skipping whichever is absent or
 * unset, and ignores presses until `time` has passed.
 */
#include "game/screens/TouchEffect.h"

#include <algorithm>

#include "engine/tween/tween.h"
#include "engine/world/tweens.h"
#include "engine/world/world.h"

using eng::tween::Args;

void TouchEffect::pressBegan() {
  double now = world().time();
  // The tiny margin lets a press at the very end of the busy time through despite rounding.
  if (now + 1e-9 < busyUntil_) return;
  busyUntil_ = now + std::max(0.0f, time);
  eng::GameObject self = gameObject();
  if (self.hasSound()) self.sound().play();
  if (x != 0 || y != 0) eng::tween::punchScale(self, Args().x(x).y(y).time(time));
  if (!clip.empty() && self.data().animator) self.animator().play(clip);
}
