/*
 * Answers touches by two routes: pressBegan serves touches on a collider, while drawn effects look
 * in frame for a touch that hit none. There each drawn effect searches the whole scene with takes
 * and comes to the same winner, so only that one goes on to answerDrawn. Both routes use
 * busyUntil_ to hold off a new answer while the last still runs.
 */
#include "game/screens/TouchEffect.h"

#include <algorithm>
#include <climits>
#include <string_view>
#include <vector>

#include "engine/world/tweens.h"
#include "engine/world/world.h"

using eng::tween::Args;

void TouchEffect::pressBegan() {
  if (drawn) return;  // drawn answers come to touches on no collider, in `frame`
  double now = world().time();
  // The tiny margin keeps rounding from refusing a touch just as the answer ends: one begun at 2.5
  // with time 0.5 frees the object at 3.0.
  if (now + 1e-9 < busyUntil_) return;
  busyUntil_ = now + std::max(0.0f, time);
  eng::GameObject self = gameObject();
  if (self.hasSound()) self.sound().play();
  if (x != 0 || y != 0) eng::tween::punchScale(self, Args().x(x).y(y).time(time));
  if (!clip.empty() && self.data().animator) self.animator().play(clip);
}

bool TouchEffect::takes(eng::Vec3 at, int& order) const {
  if (sparkle) {
    order = INT_MIN;  // under every picture: the scenery takes what nothing else does
    return true;
  }
  eng::GameObject self = gameObject();
  if (!self.hasSprite() || !self.activeInHierarchy() || self.lossyScale().x == 0) return false;
  const eng::Sprite& s = self.sprite();
  // A picture that is popped away or still growing back is passed over, so the touch falls to
  // whatever lies beneath.
  if (!s.visible || s.color.a <= 0 || world().presses().poppedScale(self.id()) < 1) return false;
  eng::Bounds b = self.spriteWorldBounds();
  order = s.sortingOrder;
  return b.min.x < at.x && at.x < b.max.x && b.min.y < at.y && at.y < b.max.y;
}

void TouchEffect::frame() {
  if (!drawn || !world().presses().bareTouchThisFrame()) return;
  eng::Vec3 at = world().presses().bareTouchPoint();
  // The topmost drawn picture under the finger; of equal ones the one drawn last, later in the scene.
  const TouchEffect* top = nullptr;
  int topOrder = INT_MIN;
  for (eng::GameObject o : world().graph().objectsInOrder()) {
    const TouchEffect* t = o.behaviour<TouchEffect>();
    int order = 0;
    if (!t || !t->drawn || !t->takes(at, order)) continue;
    // With orders 5, 7 and 7 the third wins, because an equal order replaces the earlier one.
    if (!top || order >= topOrder) top = t, topOrder = order;
  }
  if (top == this) answerDrawn(at);
}

std::vector<eng::GameObject> TouchEffect::named(const std::string& names) {
  std::vector<eng::GameObject> out;
  for (size_t from = 0; from < names.size();) {
    // A missing comma is clamped to the string's end, so the last name needs none. "a,,b" gives a
    // and b; spaces are not trimmed.
    size_t comma = std::min(names.find(',', from), names.size());
    std::string_view name(names.data() + from, comma - from);
    if (!name.empty()) out.push_back(find(std::string(name)));
    from = comma + 1;
  }
  return out;
}

void TouchEffect::answerDrawn(eng::Vec3 at) {
  double now = world().time();
  // Sparkles skip the wait, so quick touches on the scenery are each answered.
  if (!sparkle && now + 1e-9 < busyUntil_) return;
  busyUntil_ = now + std::max(0.0f, time);
  eng::GameObject self = gameObject();
  if (sparkle) {
    world().presses().answerTouch({}, at, {}, time);
  } else if (pop > 0) {
    world().presses().popTouch(self, time, pop);
  } else {
    std::vector<eng::GameObject> objects = named(together);
    objects.insert(objects.begin(), self);
    world().presses().answerTouch(std::move(objects), self.position(), {x, y}, time, named(apart));
  }
  if (!sound.empty()) world().audio().playOneShot(sound, at);
  else if (self.hasSound()) self.sound().play();
  if (!clip.empty() && self.data().animator) self.animator().play(clip);
}
