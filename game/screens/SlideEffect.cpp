/*
 * Turns its object about one axis as a timed sequence: half a second's pause, the tween, a wait of
 * `time`, then the behaviour removes itself.
 */
#include "game/screens/SlideEffect.h"

#include <cctype>
#include <stdexcept>

#include "engine/world/tweens.h"
#include "engine/world/world.h"

namespace {

int axisIndex(const std::string& axis) {
  if (axis.size() == 1) {
    // Either case is accepted: "Y" becomes 'y' and gives 1. An empty or longer string throws.
    char c = static_cast<char>(std::tolower(static_cast<unsigned char>(axis[0])));
    if (c >= 'x' && c <= 'z') return c - 'x';
  }
  throw std::invalid_argument("unknown rotation axis \"" + axis + "\"");
}

}  // namespace

void SlideEffect::rotateDone() { isSlideEffectDone = true; }

eng::Task SlideEffect::slideEffect(float angle, float time, float speed, std::string axis) {
  // The flag is static, so all instances share it: it stays false until a tween reports through
  // rotateDone.
  isSlideEffectDone = false;
  co_await eng::seconds(0.5);

  // Both time and speed are passed; the speed decides the duration.
  eng::tween::rotateTo(gameObject(), eng::tween::Args()
                                         .axis(axisIndex(axis), angle)
                                         .time(time)
                                         .speed(speed)
                                         .onComplete("rotateDone")
                                         .onCompleteTarget(gameObject()));
  co_await eng::seconds(time);

  world().behaviours().remove(*this);
}
