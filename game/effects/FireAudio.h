#pragma once
#include "engine/world/behaviour.h"

// The fire's crackle, as loud as the fire is bright: twice the alpha of the emitter beside it.
class FireAudio : public eng::Behaviour {
 public:
  void frame() override;

  ENG_REFLECT(FireAudio)
};
