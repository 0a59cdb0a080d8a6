#pragma once
// One entry of a fire's list: which of an emitter's and a light's quantities grow and shrink,
// between which limits and how fast. Limits are tested strictly and results are not clamped,
// so a value may pass its limit by one step.
#include "engine/world/behaviour.h"

struct ParticleHelper {
  eng::EmitterRef part;   // start-colour alpha and emission rate
  eng::GameObject light;  // light: intensity and range
  bool varyAlpha = false;
  bool varyEmission = false;
  bool varyIntensity = false;
  bool varyRange = false;
  float minAlpha = 0, maxAlpha = 0;
  float alphaIncreaseRate = 0, alphaDecreaseRate = 0;
  float alphaVariation = 0;
  float minEmission = 0, maxEmission = 0;
  float emissionIncreaseRate = 0, emissionDecreaseRate = 0;
  float emissionVariation = 0;
  float minIntensity = 0, maxIntensity = 0;
  float intensityIncreaseRate = 0, intensityDecreaseRate = 0;
  float intensityVariation = 0;
  float minRange = 0, maxRange = 0;
  float rangeIncreaseRate = 0, rangeDecreaseRate = 0;
  float rangeVariation = 0;

  void IncreaseAlpha();
  void DecreaseAlpha();
  void IncreaseEmission();
  void DecreaseEmission();
  void IncreaseIntensity();
  void DecreaseIntensity();
  void IncreaseRange();
  void DecreaseRange();

  ENG_RECORD(ParticleHelper, ENG_FIELD(part), ENG_FIELD(light), ENG_FIELD(varyAlpha), ENG_FIELD(varyEmission),
             ENG_FIELD(varyIntensity), ENG_FIELD(varyRange), ENG_FIELD(minAlpha), ENG_FIELD(maxAlpha),
             ENG_FIELD(alphaIncreaseRate), ENG_FIELD(alphaDecreaseRate), ENG_FIELD(alphaVariation),
             ENG_FIELD(minEmission), ENG_FIELD(maxEmission), ENG_FIELD(emissionIncreaseRate),
             ENG_FIELD(emissionDecreaseRate), ENG_FIELD(emissionVariation), ENG_FIELD(minIntensity),
             ENG_FIELD(maxIntensity), ENG_FIELD(intensityIncreaseRate), ENG_FIELD(intensityDecreaseRate),
             ENG_FIELD(intensityVariation), ENG_FIELD(minRange), ENG_FIELD(maxRange), ENG_FIELD(rangeIncreaseRate),
             ENG_FIELD(rangeDecreaseRate), ENG_FIELD(rangeVariation))
};
