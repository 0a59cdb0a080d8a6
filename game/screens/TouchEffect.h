#pragma once
#include <string>
#include <vector>

#include "engine/world/behaviour.h"

// Something on screen that answers a touch: its own sound plays, its scale jolts (x, y) and
// wobbles back over `time`, and its animator plays `clip` (when set). A touch while it is still
// answering is let be, so the jolt always wobbles back to the scale it started from.
//
// With `drawn`, the answer is drawn and never written into a transform or the game's state, as a
// button's pressed look is: it comes to a touch on its picture that lands on no collider (no
// button, no tool), the topmost such picture under the finger answering, and what it names in
// `together` (comma-separated objects, such as a body's separate wheels) jolts with it, about its
// origin, and what it names in `apart` keeps still though it rides on it (a trailer that has
// come loose). `sound` is a clip played for it instead of its own sound source. With `sparkle` too it
// stands for the bare scenery: a touch that no drawn picture takes gets a sparkle where it landed.
// With `pop` (seconds), a drawn one pops instead of jolting: a burst where it was, then it is
// drawn away that long and grows back, and while it is away a touch there finds the scenery.
class TouchEffect : public eng::Behaviour {
 public:
  float x = 0.1f;
  float y = 0.1f;
  float time = 0.5f;
  std::string clip;
  bool drawn = false;
  bool sparkle = false;
  std::string sound;
  std::string together;
  std::string apart;
  float pop = 0;

  void pressBegan() override;
  void frame() override;

  ENG_REFLECT(TouchEffect, ENG_FIELD(x), ENG_FIELD(y), ENG_FIELD(time), ENG_FIELD(clip), ENG_FIELD(drawn),
              ENG_FIELD(sparkle), ENG_FIELD(sound), ENG_FIELD(together),
              ENG_FIELD(apart), ENG_FIELD(pop))

 private:
  // Whether this one's picture is what a touch at `at` lands on, and how high it is drawn.
  bool takes(eng::Vec3 at, int& order) const;
  void answerDrawn(eng::Vec3 at);
  std::vector<eng::GameObject> named(const std::string& names);
  double busyUntil_ = -1;
};
