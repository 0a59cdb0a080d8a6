/*
 * Copies brightness into volume each frame: alpha 0.3 gives 0.6.
 */
#include "game/effects/FireAudio.h"


void FireAudio::frame() { gameObject().sound().setVolume(2 * gameObject().particles().startColor.a); }
