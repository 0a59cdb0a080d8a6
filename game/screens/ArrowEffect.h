#pragma once
#include "engine/behaviour/behaviour.h"

// Rocks a hint arrow a little to and fro about z.
class ArrowEffect : public eng::Behaviour {
 public:
  void started() override;

  ENG_REFLECT(ArrowEffect)
};
