/*
 * Turns its object once by tween, then takes itself off that object, with a class-wide flag
 * telling others when the turn is done.
 */
#include "game/screens/SlideEffect.h"

#include "engine/tween/tween.h"
#include "engine/world/tweens.h"
#include "engine/world/world.h"

void SlideEffect::rotateDone() { isSlideEffectDone = true; }

eng::Task SlideEffect::slideEffect(float angle, float time, float speed, std::string axis) {
  // Cleared ahead of the half-second wait, so the flag already reads false before the turn begins.
  isSlideEffectDone = false;
  co_await eng::seconds(0.5);

  // Both time and speed are passed; the speed decides the duration.
  eng::tween::rotateTo(gameObject(), {{axis, angle},
                                      {"time", time},
                                      {"speed", speed},
                                      {"oncomplete", "rotateDone"},
                                      {"oncompletetarget", gameObject()}});
  co_await eng::seconds(time);

  world().behaviours().remove(*this);
}
