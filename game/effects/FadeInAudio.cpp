/*
 * Rewrites the volume every frame, so a value set elsewhere soon gives way.
 */
#include "game/effects/FadeInAudio.h"

#include "engine/world/world.h"

void FadeInAudio::created() { world().audio().setMasterVolume(0); }
void FadeInAudio::frame() { world().audio().setMasterVolume(fade); }
