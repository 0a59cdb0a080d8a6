#pragma once
#include "engine/behaviour/behaviour.h"

// Bobs a pointing-down arrow 0.2 below where it stands.
class DownArrowEffect : public eng::Behaviour {
 public:
  void started() override;

  ENG_REFLECT(DownArrowEffect)
};
