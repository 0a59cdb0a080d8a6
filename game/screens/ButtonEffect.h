#pragma once
#include "engine/behaviour/behaviour.h"

// Wobbles a button between +5 and -1 degrees so a child notices it.
class ButtonEffect : public eng::Behaviour {
 public:
  void started() override;

  ENG_REFLECT(ButtonEffect)
};
