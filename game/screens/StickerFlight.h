#pragma once
#include <string>

#include "engine/world/behaviour.h"

namespace eng {
class World;
}

// A sticker just earned: it pops up big where it was earned, holds a moment so the child sees
// it, then flies off to the bottom left (where the title keeps the board's button), shrinking,
// and goes. Drawn only: it has no collider and changes nothing of the screen it crosses.
class StickerFlight : public eng::Behaviour {
 public:
  // Earns the sticker once and keeps it; only the first time does one fly, from `where`.
  static bool earn(eng::World& world, const std::string& sticker, eng::Vec3 where);

  void started() override;

  static constexpr double kSeconds = 1.9;  // from its pop to its going

  ENG_REFLECT(StickerFlight)

 private:
  eng::Task fly();
};
