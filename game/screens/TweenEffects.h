#pragma once
// The attention effects that are one tween each, started with the behaviour: which tween and its
// numbers are a row of one table (TweenEffects.cpp), chosen when the effect is made, so each
// effect below is only its name, its row and, for two, the fields the scene sets.
#include <cstdint>

#include "engine/world/behaviour.h"

// The effects, in the order of their rows.
enum class TweenEffectId : uint8_t {
  arrow, button, buttonPinPong, downArrow, breathe, indicator, moveSample, punch, rotation, scaleButton, count
};

class TweenEffect : public eng::Behaviour {
 public:
  void started() override;

 protected:
  explicit TweenEffect(TweenEffectId id) : id_(id) {}
  // What the scene sets, for the effects whose rows take it: the end (x, y) and the time of one
  // swing.
  struct FromScene {
    float x = 0, y = 0, time = 0;
  };
  virtual FromScene fromScene() const { return {}; }

 private:
  void start();
  eng::Task settleThenStart(double seconds);
  TweenEffectId id_;
};

// Rocks a hint arrow a little to and fro about z.
class ArrowEffect : public TweenEffect {
 public:
  ArrowEffect() : TweenEffect(TweenEffectId::arrow) {}

  ENG_REFLECT(ArrowEffect)
};

// Wobbles a button between +5 and -1 degrees so a child notices it.
class ButtonEffect : public TweenEffect {
 public:
  ButtonEffect() : TweenEffect(TweenEffectId::button) {}

  ENG_REFLECT(ButtonEffect)
};

// Springs a button between its scene scale and 1; only visible when the scene scale is not 1.
class ButtonPinPong : public TweenEffect {
 public:
  ButtonPinPong() : TweenEffect(TweenEffectId::buttonPinPong) {}

  ENG_REFLECT(ButtonPinPong)
};

// Bobs a pointing-down arrow 0.2 below where it stands.
class DownArrowEffect : public TweenEffect {
 public:
  DownArrowEffect() : TweenEffect(TweenEffectId::downArrow) {}

  ENG_REFLECT(DownArrowEffect)
};

// A faint horizontal breathing: x scale down to 0.98 and back.
class Effect : public TweenEffect {
 public:
  Effect() : TweenEffect(TweenEffectId::breathe) {}

  ENG_REFLECT(Effect)
};

// Bobs a hint between where it stands and an offset the scene gives (`time`: seconds for one way).
class IndicatorEffect : public TweenEffect {
 public:
  IndicatorEffect() : TweenEffect(TweenEffectId::indicator) {}

  ENG_REFLECT(IndicatorEffect, ENG_FIELD(xAxis), ENG_FIELD(yAxis), ENG_FIELD(time))

 protected:
  FromScene fromScene() const override { return {xAxis, yAxis, time}; }

 private:
  float xAxis = 0;
  float yAxis = 0;
  float time = 0;
};

// Slides the object one unit along its own x and back, resting 0.1 s at each end.
class MoveSample : public TweenEffect {
 public:
  MoveSample() : TweenEffect(TweenEffectId::moveSample) {}

  ENG_REFLECT(MoveSample)
};

// Jolts the object's scale over and over; the scene sets the amount and the time of one punch.
class punchScale : public TweenEffect {
 public:
  punchScale() : TweenEffect(TweenEffectId::punch) {}

  ENG_REFLECT(punchScale, ENG_FIELD(x), ENG_FIELD(y), ENG_FIELD(time))

 protected:
  FromScene fromScene() const override { return {x, y, time}; }

 private:
  float x = 0;
  float y = 0;
  float time = 0;
};

// Spins a button clockwise for about forty turns, then leaves it standing.
class Rotation : public TweenEffect {
 public:
  Rotation() : TweenEffect(TweenEffectId::rotation) {}

  ENG_REFLECT(Rotation)
};

// Pulses a button up to 1.1 and back with a springy ease.
class ScaleBtnEffect : public TweenEffect {
 public:
  ScaleBtnEffect() : TweenEffect(TweenEffectId::scaleButton) {}

  ENG_REFLECT(ScaleBtnEffect)
};
