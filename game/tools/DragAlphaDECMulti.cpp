/*
 * A press remembers where the tool stands, each drag frame moves it and then rubs every unfinished
 * sprite that holds the marker, and release puts it back. One table ties a slot's sprite, counter
 * and done flag together, so the drag and the list of open places walk the slots in the same
 * order.
 */
#include "game/tools/DragAlphaDECMulti.h"

#include "engine/world/world.h"

namespace {

struct Slot {
  eng::SpriteRef DragAlphaDECMulti::*spr;
  float DragAlphaDECMulti::*counter;
  bool DragAlphaDECMulti::*done;
};

using T = DragAlphaDECMulti;
constexpr Slot kSlot[T::kSlots] = {
    {&T::spr1, &T::alphaVar1, &T::chk1}, {&T::spr2, &T::alphaVar2, &T::chk2},   {&T::spr3, &T::alphaVar3, &T::chk3},
    {&T::spr4, &T::alphaVar4, &T::chk4}, {&T::spr5, &T::alphaVar5, &T::chk5},   {&T::spr6, &T::alphaVar6, &T::chk6},
    {&T::spr7, &T::alphaVar7, &T::chk7}, {&T::spr8, &T::alphaVar8, &T::chk8},   {&T::spr9, &T::alphaVar9, &T::chk9},
    {&T::spr10, &T::alphaVar10, &T::chk10}};

}  // namespace

std::vector<AlphaDragTool::Place> DragAlphaDECMulti::openPlaces() const {
  std::vector<Place> open;
  // Without the marker no slot can advance, and the drag skips them all too.
  if (!rectSpr) return open;
  for (const Slot& s : kSlot)
    if (this->*s.spr && !(this->*s.done)) open.push_back(placeFor(this->*s.spr, rectSpr.gameObject().position()));
  return open;
}

void DragAlphaDECMulti::pressBegan() {
  setSortingOrder(20);
  if (stars) stars->sortingOrder = 200;
  takeHold();
  eng::Vec3 p = gameObject().position();
  setPosOnUP = {p.x, p.y};
  if (gameObject().name() == "soap") {
    bubbles_ = find("bubbles");
    // Without bubbles the press still goes on: one error line, then the event.
    world().behaviours().guarded(typeInfo().name + ".pressBegan", [&] { bubbles_.particles().play(); });
  }
  ActionDownEvent.raise();
}

void DragAlphaDECMulti::pressDragged() {
  follow();
  for (const Slot& s : kSlot) {
    const eng::SpriteRef& spr = this->*s.spr;
    if (!spr || !rectSpr) continue;
    if (!inSpriteBox(rectSpr.gameObject().position(), spr) || this->*s.done) continue;
    // Overlapping slots advance in the same frame. With a step of 0.25 the counter reaches 1.25
    // after five rubbing frames, and the sixth completes.
    rub(this->*s.counter, this->*s.done, decreasingValue, false, spr, sendObj);
  }
  ActionMoveEvent.raise();
}

void DragAlphaDECMulti::pressEnded() {
  setSortingOrder(10);
  gameObject().setPosition({setPosOnUP.x, setPosOnUP.y, 0});
  // The bubbles this press started; a press that found none has already said so.
  if (bubbles_.alive() && bubbles_.hasParticles()) bubbles_.particles().stop();
  // Forgotten here, so a release stops only what its own press started.
  bubbles_ = {};
  letGo();
  ActionUpEvent.raise();
}
