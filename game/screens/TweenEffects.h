#pragma once
// The attention effects that are one tween each, started with the behaviour: which tween and its
// numbers are a row of one table (TweenEffects.cpp), keyed by the behaviour's name, so each
// effect below is only its name and, for two, the fields the scene sets.
#include "engine/world/behaviour.h"

class TweenEffect : public eng::Behaviour {
 public:
  void started() override;

 protected:
  // What the scene may set, for the effects whose tables name them.
  float x = 0;
  float y = 0;
  float time = 0;

 private:
  void start();
  eng::Task settleThenStart(double seconds);
};

// Rocks a hint arrow a little to and fro about z.
class ArrowEffect : public TweenEffect {
  ENG_REFLECT(ArrowEffect)
};

// Wobbles a button between +5 and -1 degrees so a child notices it.
class ButtonEffect : public TweenEffect {
  ENG_REFLECT(ButtonEffect)
};

// Springs a button between its scene scale and 1; only visible when the scene scale is not 1.
class ButtonPinPong : public TweenEffect {
  ENG_REFLECT(ButtonPinPong)
};

// Bobs a pointing-down arrow 0.2 below where it stands.
class DownArrowEffect : public TweenEffect {
  ENG_REFLECT(DownArrowEffect)
};

// A faint horizontal breathing: x scale down to 0.98 and back.
class Effect : public TweenEffect {
  ENG_REFLECT(Effect)
};

// Bobs a hint between where it stands and an offset the scene gives (`time`: seconds for one way).
class IndicatorEffect : public TweenEffect {
  ENG_REFLECT(IndicatorEffect, ::eng::Member::field("xAxis", &Self::x), ::eng::Member::field("yAxis", &Self::y),
              ENG_FIELD(time))
};

// Slides the object one unit along its own x and back, resting 0.1 s at each end.
class MoveSample : public TweenEffect {
  ENG_REFLECT(MoveSample)
};

// Jolts the object's scale over and over; the scene sets the amount and the time of one punch.
class punchScale : public TweenEffect {
  ENG_REFLECT(punchScale, ENG_FIELD(x), ENG_FIELD(y), ENG_FIELD(time))
};

// Spins a button clockwise for about forty turns, then leaves it standing.
class Rotation : public TweenEffect {
  ENG_REFLECT(Rotation)
};

// Pulses a button up to 1.1 and back with a springy ease.
class ScaleBtnEffect : public TweenEffect {
  ENG_REFLECT(ScaleBtnEffect)
};
