#pragma once
#include "engine/world/behaviour.h"

// The workshop's demonstrating hand. After `idle` seconds without a touch it shows the next
// thing to do: it taps the task button that waits to be pressed, or carries a see-through copy
// of the tool that is out to where its arrow points and rubs (the towel) or holds it there. It
// goes the moment a finger touches the screen, and shows nothing while a task works by itself.
// It only moves its own object and the copy under it ("HintTool"); the tools stay as they are.
class WorkshopHint : public eng::Behaviour {
 public:
  float idle = 5;

  void started() override;
  void frame() override;

  ENG_REFLECT(WorkshopHint, ENG_FIELD(idle))

 private:
  enum class Demo { None, Tap, Rub, Hold };
  void choose();
  void hideHand();

  double lastTouch_ = 0;
  double cycleStart_ = -1;  // when the shown cycle began; below 0 while the hand is away
  Demo demo_ = Demo::None;
  eng::Vec3 from_{}, to_{};
};
