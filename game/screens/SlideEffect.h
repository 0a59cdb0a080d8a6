#pragma once
#include <string>

#include "engine/world/behaviour.h"

// One turn of the own object, started by another behaviour; removes itself afterwards.
class SlideEffect : public eng::Behaviour {
 public:
  // Whether the last slide's turn has finished.
  inline static bool isSlideEffectDone = true;

  // Completion of the turn's tween.
  static void rotateDone();

  // axis is the rotate argument that gets the angle: "x", "y" or "z". Taken by value: the
  // sequence outlives its caller's variables.
  eng::Task slideEffect(float angle, float time, float speed, std::string axis);

  ENG_REFLECT(SlideEffect, ENG_HANDLER(rotateDone))
};
