#include "game/effects/ParticleHelper.h"

#include "engine/scene/world.h"

namespace {

// Growth adds a random extra in [0, variation], both ends included; shrinking has none.
float grown(float value, float rate, float variation) {
  eng::World& w = eng::World::current();
  return value + rate * w.deltaTime() + w.random().range(0.0f, variation);
}
float shrunk(float value, float rate) { return value - rate * eng::World::current().deltaTime(); }

}  // namespace

void ParticleHelper::IncreaseAlpha() {
  eng::Color& c = part->startColor;
  if (c.a < maxAlpha) c.a = grown(c.a, alphaIncreaseRate, alphaVariation);
}
void ParticleHelper::DecreaseAlpha() {
  eng::Color& c = part->startColor;
  if (c.a > minAlpha) c.a = shrunk(c.a, alphaDecreaseRate);
}
void ParticleHelper::IncreaseEmission() {
  float& e = part->emissionRate;
  if (e < maxEmission) e = grown(e, emissionIncreaseRate, emissionVariation);
}
void ParticleHelper::DecreaseEmission() {
  float& e = part->emissionRate;
  if (e > minEmission) e = shrunk(e, emissionDecreaseRate);
}
void ParticleHelper::IncreaseIntensity() {
  float& i = light.light().intensity;
  if (i < maxIntensity) i = grown(i, intensityIncreaseRate, intensityVariation);
}
void ParticleHelper::DecreaseIntensity() {
  float& i = light.light().intensity;
  if (i > minIntensity) i = shrunk(i, intensityDecreaseRate);
}
void ParticleHelper::IncreaseRange() {
  float& r = light.light().range;
  if (r < maxRange) r = grown(r, rangeIncreaseRate, rangeVariation);
}
void ParticleHelper::DecreaseRange() {
  float& r = light.light().range;
  if (r > minRange) r = shrunk(r, rangeDecreaseRate);
}
