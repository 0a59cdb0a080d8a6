#pragma once
#include "game/screens/BackgroundScroller.h"

// The story: the tractor drives in over scrolling scenery, crashes, and the Next button hops in.
class Story_scene : public BackgroundScroller {
 public:
  Story_scene() : BackgroundScroller(15) {}
  void started() override;
  void Destroy();

 private:
  eng::Task Bounce();
  eng::Task wait();
  void Next_ButttonBtnAction();
  void Next_ButtonbtnAction();
  void Previous_ButtonbtnAction();
  void Back_buttonBtnAction();

  ENG_REFLECT(Story_scene, ENG_HANDLER(Destroy), ENG_HANDLER(moveBackgrounds1), ENG_HANDLER(moveBackground2),
              ENG_HANDLER(Next_ButttonBtnAction), ENG_HANDLER(Next_ButtonbtnAction),
              ENG_HANDLER(Previous_ButtonbtnAction), ENG_HANDLER(Back_buttonBtnAction))
};
