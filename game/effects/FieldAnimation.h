#pragma once
#include <string>

#include "engine/world/behaviour.h"

// A scene's animation of one number field of another behaviour on the same object: from `from`
// to `to` over `time` seconds after `delay`, in a straight line (FadeInAudio's `fade`, say).
class FieldAnimation : public eng::Behaviour {
 public:
  std::string behaviour;  // type name
  std::string field;
  float from = 0;
  float to = 1;
  float time = 1;
  float delay = 0;

  void started() override;
  void frame() override;

 private:
  void write(float value);
  double begin_ = 0;
  bool done_ = false;

  ENG_REFLECT(FieldAnimation, ENG_FIELD(behaviour), ENG_FIELD(field), ENG_FIELD(from), ENG_FIELD(to), ENG_FIELD(time),
              ENG_FIELD(delay))
};
