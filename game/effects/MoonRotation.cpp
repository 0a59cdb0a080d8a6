/*
 * Turns about the object's own z axis, with one extra step at start.
 */
#include "game/effects/MoonRotation.h"

void MoonRotation::started() { gameObject().rotate({0, 0, -1}, eng::Space::Self); }
void MoonRotation::frame() { gameObject().rotate({0, 0, -1}, eng::Space::Self); }
