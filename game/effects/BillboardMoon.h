#pragma once
#include "engine/world/behaviour.h"

// Keeps the moon facing `cam`, world up kept up.
class BillboardMoon : public eng::Behaviour {
 public:
  eng::GameObject cam;

  void frame() override;

  ENG_REFLECT(BillboardMoon, ENG_FIELD(cam))
};
