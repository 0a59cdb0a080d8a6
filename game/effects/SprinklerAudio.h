#pragma once
#include "engine/world/behaviour.h"

// The sprinkler's sound: a start clip on press, then the loop; on release the start clip stops
// and the loop fades to silence (and keeps playing, silent, until the next press).
class SprinklerAudio : public eng::Behaviour {
 public:
  float fadeSpeed = 0;     // volume per second taken off during the fade
  eng::SoundRef audioStart;  // plays once when spraying starts
  eng::SoundRef audioLoop;   // the looping spray

  void frame() override;

 private:
  eng::Task FadeOut();

  ENG_REFLECT(SprinklerAudio, ENG_FIELD(fadeSpeed), ENG_FIELD(audioStart), ENG_FIELD(audioLoop))
};
