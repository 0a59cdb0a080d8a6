/*
 * A press takes hold, and release lets go without moving the tool.
 */
#include "game/tools/DragAlphaIN.h"


void DragAlphaIN::pressBegan() {
  takeHold();
  ActionDownEvent.raise();
}

void DragAlphaIN::pressEnded() {
  letGo();
  ActionUpEvent.raise();
}
