/*
 * Common ground for tools dragged over a target to fade a sprite in or out, and one simple tool
 * built on it. takeHold records how far the object is from the pointer, follow keeps that
 * distance, and letGo brings the cursor back. While the tool is over its area, rub raises a
 * counter until the work is done, then messages the target.
 */
#include "game/tools/AlphaDragTool.h"

#include "engine/world/world.h"

void AlphaDragTool::created() {
  eng::ObjectData& d = gameObject().data();
  if (!d.collider3D && !d.collider2D)
    world().log().error(typeInfo().name + " on \"" + d.name + "\" has no collider, so no press reaches it");
  hasSprite_ = d.sprite != nullptr;
  if (drawsOnTop() && !hasSprite_)
    world().log().error(typeInfo().name + " on \"" + d.name + "\" has no sprite to raise while it is held");
}

void AlphaDragTool::destroyed() {
  // Gone in the middle of a press (a scene load), so no pressEnded will bring the cursor back.
  if (holding_) letGo();
}

void AlphaDragTool::takeHold() {
  offset = gameObject().position() - world().presses().pointerWorldPoint();
  world().pointer().setCursorVisible(false);
  holding_ = true;
}

void AlphaDragTool::follow() { gameObject().setPosition(world().presses().pointerWorldPoint() + offset); }

void AlphaDragTool::letGo() {
  world().pointer().setCursorVisible(true);
  holding_ = false;
}

void AlphaDragTool::setSortingOrder(int order) const {
  if (hasSprite_) gameObject().sprite().sortingOrder = order;
}

void AlphaDragTool::rub(float& counter, bool& done, float step, bool fadesIn, const eng::SpriteRef& spr, bool passSprite) {
  // Tested before the step, so the finish runs on the call after the counter passes 1. From 0 at
  // 0.005 a call, that takes about 200 calls.
  if (counter > 1) {
    done = true;
    if (sound) sound->stop();
    if (stars) stars->play();
    // Back at 1 the test no longer holds, so callers must check `done` or the rubbing starts
    // again.
    counter = 1;
    if (targetObject.alive() && !actionName.empty()) {
      eng::World& w = world();
      // A receiver that fails must not cost the slots after this one their frame.
      w.behaviours().guarded("message " + actionName, [&] {
        if (passSprite) w.behaviours().sendMessage(targetObject, actionName, spr.gameObject());
        else w.behaviours().sendMessage(targetObject, actionName);
      });
    }
    return;
  }
  counter += step;
  if (sound && !sound->isPlaying()) sound->play();
  if (spr) spr->color = {1, 1, 1, fadesIn ? counter : 1.0f - counter};
}

bool AlphaDragTool::inRect(eng::Vec3 p, float minX, float minY, float maxX, float maxY) {
  return minX < p.x && minY < p.y && p.x < maxX && p.y < maxY;
}

bool AlphaDragTool::inSpriteBox(eng::Vec3 p, const eng::SpriteRef& spr) {
  eng::Vec3 s = spr.gameObject().position();
  eng::Vec2 lo = spr->boundsMin(), hi = spr->boundsMax();
  // Half the bounds on each side: a sprite at x 5 with bounds -2 to 2 gives 4 to 6.
  return inRect(p, s.x + lo.x / 2, s.y + lo.y / 2, s.x + hi.x / 2, s.y + hi.y / 2);
}

AlphaDragTool::Place AlphaDragTool::placeFor(const eng::SpriteRef& spr, eng::Vec3 testPoint) const {
  // Shifts the box so it bounds the tool's own position: a test point 1 to the right moves it 1
  // left.
  eng::Vec3 s = spr.gameObject().position() - (testPoint - gameObject().position());
  eng::Vec2 lo = spr->boundsMin(), hi = spr->boundsMax();
  return {{s.x + lo.x / 2, s.y + lo.y / 2, 0}, {s.x + hi.x / 2, s.y + hi.y / 2, 0}};
}

void SingleAlphaTool::pressDragged() {
  follow();
  // Needs follow first, so the test sees this drag's position.
  if (inRect(gameObject().position(), minX, minY, maxX, maxY) && !chk) rub(alphaVar, chk, 0.005f, fadesIn(), spr, false);
  ActionMoveEvent.raise();
}
