#pragma once
#include "engine/behaviour/behaviour.h"

// The garden's screen: a hand shows the child what to do (hold, and drag the sprinkler over the
// barrel) whenever no finger is down for a moment, and the garden cheers each time the fire
// goes out.
class Garden_Scene : public eng::Behaviour {
 public:
  eng::GameObject hint;     // the hand, its fingertip at the object
  eng::Vec3 hintFrom{};     // where the hand presses...
  eng::Vec3 hintTo{};       // ...and where it drags to
  float hintDelay = 2.5f;   // seconds without a finger before the hand shows again
  eng::EmitterRef flames;   // the fire is out when these are gone
  eng::GameObject cheer;    // stars and a sound when it goes out

  void started() override;
  void frame() override;

 private:
  void showHint();
  void hideHint();
  bool fireOut() const;

  double idleSince_ = 0;
  bool hintShown_ = false;
  bool cheered_ = false;

  ENG_REFLECT(Garden_Scene, ENG_FIELD(hint), ENG_FIELD(hintFrom), ENG_FIELD(hintTo), ENG_FIELD(hintDelay),
              ENG_FIELD(flames), ENG_FIELD(cheer))
};
