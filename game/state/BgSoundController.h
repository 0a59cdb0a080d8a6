#pragma once
#include "engine/world/behaviour.h"

// Keeps one music object alive for the whole run; copies that later scenes bring destroy themselves.
class BgSoundController : public eng::Behaviour {
 public:
  static eng::BehaviourRef<BgSoundController> Instance() { return instance; }
  void created() override;

 private:
  static inline eng::BehaviourRef<BgSoundController> instance;

  ENG_REFLECT(BgSoundController)
};
