#pragma once
#include "engine/world/behaviour.h"

// One slow drift to the right, 30 s to x = 12.78, and the cloud stays there.
class CloudMovement : public eng::Behaviour {
 public:
  void started() override;

  ENG_REFLECT(CloudMovement)
};
