/*
 * Takes hold on press and lets go on release, leaving the sorting order alone.
 */
#include "game/tools/DragAlphaIN.h"

#include "engine/world/world.h"

void DragAlphaIN::pressBegan() {
  takeHold();
  ActionDownEvent.raise();
}

void DragAlphaIN::pressEnded() {
  letGo();
  ActionUpEvent.raise();
}
