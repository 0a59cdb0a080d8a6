#pragma once
#include "game/screens/BackgroundScroller.h"

// The celebration: endless scenery, particles and a cheer; after 3 s the captions and the
// spinning Home and Replay buttons appear.
class Final_Scene : public BackgroundScroller {
 public:
  Final_Scene() : BackgroundScroller(2) {}
  void started() override;
  void destroyed() override;

 private:
  eng::Task delay();
  void Home_buttonBtnAction();
  void Replay_buttonBtnAction();

  ENG_REFLECT(Final_Scene, ENG_HANDLER(moveBackgrounds1), ENG_HANDLER(moveBackground2),
              ENG_HANDLER(Home_buttonBtnAction), ENG_HANDLER(Replay_buttonBtnAction))
};
