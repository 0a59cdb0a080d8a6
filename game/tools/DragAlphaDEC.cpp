/*
 * A press lifts the tool and its stars in the drawing order, and release lowers the tool back to
 * its start.
 */
#include "game/tools/DragAlphaDEC.h"


void DragAlphaDEC::pressBegan() {
  setSortingOrder(20);
  if (stars) stars->sortingOrder = 200;
  takeHold();
  eng::Vec3 p = gameObject().position();
  setPosOnUP = {p.x, p.y};
  ActionDownEvent.raise();
}

void DragAlphaDEC::pressEnded() {
  setSortingOrder(10);
  letGo();
  gameObject().setPosition({setPosOnUP.x, setPosOnUP.y, 0});
  ActionUpEvent.raise();
}
