#pragma once
// Easing curves by the game's names. Each maps t in [0, 1] to progress, exactly 0 at t = 0 and
// exactly 1 at t = 1 (punch, a wobble about the start, is 0 at both ends).
#include <cstdint>
#include <optional>
#include <string_view>

namespace eng::tween {

#define ENG_EASES(X)                                                                                    \
  X(linear) X(spring) X(punch) X(easeInQuad) X(easeOutQuad) X(easeInOutQuad) X(easeInCubic)             \
  X(easeOutCubic) X(easeInOutCubic) X(easeInQuart) X(easeOutQuart) X(easeInOutQuart) X(easeInQuint)     \
  X(easeOutQuint) X(easeInOutQuint) X(easeInSine) X(easeOutSine) X(easeInOutSine) X(easeInExpo)         \
  X(easeOutExpo) X(easeInOutExpo) X(easeInCirc) X(easeOutCirc) X(easeInOutCirc) X(easeInBounce)         \
  X(easeOutBounce) X(easeInOutBounce) X(easeInBack) X(easeOutBack) X(easeInOutBack) X(easeInElastic)    \
  X(easeOutElastic) X(easeInOutElastic)

enum class Ease : uint8_t {
#define ENG_EASE_ENUM(n) n,
  ENG_EASES(ENG_EASE_ENUM)
#undef ENG_EASE_ENUM
};

float ease(Ease e, float t);
// The punch wobble for amount 1: 2^(-10t) * sin(2 pi t / 0.3), 0 at both ends.
float punchCurve(float t);
std::string_view easeName(Ease e);
std::optional<Ease> easeFromName(std::string_view name);  // without regard to case

}  // namespace eng::tween
