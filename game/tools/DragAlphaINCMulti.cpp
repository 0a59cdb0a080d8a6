/*
 * Each table row gives a slot its test point, step and fade direction, and the drag applies them
 * to every unfinished sprite under that point. The two place queries skip the same slots as the
 * drag, so they point only to work that can still progress.
 */
#include "game/tools/DragAlphaINCMulti.h"


namespace {

using T = DragAlphaINCMulti;

struct Slot {
  eng::SpriteRef T::*spr;
  float T::*counter;
  bool T::*done;
  bool atMarker;  // tested at rectSpr, else at the tool
  // Added per rubbing frame: 0.009 takes the counter past 1 after 112 frames and the next one
  // completes, while 0.005 needs about 200.
  float step;
  bool fadesIn;
};

constexpr Slot kSlot[T::kSlots] = {
    {&T::spr1, &T::alphaVar1, &T::chk1, true, 0.005f, true},   {&T::spr2, &T::alphaVar2, &T::chk2, true, 0.005f, true},
    {&T::spr3, &T::alphaVar3, &T::chk3, false, 0.009f, true},  {&T::spr4, &T::alphaVar4, &T::chk4, false, 0.005f, false},
    {&T::spr5, &T::alphaVar5, &T::chk5, false, 0.005f, false}, {&T::spr6, &T::alphaVar6, &T::chk6, false, 0.005f, false},
    {&T::spr7, &T::alphaVar7, &T::chk7, false, 0.005f, false}, {&T::spr8, &T::alphaVar8, &T::chk8, false, 0.005f, false},
    {&T::spr9, &T::alphaVar9, &T::chk9, false, 0.005f, false}};

}  // namespace

std::optional<eng::Vec3> DragAlphaINCMulti::nextPlace() const {
  for (const Slot& s : kSlot) {
    const eng::SpriteRef& spr = this->*s.spr;
    if (!spr || this->*s.done || (s.atMarker && !rectSpr)) continue;
    eng::Vec3 at = spr.gameObject().position();
    // Takes off the marker's lead over the tool: with the tool at x 3, the marker at 5 and the
    // sprite at 10, the brush must stand at 8.
    if (s.atMarker) at = at - (rectSpr.gameObject().position() - gameObject().position());
    return at;
  }
  return std::nullopt;
}

std::vector<AlphaDragTool::Place> DragAlphaINCMulti::openPlaces() const {
  std::vector<Place> open;
  for (const Slot& s : kSlot) {
    const eng::SpriteRef& spr = this->*s.spr;
    if (!spr || this->*s.done || (s.atMarker && !rectSpr)) continue;
    open.push_back(placeFor(spr, s.atMarker ? rectSpr.gameObject().position() : gameObject().position()));
  }
  return open;
}

void DragAlphaINCMulti::pressBegan() {
  setSortingOrder(20);
  takeHold();
  // Local, so release finds the same place under the parent even if the parent has moved
  // meanwhile.
  eng::Vec3 p = gameObject().localPosition();
  setPosOnUP = {p.x, p.y};
  ActionDownEvent.raise();
}

void DragAlphaINCMulti::pressDragged() {
  follow();
  // Read after follow(), so the slots are tested where the tool is now.
  eng::Vec3 self = gameObject().position();
  for (size_t i = 0; i < std::size(kSlot); ++i) {
    const Slot& s = kSlot[i];
    const eng::SpriteRef& spr = this->*s.spr;
    if (!spr || (s.atMarker && !rectSpr)) continue;
    eng::Vec3 p = s.atMarker ? rectSpr.gameObject().position() : self;
    if (!inSpriteBox(p, spr) || this->*s.done) continue;
    rub(this->*s.counter, this->*s.done, s.step, s.fadesIn, spr, i == 0 && sendObj);
  }
  ActionMoveEvent.raise();
}

void DragAlphaINCMulti::pressEnded() {
  setSortingOrder(10);
  gameObject().setLocalPosition({setPosOnUP.x, setPosOnUP.y, 0});
  letGo();
  ActionUpEvent.raise();
}
