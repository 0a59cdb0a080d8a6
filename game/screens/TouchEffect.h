#pragma once
#include <string>

#include "engine/world/behaviour.h"

// Something on screen that answers a touch: its own sound plays, its scale jolts (x, y) and
// wobbles back over `time`, and its animator plays `clip` (when set). A touch while it is still
// answering is let be, so the jolt always wobbles back to the scale it started from.
class TouchEffect : public eng::Behaviour {
 public:
  float x = 0.1f;
  float y = 0.1f;
  float time = 0.5f;
  std::string clip;

  void pressBegan() override;

  ENG_REFLECT(TouchEffect, ENG_FIELD(x), ENG_FIELD(y), ENG_FIELD(time), ENG_FIELD(clip))

 private:
  double busyUntil_ = -1;
};
