#pragma once
#include "engine/behaviour/behaviour.h"

// Jolts the object's scale over and over; the scene sets the amount and the time of one punch.
class punchScale : public eng::Behaviour {
 public:
  float x = 0;
  float y = 0;
  float time = 0;

  void started() override;

  ENG_REFLECT(punchScale, ENG_FIELD(x), ENG_FIELD(y), ENG_FIELD(time))
};
