/*
 * Copies brightness to loudness every frame: alpha 0.3 gives volume 0.6.
 */
#include "game/effects/FireAudio.h"

#include "engine/world/world.h"

void FireAudio::frame() { gameObject().sound().setVolume(2 * gameObject().particles().startColor.a); }
