/*
 * Steps an emitter's alpha and emission rate and a light's intensity and range. Each method takes
 * a reference to the live value, tests it against its limit and writes one step back through grown
 * or shrunk. The vary flags are not read here, so choosing which quantities move is left to the
 * caller.
 */
#include "game/effects/ParticleHelper.h"

#include "engine/world/world.h"

namespace {

// Growth adds a random extra in [0, variation], both ends included; shrinking has none. The
// clock and the dice are those of the world the effect's object lives in.
float grown(eng::World& w, float value, float rate, float variation) {
  // The rate is per second but the random extra is per call: rate 0.5 over 0.02 s adds 0.01, and
  // variation 0.1 adds up to 0.1 more however short the frame.
  return value + rate * w.deltaTime() + w.random().range(0.0f, variation);
}
float shrunk(eng::World& w, float value, float rate) { return value - rate * w.deltaTime(); }

}  // namespace

void ParticleHelper::IncreaseAlpha() {
  eng::Color& c = part->startColor;
  if (c.a < maxAlpha) c.a = grown(eng::worldOf(part.gameObject()), c.a, alphaIncreaseRate, alphaVariation);
}
void ParticleHelper::DecreaseAlpha() {
  eng::Color& c = part->startColor;
  if (c.a > minAlpha) c.a = shrunk(eng::worldOf(part.gameObject()), c.a, alphaDecreaseRate);
}
void ParticleHelper::IncreaseEmission() {
  float& e = part->emissionRate;
  if (e < maxEmission) e = grown(eng::worldOf(part.gameObject()), e, emissionIncreaseRate, emissionVariation);
}
void ParticleHelper::DecreaseEmission() {
  float& e = part->emissionRate;
  if (e > minEmission) e = shrunk(eng::worldOf(part.gameObject()), e, emissionDecreaseRate);
}
void ParticleHelper::IncreaseIntensity() {
  float& i = light.light().intensity;
  // The world comes from the light itself, so the light's methods never touch part.
  if (i < maxIntensity) i = grown(eng::worldOf(light), i, intensityIncreaseRate, intensityVariation);
}
void ParticleHelper::DecreaseIntensity() {
  float& i = light.light().intensity;
  if (i > minIntensity) i = shrunk(eng::worldOf(light), i, intensityDecreaseRate);
}
void ParticleHelper::IncreaseRange() {
  float& r = light.light().range;
  if (r < maxRange) r = grown(eng::worldOf(light), r, rangeIncreaseRate, rangeVariation);
}
void ParticleHelper::DecreaseRange() {
  float& r = light.light().range;
  if (r > minRange) r = shrunk(eng::worldOf(light), r, rangeDecreaseRate);
}
