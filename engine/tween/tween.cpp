#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/scene/clocks.h"
#include "engine/scene/scene_graph.h"

namespace eng::tween {

namespace {

constexpr double kTimeEpsilon = 1e-6;

// Durations and delays come as decimal seconds in float (0.4f is 0.40000000596...); kept to whole
// microseconds, the swings of an endless loop stay on their frames instead of drifting late.
double wholeMicroseconds(double s) { return std::round(s * 1e6) / 1e6; }

// Not clamped: elastic, back and spring eases swing past the end. An axis whose start and end
// agree stays put; the last frame of a swing sets its end value exactly (see apply).
float lerp1(float a, float b, float t) { return a + (b - a) * t; }
Vec3 lerp3(Vec3 a, Vec3 b, float t) { return {lerp1(a.x, b.x, t), lerp1(a.y, b.y, t), lerp1(a.z, b.z, t)}; }

}  // namespace

std::string_view kindName(Kind k) {
  switch (k) {
    case Kind::MoveTo: return "moveTo";
    case Kind::MoveBy: return "moveBy";
    case Kind::ScaleTo: return "scaleTo";
    case Kind::RotateTo: return "rotateTo";
    case Kind::PunchScale: return "punchScale";
  }
  return "?";
}

TweenSystem::TweenSystem(SceneGraph& graph, const Clocks& clocks) : graph_(graph), clocks_(clocks) {}

void TweenSystem::reserve(size_t n) {
  tweens_.reserve(n);
  completions_.reserve(std::min<size_t>(n, 4096));
  heads_.reserve(n);
}

uint16_t TweenSystem::intern(const std::string& name) {
  if (name.empty()) return 0;
  for (size_t i = 1; i < names_.size(); ++i)
    if (names_[i] == name) return static_cast<uint16_t>(i);
  names_.push_back(name);
  return static_cast<uint16_t>(names_.size() - 1);
}

void TweenSystem::start(GameObject obj, Kind kind, const Args& a) {
  obj.data();  // a missing object fails the step
  Tween t;
  t.object = obj.id();
  t.kind = kind;
  t.arg = a.value_;
  t.mask = a.mask_;
  t.time = a.time_;
  t.speed = a.speed_;
  t.delay = a.delay_;
  t.ease = kind == Kind::PunchScale ? Ease::punch : a.ease_;
  t.loop = a.loop_;
  t.local = a.local_;
  t.completeName = intern(a.onComplete_);
  // A missing or destroyed target keeps its handle, so the completion fails as a step would and
  // its error line names what was missing.
  t.hasTarget = a.hasTarget_;
  if (a.hasTarget_) t.completeTarget = a.target_.id();
  t.begin = clocks_.time() + wholeMicroseconds(t.delay);

  uint32_t idx = t.object.index;
  if (idx >= heads_.size()) {
    if (idx >= heads_.capacity()) ++growths_;
    heads_.resize(idx + 1, kNone);
  }
  uint32_t reuse = kNone;
  for (uint32_t i = heads_[idx]; i != kNone; i = tweens_[i].next) {
    Tween& o = tweens_[i];
    if (!o.done && o.object == t.object && o.kind == kind) {
      bool same = o.mask == t.mask && o.arg == t.arg && o.time == t.time && o.speed == t.speed && o.delay == t.delay &&
                  o.ease == t.ease && o.loop == t.loop && o.local == t.local && o.completeName == t.completeName &&
                  o.completeTarget == t.completeTarget && o.hasTarget == t.hasTarget;
      if (same) return;
      kill(o);
    }
    if (o.done && reuse == kNone) reuse = i;
  }
  ++live_;
  if (reuse != kNone) {
    // The replaced (or a stopped) tween's place takes the new one, so restarting a motion every
    // frame neither grows the list nor lengthens the object's chain.
    t.next = tweens_[reuse].next;
    tweens_[reuse] = t;
    return;
  }
  if (tweens_.size() == tweens_.capacity()) ++growths_;
  tweens_.push_back(t);
  link(static_cast<uint32_t>(tweens_.size() - 1));
}

void TweenSystem::link(uint32_t i) {
  uint32_t& head = heads_[tweens_[i].object.index];
  tweens_[i].next = head;
  head = i;
}

void TweenSystem::kill(Tween& t) {
  t.done = true;
  --live_;
  anyDead_ = true;
}

void TweenSystem::stopAll(SlotId obj) {
  if (obj.index >= heads_.size()) return;
  for (uint32_t i = heads_[obj.index]; i != kNone; i = tweens_[i].next)
    if (!tweens_[i].done && tweens_[i].object == obj) kill(tweens_[i]);
}

void TweenSystem::compact() {
  // Dead tweens leave in one pass that keeps the order, then the per-object chains are relinked.
  for (auto& t : tweens_) heads_[t.object.index] = kNone;
  std::erase_if(tweens_, [](const Tween& t) { return t.done; });
  for (uint32_t i = 0; i < tweens_.size(); ++i) link(i);
  anyDead_ = false;
}

Vec3 TweenSystem::read(const Tween& t) const {
  const Transform& tr = graph_.editTransformAt(t.object.index);
  switch (t.kind) {
    case Kind::MoveTo:
    case Kind::MoveBy:
      return (t.local || tr.parent == kNoIndex) ? tr.position : graph_.worldMatrix(t.object).translation();
    case Kind::ScaleTo:
    case Kind::PunchScale: return tr.scale;
    case Kind::RotateTo: return (t.local || tr.parent == kNoIndex) ? tr.euler : graph_.worldEuler(t.object);
  }
  return {};
}

void TweenSystem::begin(Tween& t, double at) {
  t.begun = true;
  t.begin = at;
  plan(t, t.from, t.to, t.duration);
}

// What the tween does when it begins now: start and end values and the time one swing takes.
void TweenSystem::plan(const Tween& t, Vec3& from, Vec3& to, double& duration) const {
  from = read(t);
  to = from;
  switch (t.kind) {
    case Kind::MoveTo:
    case Kind::ScaleTo:
    case Kind::RotateTo:
      for (int i = 0; i < 3; ++i)
        if (t.mask & (1u << i)) to[i] = t.arg[i];
      break;
    case Kind::MoveBy: {
      // Along the object's own axes.
      Vec3 euler = t.local ? graph_.transformAt(t.object.index).euler : graph_.worldEuler(t.object);
      to = from + Quat::fromEuler(euler).rotate(t.arg);
      break;
    }
    case Kind::PunchScale: to = t.arg; break;
  }
  if (t.kind == Kind::RotateTo) {
    // Shortest turn, once per axis, from the start angle read in [0, 360).
    for (int i = 0; i < 3; ++i) {
      float s = from[i];
      if (to[i] - s < -180) to[i] += 360;
      else if (to[i] - s > 180) to[i] -= 360;
    }
  }
  float distance = t.kind == Kind::PunchScale ? t.arg.length() : (to - from).length();
  duration = wholeMicroseconds(t.speed > 0 ? double(distance) / double(t.speed) : double(t.time));
}

void TweenSystem::apply(Tween& t, float progress) {
  float q = t.reverse ? 1 - progress : progress;
  Vec3 v;
  if (t.kind == Kind::PunchScale) {
    v = t.from + t.to * punchCurve(q);
  } else if (progress >= 1) {
    v = t.reverse ? t.from : t.to;  // only a swing's last frame lands exactly on its end
  } else {
    v = lerp3(t.from, t.to, ease(t.ease, q));
  }
  Transform& tr = graph_.editTransformAt(t.object.index);
  switch (t.kind) {
    case Kind::MoveTo:
    case Kind::MoveBy:
      if (t.local || tr.parent == kNoIndex) tr.position = v;
      else graph_.setWorldPosition(t.object, v);
      break;
    case Kind::ScaleTo:
    case Kind::PunchScale: tr.scale = v; break;
    case Kind::RotateTo:
      if (t.local || tr.parent == kNoIndex) tr.euler = {wrapDegrees(v.x), wrapDegrees(v.y), wrapDegrees(v.z)};
      else graph_.setWorldEuler(t.object, v);
      break;
  }
}

const std::vector<Completion>& TweenSystem::update(double now) {
  completions_.clear();
  for (Tween& t : tweens_) {
    if (t.done) continue;
    if (!t.begun) {
      if (now + kTimeEpsilon < t.begin) continue;
      begin(t, t.begin);
    }
    double elapsed = now - t.begin;
    if (elapsed < -kTimeEpsilon) continue;  // waiting its delay before a repetition
    if (t.duration <= 0 || elapsed + kTimeEpsilon >= t.duration) {
      apply(t, 1);
      if (t.loop == LoopType::none) {
        kill(t);
        if (t.completeName) completions_.push_back({t.hasTarget ? t.completeTarget : t.object, t.completeName});
      } else {
        if (t.loop == LoopType::pingPong) t.reverse = !t.reverse;
        t.begin += std::max(t.duration, 0.0) + wholeMicroseconds(t.delay);
      }
      continue;
    }
    apply(t, static_cast<float>(elapsed / t.duration));
  }
  if (anyDead_) compact();
  return completions_;
}

std::vector<RunningInfo> TweenSystem::running(SlotId obj) const {
  std::vector<RunningInfo> out;
  if (obj.index >= heads_.size()) return out;
  double now = clocks_.time();
  for (uint32_t i = heads_[obj.index]; i != kNone; i = tweens_[i].next) {
    const Tween& t = tweens_[i];
    if (t.done || t.object != obj) continue;
    if (t.begun) {
      out.push_back({t.kind, t.to, std::max(0.0, t.begin + t.duration - now)});
      continue;
    }
    // Not begun (a delay): as it would begin now, axes it leaves alone as they are.
    Vec3 from, to;
    double duration = 0;
    plan(t, from, to, duration);
    out.push_back({t.kind, to, std::max(0.0, t.begin - now) + duration});
  }
  std::reverse(out.begin(), out.end());  // in the order they were started
  return out;
}

}  // namespace eng::tween
