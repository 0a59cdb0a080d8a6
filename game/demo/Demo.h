#pragma once
#include "engine/world/behaviour.h"

// The engine's demo screen: a spinning wheel, a button that reverses it, and a ticking sequence.
class Demo : public eng::Behaviour {
 public:
  float spinSpeed = 90;  // degrees per second

  void started() override;
  void frame() override;

 private:
  eng::Task tick();
  void Spin_ButtonBtnAction();
  int ticks_ = 0;

  ENG_REFLECT(Demo, ENG_FIELD(spinSpeed), ENG_HANDLER(Spin_ButtonBtnAction))
};
