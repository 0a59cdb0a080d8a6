#pragma once
#include "engine/world/behaviour.h"

// The weld: whatever enters the trigger over the cracks starts the welding, is pushed out to the
// left at its own height, and the workshop closes the task seven seconds later.
class CollisionScript : public eng::Behaviour {
 public:
  void triggerEntered(eng::GameObject other) override;

  ENG_REFLECT(CollisionScript)
};
