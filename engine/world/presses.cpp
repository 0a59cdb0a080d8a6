/*
 * Turns the pointer's state into hooks, button messages and answers to draw. Once a frame route
 * picks the object under a new press, holds it as the press target until release, and sends a
 * button's message through tapButton, on release or when its hold is full. Shakes, touch answers,
 * pops and hints are kept as time stamps; their readers work out the present value from the clock,
 * so those need no update per frame.
 */
#include "engine/world/presses.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/audio/audio.h"
#include "engine/core/errors.h"
#include "engine/core/pointer.h"
#include "engine/physics/physics3d.h"
#include "engine/scene/camera.h"
#include "engine/scene/clocks.h"
#include "engine/scene/scene_graph.h"
#include "engine/world/behaviours.h"
#include "engine/world/overlays.h"

namespace eng {

namespace {

// After an early release the hint stays this long, so a grown-up who tapped sees what to do.
constexpr double kHoldHintLinger = 2.5;

// Works in the object's own space, where the collider is upright whatever the object's rotation
// and scale. The depth given back is a world z, smaller being nearer. When a 2D collider misses, a
// 3D one on the same object is still tried.
bool hitsCollider(const SceneGraph& graph, const Camera& camera, SlotId id, const ObjectData& d, Vec3 worldPoint, float& depth) {
  Mat4 m = graph.worldMatrix(id);
  float det2 = m.m[0] * m.m[5] - m.m[1] * m.m[4];
  if (std::abs(det2) < 1e-9f) return false;  // hidden by a zero scale
  Mat4 inv = m.inverseAffine();
  Vec3 objPos = m.translation();
  if (d.collider2D) {
    Vec3 lp = inv.point({worldPoint.x, worldPoint.y, objPos.z});
    const Collider2D& c = *d.collider2D;
    float dx = lp.x - c.offset.x, dy = lp.y - c.offset.y;
    bool in = c.shape == Collider2D::Shape::Circle ? dx * dx + dy * dy <= c.radius * c.radius
                                                   : std::abs(dx) <= c.size.x / 2 && std::abs(dy) <= c.size.y / 2;
    // The press area is a second box about the same centre. Either box counts, so it can widen the
    // target but not shrink it.
    bool pressArea = c.press.x > 0 && c.press.y > 0;
    in = in || (pressArea && std::abs(dx) <= c.press.x / 2 && std::abs(dy) <= c.press.y / 2);
    if (in) {
      depth = objPos.z;
      return true;
    }
  }
  if (d.collider3D) {
    const Collider3D& c = *d.collider3D;
    Vec3 o = inv.point({worldPoint.x, worldPoint.y, camera.position.z});
    // Left unnormalised, so t stays a world distance along z: from a camera at z -10, a front face
    // at z -1 is entered at t 9 and gives depth -1.
    Vec3 dir = inv.vector({0, 0, 1});
    float tmin = -1e30f, tmax = 1e30f;
    for (int a = 0; a < 3; ++a) {
      float lo = c.center[a] - c.size[a] / 2, hi = c.center[a] + c.size[a] / 2;
      // A ray parallel to these faces would divide by almost zero below. It misses if it starts
      // outside them; otherwise they set no limit.
      if (std::abs(dir[a]) < 1e-9f) {
        if (o[a] < lo || o[a] > hi) return false;
        continue;
      }
      float t1 = (lo - o[a]) / dir[a], t2 = (hi - o[a]) / dir[a];
      if (t1 > t2) std::swap(t1, t2);
      // The latest entry and the earliest exit: spans 2 to 6 and 5 to 9 leave 5 to 6, while 2 to 4
      // and 5 to 9 leave nothing, a miss.
      tmin = std::max(tmin, t1);
      tmax = std::min(tmax, t2);
      if (tmin > tmax) return false;
    }
    depth = m.point(o + dir * tmin).z;
    return true;
  }
  return false;
}

}  // namespace

GameObject Presses::pick(Vec2 screenPx) {
  const Camera& camera = p_.camera;
  Vec3 p = camera.screenToWorld(screenPx);
  // A turned camera looks along a slanted ray: 3D colliders (planes included) are found by the
  // 3D world, with their depth along the view.
  std::vector<RayHit> hits3d;
  if (camera.turned()) hits3d = p_.physics3d.raycastAll(camera.ray(screenPx));
  GameObject best;
  float bestDepth = 1e30f;
  int bestOrder = 0;
  p_.graph.forEachObject([&](SlotId id, const ObjectData& d) {
    if ((!d.collider2D && !d.collider3D) || d.pendingDestroy) return;
    if (!p_.graph.activeInHierarchy(id)) return;
    float depth;
    if (camera.turned() && d.collider3D && !d.collider2D) {
      auto hit = std::find_if(hits3d.begin(), hits3d.end(), [&](const RayHit& h) { return h.object.id() == id; });
      if (hit == hits3d.end()) return;
      depth = camera.depth(hit->point);
    } else if (!hitsCollider(p_.graph, camera, id, d, p, depth)) {
      return;
    }
    int order = d.sprite ? d.sprite->sortingOrder : 0;
    // Depths within 1e-6 count as level and the higher sorting order wins; if that is level too,
    // the object visited first stays.
    if (!best.alive() || depth < bestDepth - 1e-6f || (std::abs(depth - bestDepth) <= 1e-6f && order > bestOrder)) {
      best = GameObject(id);
      bestDepth = depth;
      bestOrder = order;
    }
  });
  return best;
}

Vec3 Presses::pressPoint(GameObject obj) const {
  const ObjectData* d = p_.graph.data(obj.id());
  if (!d) throw NullReference(p_.graph.describe(obj.id()));
  Mat4 m = p_.graph.worldMatrix(obj.id());
  if (d->collider2D) return m.point({d->collider2D->offset.x, d->collider2D->offset.y, 0});
  if (d->collider3D) return m.point(d->collider3D->center);
  return m.translation();
}

void Presses::route(double dt) {
  auto hooks = [&](GameObject target, auto member, const char* name) {
    p_.behaviours.runHook(target.id(), name, [&](Behaviour& b) { (b.*member)(); });
  };
  const Pointer& pointer = p_.pointer;
  if (pointer.pressedThisFrame()) {
    // The target is chosen once here; later frames keep sending to it even when the finger has
    // moved off it.
    pressTarget_ = pick(pointer.screen());
    if (!pressTarget_.alive()) {
      bareTouch_ = true;
      bareTouchFrame_ = p_.clocks.frame();
      bareTouchAt_ = pointerWorldPoint();
    }
    if (pressTarget_.alive()) hooks(pressTarget_, &Behaviour::pressBegan, "pressBegan");
  } else if (pointer.held() && pressTarget_.alive()) {
    hooks(pressTarget_, &Behaviour::pressDragged, "pressDragged");
  }
  // The pressed look follows the finger; a button with a hold sends once held that long on it.
  const ObjectData* pd = pressTarget_.alive() ? p_.graph.data(pressTarget_.id()) : nullptr;
  const TapButton* held = pd && pd->button && pd->button->enabled ? pd->button.get() : nullptr;
  if (pointer.pressedThisFrame()) heldFor_ = 0, holdSent_ = false;
  buttonOver_ = held && pointer.held() && pick(pointer.screen()) == pressTarget_;
  if (held && held->hold > 0 && pointer.held()) {
    // The press frame itself adds no time, since its dt passed before the finger came down.
    if (!buttonOver_) heldFor_ = 0;  // sliding off starts the hold again
    else if (!pointer.pressedThisFrame()) heldFor_ += dt;
    if (!holdSent_) {
      hintButton_ = pressTarget_;
      hintUntil_ = time() + kHoldHintLinger;
    }
    // The tolerance absorbs rounding: ten steps of 0.1 add up to just under 1 and must still fill
    // a hold of 1. Once sent, holdSent_ blocks a second send until the next press.
    if (!holdSent_ && heldFor_ + 1e-9 >= held->hold) {
      holdSent_ = true;
      hintUntil_ = -1;
      tapButton(pressTarget_);
    }
  }
  if (pointer.releasedThisFrame()) {
    GameObject target = pressTarget_;
    // Cleared before pressEnded runs, so a hook that asks for the press target finds none.
    pressTarget_ = {};
    buttonOver_ = false;
    if (!target.alive()) return;
    hooks(target, &Behaviour::pressEnded, "pressEnded");
    // Looked up after the hook, which may have destroyed the object or taken its button away.
    ObjectData* d = p_.graph.data(target.id());
    if (!d || !d->button || d->button->handler.empty()) return;
    if (pick(pointer.screen()) != target) return;  // a tap ends where it began
    if (!d->button->enabled) {
      answerLocked(target);
      return;
    }
    if (d->button->hold > 0) return;  // sent when the hold was full, or not at all
    tapButton(target);
  }
}

// The caller must have checked that the object still has a button; nothing is tested here.
void Presses::answerLocked(GameObject button) {
  const TapButton& b = *p_.graph.data(button.id())->button;
  if (!b.lockedSound.empty()) p_.audio.playOneShot(b.lockedSound, p_.graph.worldMatrix(button.id()).translation());
  shaken_ = button;
  shakenAt_ = time();
}

Vec3 Presses::pointerWorldPoint() const { return p_.camera.screenToWorld(p_.pointer.screen(), 0); }

// bareTouch_ stays true after the first bare touch; the frame number is what makes it expire. The
// flag keeps frame 0 from counting before there was one.
bool Presses::bareTouchThisFrame() const { return bareTouch_ && bareTouchFrame_ == p_.clocks.frame(); }

void Presses::answerTouch(std::vector<GameObject> objects, Vec3 origin, Vec2 amount, double seconds,
                          std::vector<GameObject> apart) {
  answer_.objects = std::move(objects);
  answer_.apart = std::move(apart);
  answer_.origin = origin;
  answer_.burst = false;
  answerAmount_ = amount;
  answerAt_ = time();
  // Kept above zero because touchAnswer divides by it; zero there means no answer was ever given.
  answerFor_ = std::max(seconds, 1e-3);
}

namespace {
constexpr double kGrowBack = 0.35;  // seconds a popped thing takes to grow back
}

void Presses::popTouch(GameObject object, double seconds, double away) {
  answerTouch({object}, p_.graph.worldMatrix(object.id()).translation(), {}, seconds);
  // Set after answerTouch, which clears it.
  answer_.burst = true;
  double now = time();
  // Drops what has grown back and the object's own earlier pop, so poppedScale finds one entry per
  // object.
  std::erase_if(popped_, [&](const Popped& p) { return p.back + kGrowBack <= now || p.object == object; });
  popped_.push_back({object, now + std::max(away, 0.0)});
}

std::vector<GameObject> Presses::popped() const {
  std::vector<GameObject> out;
  for (const Popped& p : popped_)
    if (p.object.alive() && time() < p.back + kGrowBack) out.push_back(p.object);
  return out;
}

float Presses::poppedScale(SlotId id) const {
  for (const Popped& p : popped_) {
    if (!(p.object.id() == id)) continue;
    double t = time() - p.back;
    if (t < 0) return 0;
    if (t >= kGrowBack) return 1;
    // Grows fast, then eases in: halfway through, u is 0.5 and the scale already 0.75.
    double u = 1 - t / kGrowBack;
    return static_cast<float>(1 - u * u);
  }
  return 1;
}

const Presses::TouchAnswer* Presses::touchAnswer() {
  double t = time() - answerAt_;
  if (answerFor_ <= 0 || t < 0 || t >= answerFor_) return nullptr;
  double u = t / answerFor_;
  // A jolt that swings out, back past rest and settles: two swings, dying out.
  float k = static_cast<float>(std::sin(2 * std::numbers::pi * u) * (1 - u));
  // With an amount of 0.2, a quarter of the way through k is 0.75 and the scale 1.15; at three
  // quarters k is -0.25 and the scale 0.95.
  answer_.scale = {1 + answerAmount_.x * k, 1 + answerAmount_.y * k};
  answer_.progress = static_cast<float>(u);
  return &answer_;
}

float Presses::lockedShakeOffset() const {
  const ObjectData* d = shaken_.alive() ? p_.graph.data(shaken_.id()) : nullptr;
  double t = time() - shakenAt_;
  if (!d || !d->button || t < 0 || t >= kLockedShakeTime) return 0;
  // Three swings either way, dying out: a head shaken "no".
  double u = t / kLockedShakeTime;
  return static_cast<float>(d->button->lockedShake * std::sin(2 * std::numbers::pi * 3 * u) * (1 - u));
}

void Presses::tapButton(GameObject button) {
  SceneGraph& graph = p_.graph;
  Behaviours& behaviours = p_.behaviours;
  const TapButton& b = *graph.data(button.id())->button;
  if (b.grownUps) {
    // The handler waits behind the gate; the click answers the tap now.
    if (!b.click.empty()) p_.audio.playOneShot(b.click, graph.worldMatrix(button.id()).translation());
    // The answer may come much later, so the button is captured as a handle and its handler and
    // target are read afresh then. The graph and behaviours are held by reference and must outlive
    // the question.
    p_.overlays.askGrownUp("button \"" + graph.data(button.id())->name + "\"", [&graph, &behaviours, button] {
      if (!button.alive()) return;
      const TapButton* now = graph.data(button.id())->button.get();
      if (!now) return;
      std::string handler = now->handler, targetName = now->target;
      GameObject receiver = targetName.empty() ? button : graph.find(targetName);
      behaviours.sendMessage(receiver, handler);
    });
    return;
  }
  if (!b.click.empty()) p_.audio.playOneShot(b.click, graph.worldMatrix(button.id()).translation());
  // Copied first: the handler may destroy the button, and b with it.
  std::string handler = b.handler, targetName = b.target, buttonName = graph.data(button.id())->name;
  behaviours.guarded("button \"" + buttonName + "\"", [&] {
    GameObject receiver = targetName.empty() ? button : graph.find(targetName);
    behaviours.sendMessage(receiver, handler);
  });
}

double Presses::time() const { return p_.clocks.time(); }

float Presses::holdProgress(SlotId id) const {
  // -1 sets a button not being held apart from one whose hold has just begun at 0.
  if (!buttonOver_ || pressTarget_.id() != id) return -1;
  const ObjectData* d = p_.graph.data(id);
  if (!d || !d->button || !(d->button->hold > 0)) return -1;
  return static_cast<float>(std::clamp(heldFor_ / d->button->hold, 0.0, 1.0));
}

bool Presses::holdHintShown(SlotId id) const {
  return hintButton_.alive() && hintButton_.id() == id && time() + 1e-9 < hintUntil_;
}

}  // namespace eng
