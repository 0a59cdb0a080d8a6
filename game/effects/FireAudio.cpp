#include "game/effects/FireAudio.h"

#include "engine/scene/world.h"

void FireAudio::frame() { gameObject().sound().setVolume(2 * gameObject().particles().startColor.a); }
