#pragma once
// The tween system: move to, move by, scale to, rotate to and punch scale on scene objects, with
// their arguments through the typed builder. Game code includes engine/world/tweens.h, whose
// calls on a handle reach the handle's world:
//   tween::moveTo(obj, tween::Args().x(0.16f).y(1.42f).time(1).ease(Ease::easeOutBounce));
// A tween reads its start values when it begins (after its delay); a finished tween without loop
// is removed and then calls its completion by named message. A new tween of the same kind on an
// object replaces the running one, unless every argument is the same, then the new one is dropped.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/scene/game_object.h"
#include "engine/tween/ease.h"

namespace eng {
class SceneGraph;
class Clocks;
}

namespace eng::tween {

enum class Kind : uint8_t { MoveTo, MoveBy, ScaleTo, RotateTo, PunchScale };
enum class LoopType : uint8_t { none, loop, pingPong };
std::string_view kindName(Kind k);

// Typed arguments. Axes left unset keep their value.
class Args {
 public:
  Args& x(float v) { return axis(0, v); }
  Args& y(float v) { return axis(1, v); }
  Args& z(float v) { return axis(2, v); }
  Args& position(Vec3 p) { return x(p.x).y(p.y).z(p.z); }
  Args& amount(Vec3 a) { return position(a); }
  Args& time(float s) { time_ = s; return *this; }
  Args& speed(float s) { speed_ = s; return *this; }
  Args& delay(float s) { delay_ = s; return *this; }
  Args& ease(Ease e) { ease_ = e; return *this; }
  Args& loop(LoopType l) { loop_ = l; return *this; }
  Args& onComplete(std::string_view handler) { onComplete_.assign(handler); return *this; }
  Args& onCompleteTarget(GameObject target) { target_ = target; hasTarget_ = true; return *this; }
  Args& local(bool l) { local_ = l; return *this; }

  Args& axis(int i, float v) {
    value_[i] = v;
    mask_ |= static_cast<uint8_t>(1u << i);
    return *this;
  }

 private:
  friend class TweenSystem;
  Vec3 value_{};
  uint8_t mask_ = 0;
  float time_ = 1, speed_ = 0, delay_ = 0;
  Ease ease_ = Ease::easeOutExpo;
  LoopType loop_ = LoopType::none;
  bool local_ = false;
  bool hasTarget_ = false;
  std::string onComplete_;
  GameObject target_;
};


struct RunningInfo {
  Kind kind;
  Vec3 target;  // the end value (world, local or scale), or the punch amount
  double timeLeft;
};

// A finished tween's completion: the object told and the handler's name (see TweenSystem::completionName).
struct Completion {
  SlotId target;
  uint16_t name;
};

class TweenSystem {
 public:
  TweenSystem(SceneGraph& graph, const Clocks& clocks);
  void start(GameObject obj, Kind kind, const Args& args);
  void stopAll(SlotId obj);
  void removeObject(SlotId obj) { stopAll(obj); }
  // The frame's tweens phase: advance all and remove the finished. Their completions come back in the
  // order they finished, for the world to send once the list is settled (valid until the next
  // update).
  const std::vector<Completion>& update(double now);
  const std::string& completionName(const Completion& c) const { return names_[c.name]; }
  size_t count() const { return live_; }
  std::vector<RunningInfo> running(SlotId obj) const;
  void reserve(size_t n);
  // Number of times storage grew (the benchmark checks it stays flat once warm).
  size_t growths() const { return growths_; }

 private:
  struct Tween {
    SlotId object;
    SlotId completeTarget;
    Vec3 arg{};             // as given, for the identical-arguments check
    Vec3 from{}, to{};
    double begin = 0;       // game time the current swing began (or begins, after its delay)
    double duration = 1;  // seconds of one swing
    float time = 1, speed = 0, delay = 0;
    uint16_t completeName = 0;  // interned; 0 is none
    Kind kind{};
    Ease ease{};
    LoopType loop{};
    uint8_t mask = 0;
    bool local = false;
    bool hasTarget = false;
    bool begun = false;
    bool reverse = false;
    bool done = false;
    uint32_t next = kNone;  // the object's next tween
  };
  void begin(Tween& t, double at);
  void plan(const Tween& t, Vec3& from, Vec3& to, double& duration) const;
  void apply(Tween& t, float progress);
  Vec3 read(const Tween& t) const;
  uint16_t intern(const std::string& name);
  void link(uint32_t index);
  void kill(Tween& t);
  void compact();
  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  SceneGraph& graph_;
  const Clocks& clocks_;
  std::vector<Tween> tweens_;
  std::vector<Completion> completions_;
  std::vector<uint32_t> heads_;  // per object slot index: its newest tween, chained through `next`
  size_t live_ = 0;
  bool anyDead_ = false;
  std::vector<std::string> names_{""};
  size_t growths_ = 0;
};

}  // namespace eng::tween

namespace eng {
using tween::TweenSystem;
}
