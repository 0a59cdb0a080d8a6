#pragma once
#include "engine/behaviour/behaviour.h"

// A faint horizontal breathing: x scale down to 0.98 and back.
class Effect : public eng::Behaviour {
 public:
  void started() override;

  ENG_REFLECT(Effect)
};
