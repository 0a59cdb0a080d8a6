#pragma once
#include "engine/behaviour/behaviour.h"

// Pulses a button up to 1.1 and back with a springy ease.
class ScaleBtnEffect : public eng::Behaviour {
 public:
  void started() override;

  ENG_REFLECT(ScaleBtnEffect)
};
