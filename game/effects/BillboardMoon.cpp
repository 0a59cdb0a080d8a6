/*
 * Aims afresh every frame, so both the object and `cam` may move.
 */
#include "game/effects/BillboardMoon.h"

void BillboardMoon::frame() { gameObject().lookAt(cam.position(), {0, 1, 0}); }
