#pragma once
#include "engine/world/behaviour.h"
#include "game/screens/SideGame.h"

class Fire;

// The garden's screen: a hand shows the child where to spray (hold, and drag the sprinkler onto
// the flames) whenever no finger is down for a moment. The fire is out once every quantity its
// records vary has stayed at its minimum for `outFor` seconds: then the garden cheers and
// celebrates, the fire stops growing back for good, and Replay and Home come up.
class Garden_Scene : public SideGame {
 public:
  Garden_Scene() : SideGame("garden") {}

  eng::GameObject hint;     // the hand, its fingertip at the object
  eng::Vec3 hintFrom{};     // where the hand presses...
  eng::Vec3 hintTo{};       // ...and where it drags to
  float hintDelay = 2.5f;   // seconds without a finger before the hand shows again
  eng::GameObject fire;     // the object carrying the Fire
  float outFor = 0.5f;      // seconds at the minimum that count as out
  eng::GameObject cheer;    // stars and a sound when it goes out

  void started() override;
  void frame() override;

 private:
  void showHint();
  void hideHint();
  bool atMinimum(const Fire& f) const;
  void putOut(Fire& f);
  eng::Task celebrate();

  double idleSince_ = 0;
  double lowSince_ = -1;
  bool hintShown_ = false;
  bool out_ = false;

  ENG_REFLECT(Garden_Scene, ENG_FIELD(hint), ENG_FIELD(hintFrom), ENG_FIELD(hintTo), ENG_FIELD(hintDelay),
              ENG_FIELD(fire), ENG_FIELD(outFor), ENG_FIELD(cheer), ENG_HANDLER(Home_buttonBtnAction),
              ENG_HANDLER(Replay_buttonBtnAction))
};
