/*
 * Steps each record's enabled quantities up in frame() and down in turnDown(); when both run in
 * one frame, the net change is their difference.
 */
#include "game/effects/Fire.h"

void Fire::frame() {
  for (ParticleHelper& p : particles) {
    if (p.varyAlpha) p.IncreaseAlpha();
    if (p.varyEmission) p.IncreaseEmission();
    if (p.varyIntensity) p.IncreaseIntensity();
    if (p.varyRange) p.IncreaseRange();
  }
}

void Fire::turnDown() {
  for (ParticleHelper& p : particles) {
    if (p.varyAlpha) p.DecreaseAlpha();
    if (p.varyEmission) p.DecreaseEmission();
    if (p.varyIntensity) p.DecreaseIntensity();
    if (p.varyRange) p.DecreaseRange();
  }
}
