#pragma once
#include "engine/behaviour/behaviour.h"

// Bobs a hint between where it stands and an offset the scene gives.
class IndicatorEffect : public eng::Behaviour {
 public:
  float xAxis = 0;
  float yAxis = 0;
  float time = 0;  // seconds for one way

  void started() override;

 private:
  eng::Task toandfro();

  ENG_REFLECT(IndicatorEffect, ENG_FIELD(xAxis), ENG_FIELD(yAxis), ENG_FIELD(time))
};
