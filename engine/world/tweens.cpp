/*
 * Each call finds the tween system through the handle's world and hands it the object, the kind of
 * tween and the arguments unchanged.
 */
#include "engine/world/tweens.h"

namespace eng::tween {

void moveTo(GameObject obj, const Args& a) { tweensOf(obj).start(obj, Kind::MoveTo, a); }
void moveBy(GameObject obj, const Args& a) { tweensOf(obj).start(obj, Kind::MoveBy, a); }
void scaleTo(GameObject obj, const Args& a) { tweensOf(obj).start(obj, Kind::ScaleTo, a); }
void rotateTo(GameObject obj, const Args& a) { tweensOf(obj).start(obj, Kind::RotateTo, a); }
void punchScale(GameObject obj, const Args& a) { tweensOf(obj).start(obj, Kind::PunchScale, a); }
void stop(GameObject obj) {
  // Needed because tweensOf checks only that the world still exists, not the object.
  obj.data();  // a missing object fails the step
  tweensOf(obj).stopAll(obj.id());
}

}  // namespace eng::tween
