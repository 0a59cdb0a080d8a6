/*
 * Computes easing progress and converts between curves and their names. ease settles the end
 * points itself and hands the times in between to curve, which picks the formula and borrows the
 * bounce, elastic and punch helpers. Both name lookups expand the ENG_EASES list that also makes
 * the enum, so a new entry there needs only its formula added in curve.
 */
#include "engine/tween/ease.h"

#include <cctype>
#include <cmath>
#include <numbers>

namespace eng::tween {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Four parabolas of equal steepness, each shifted along t and raised so that neighbours meet at 1.
// At t = 2 / 2.75 the second gives 7.5625 * (0.5 / 2.75)^2 + 0.75 = 0.25 + 0.75 = 1, and the third
// gives 0.0625 + 0.9375 = 1.
float outBounce(float t) {
  if (t < 1 / 2.75f) return 7.5625f * t * t;
  if (t < 2 / 2.75f) {
    t -= 1.5f / 2.75f;
    return 7.5625f * t * t + 0.75f;
  }
  if (t < 2.5f / 2.75f) {
    t -= 2.25f / 2.75f;
    return 7.5625f * t * t + 0.9375f;
  }
  t -= 2.625f / 2.75f;
  return 7.5625f * t * t + 0.984375f;
}

// Period 0.3 of the duration, amplitude equal to the change, so the phase shift is p / 4.
constexpr float kPeriod = 0.3f;
constexpr float kShift = kPeriod / 4;

// At t = 0 the sine is -1 and the result 0, but at t = 1 the result is about 1.0005, so the exact
// end has to come from ease.
float outElastic(float t) { return std::exp2(-10 * t) * std::sin((t - kShift) * 2 * kPi / kPeriod) + 1; }
float inElastic(float t) {
  // With a shift of a quarter period this equals 1 - outElastic(1 - t), the same swing run
  // backwards.
  float u = t - 1;
  return -(std::exp2(10 * u) * std::sin((u - kShift) * 2 * kPi / kPeriod));
}

bool iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // tolower is undefined for negative values other than EOF, hence the casts where char is signed.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Expects t between 0 and 1: beyond 1, easeInCirc and spring would take a root or a fractional
// power of a negative number.
float curve(Ease e, float t) {
  constexpr float s = 1.70158f;
  switch (e) {
    case Ease::linear: return t;
    case Ease::spring: return (std::sin(kPi * t * (0.2f + 2.5f * t * t * t)) * std::pow(1 - t, 2.2f) + t) * (1 + 1.2f * (1 - t));
    case Ease::punch: return punchCurve(t);
    case Ease::easeInQuad: return t * t;
    case Ease::easeOutQuad: return t * (2 - t);
    case Ease::easeInOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::easeInCubic: return t * t * t;
    case Ease::easeOutCubic: { float u = t - 1; return u * u * u + 1; }
    case Ease::easeInOutCubic: { if (t < 0.5f) return 4 * t * t * t; float u = 2 * t - 2; return 0.5f * u * u * u + 1; }
    case Ease::easeInQuart: return t * t * t * t;
    case Ease::easeOutQuart: { float u = t - 1; return 1 - u * u * u * u; }
    case Ease::easeInOutQuart: { if (t < 0.5f) return 8 * t * t * t * t; float u = t - 1; return 1 - 8 * u * u * u * u; }
    case Ease::easeInQuint: return t * t * t * t * t;
    case Ease::easeOutQuint: { float u = t - 1; return 1 + u * u * u * u * u; }
    case Ease::easeInOutQuint: { if (t < 0.5f) return 16 * t * t * t * t * t; float u = 2 * t - 2; return 0.5f * u * u * u * u * u + 1; }
    case Ease::easeInSine: return 1 - std::cos(t * kPi / 2);
    case Ease::easeOutSine: return std::sin(t * kPi / 2);
    case Ease::easeInOutSine: return -0.5f * (std::cos(kPi * t) - 1);
    case Ease::easeInExpo: return std::exp2(10 * (t - 1));
    case Ease::easeOutExpo: return 1 - std::exp2(-10 * t);
    case Ease::easeInOutExpo: return t < 0.5f ? 0.5f * std::exp2(10 * (2 * t - 1)) : 0.5f * (2 - std::exp2(-10 * (2 * t - 1)));
    case Ease::easeInCirc: return 1 - std::sqrt(1 - t * t);
    case Ease::easeOutCirc: { float u = t - 1; return std::sqrt(1 - u * u); }
    case Ease::easeInOutCirc: { if (t < 0.5f) return 0.5f * (1 - std::sqrt(1 - 4 * t * t)); float u = 2 * t - 2; return 0.5f * (std::sqrt(1 - u * u) + 1); }
    case Ease::easeInBounce: return 1 - outBounce(1 - t);
    case Ease::easeOutBounce: return outBounce(t);
    case Ease::easeInOutBounce: return t < 0.5f ? 0.5f * (1 - outBounce(1 - 2 * t)) : 0.5f * outBounce(2 * t - 1) + 0.5f;
    case Ease::easeInBack: return t * t * ((s + 1) * t - s);
    case Ease::easeOutBack: { float u = t - 1; return u * u * ((s + 1) * u + s) + 1; }
    case Ease::easeInOutBack: {
      // Halving the curve halves its dip too, so the overshoot factor is raised to about 2.595; at
      // t = 0.25 the result is about -0.1.
      float s2 = s * 1.525f;
      if (t < 0.5f) { float u = 2 * t; return 0.5f * u * u * ((s2 + 1) * u - s2); }
      float u = 2 * t - 2;
      return 0.5f * (u * u * ((s2 + 1) * u + s2) + 2);
    }
    case Ease::easeInElastic: return inElastic(t);
    case Ease::easeOutElastic: return outElastic(t);
    case Ease::easeInOutElastic: return t < 0.5f ? 0.5f * inElastic(2 * t) : 0.5f * outElastic(2 * t - 1) + 0.5f;
  }
  return t;
}

}  // namespace

float punchCurve(float t) {
  // The formula still gives about 0.00085 at t = 1; returning 0 brings a punched scale back to its
  // start exactly.
  if (t <= 0 || t >= 1) return 0;
  return std::exp2(-10 * t) * std::sin(2 * kPi * t / 0.3f);
}

float ease(Ease e, float t) {
  // Some formulas miss their ends slightly: easeInExpo would give 2^-10, about 0.001, at t = 0.
  if (t <= 0) return 0;
  if (t >= 1) return e == Ease::punch ? 0 : 1;
  return curve(e, t);
}

std::string_view easeName(Ease e) {
  switch (e) {
#define ENG_EASE_NAME(n) case Ease::n: return #n;
    ENG_EASES(ENG_EASE_NAME)
#undef ENG_EASE_NAME
  }
  return "linear";
}

// The first match wins. An unknown name gives nullopt, which fromHash turns into an exception.
std::optional<Ease> easeFromName(std::string_view name) {
#define ENG_EASE_MATCH(n) if (iequal(name, #n)) return Ease::n;
  ENG_EASES(ENG_EASE_MATCH)
#undef ENG_EASE_MATCH
  return std::nullopt;
}

}  // namespace eng::tween
