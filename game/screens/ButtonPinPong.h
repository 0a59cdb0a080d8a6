#pragma once
#include "engine/behaviour/behaviour.h"

// Springs a button between its scene scale and 1; only visible when the scene scale is not 1.
class ButtonPinPong : public eng::Behaviour {
 public:
  void started() override;

  ENG_REFLECT(ButtonPinPong)
};
