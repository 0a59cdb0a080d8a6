#pragma once
#include "engine/world/behaviour.h"

// Holds the game's master volume at `fade`, from silence when it is created; something else
// (the scene's value, or an animation of the field) moves `fade`.
class FadeInAudio : public eng::Behaviour {
 public:
  float fade = 0;

  void created() override;
  void frame() override;

  ENG_REFLECT(FadeInAudio, ENG_FIELD(fade))
};
