#pragma once
#include <vector>

#include "engine/core/event.h"
#include "engine/world/behaviour.h"
#include "game/screens/SideGame.h"

// Bath time for the muddy tractor: soap the mud off, sponge up the shine, dry it with the towel,
// paint over the chips and rust. One tool at a time pops up on the bench while a hand shows
// where to rub it; each finished job cheers, and the last one brings a celebration, Replay and
// Home.
class Bath_Scene : public SideGame {
 public:
  Bath_Scene() : SideGame("bath") {}

  int mudSpots = 10;   // the soap's messages that finish its job
  int paintSpots = 9;  // the brush's

  void started() override;
  void destroyed() override;

 private:
  void MudOff(eng::SpriteRef spot);
  void Rinsed();
  void Dried();
  void Painted();

  void cheer();
  void finishJob();
  void restartHint(double after);
  eng::Task hint(double after);
  eng::Task celebrate();
  eng::Vec3 hintTarget();
  // One stretch of the hand's rub: where the tool goes, and in how long.
  struct Stroke {
    eng::Vec3 to;
    double time;
  };
  std::vector<Stroke> rubFrom(eng::Vec3 rest);

  int job_ = 0;
  int mud_ = 0, paint_ = 0;
  bool held_ = false;
  std::vector<eng::GameObject> mudLeft_;
  struct Listening {
    eng::GameObject tool;
    eng::Event::Ticket down = 0, up = 0;
  };
  std::vector<Listening> listening_;

  ENG_REFLECT(Bath_Scene, ENG_FIELD(mudSpots), ENG_FIELD(paintSpots), ENG_HANDLER(MudOff), ENG_HANDLER(Rinsed),
              ENG_HANDLER(Dried), ENG_HANDLER(Painted), ENG_HANDLER(Replay_buttonBtnAction),
              ENG_HANDLER(Home_buttonBtnAction))
};
