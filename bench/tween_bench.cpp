// N looping 3-float move tweens with easeOutExpo, stepped by one 1/60 s frame, four ways:
// the engine's facility, Debian's tweeny, a scalar structure-of-arrays loop (the floor) and a
// naive design with one heap object and one virtual call per tween. Plus the cost of a start.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>
// tweeny needs <cstdint> first.
#include <tweeny/tweeny.h>

#include "engine/world/registry.h"
#include "engine/world/tweens.h"
#include "engine/world/world.h"

namespace bench {
std::size_t allocations();
std::size_t liveBytes();
void startRecording();
std::size_t stopRecording(std::size_t* out, std::size_t max);
benchmark::Counter perItem(double items);
}  // namespace bench

namespace {

constexpr double kStep = 1.0 / 60;
constexpr float kStepF = 1.0f / 60;
constexpr float kDuration = 2;
constexpr uint16_t kDurationMs = 2000;  // tweeny: 16-bit milliseconds
constexpr int32_t kStepMs = 16;

// The same start and end values for every contender.
eng::Vec3 fromOf(size_t i) { return {0.01f * static_cast<float>(i % 100), 0.02f * static_cast<float>(i % 50), 0}; }
eng::Vec3 toOf(size_t i) { return {1.0f + static_cast<float>(i % 7), 2.0f - 0.1f * static_cast<float>(i % 5), 3}; }

float easeOutExpo(float t) { return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t); }

eng::tween::Args moveArgs(eng::Vec3 to) {
  using namespace eng::tween;
  return Args().position(to).time(kDuration).ease(eng::tween::Ease::easeOutExpo).loop(LoopType::loop);
}

struct FacilityScene {
  eng::Registry reg;
  eng::World world;
  std::vector<eng::GameObject> objects;
  std::size_t heldBytes = 0;  // what the tween facility took for the starts
  uint64_t frame = 0;

  explicit FacilityScene(size_t n) : world(reg, {".", 1}) {
    objects.reserve(n);
    for (size_t i = 0; i < n; ++i) {
      char name[24];
      std::snprintf(name, sizeof name, "t%zu", i);
      eng::GameObject o = world.graph().createObject(name);
      world.graph().editTransform(o.id()).position = fromOf(i);
      objects.push_back(o);
    }
  }
  void startAll() {
    const std::size_t live0 = bench::liveBytes();
    for (size_t i = 0; i < objects.size(); ++i) eng::tween::moveTo(objects[i], moveArgs(toOf(i)));
    heldBytes = bench::liveBytes() - live0;
  }
  void step() {
    ++frame;
    world.tweens().update(static_cast<double>(frame) * kStep);
  }
};

// Destroying a world costs O(objects x tweens) in the engine (each destroyed object scans the
// whole tween list), which for 1M tweens never ends. So the biggest scene is built once, shared
// by the benchmarks that need it, registered last, and never destroyed.
constexpr size_t kSharedSceneMin = 100000;

class SceneLease {
 public:
  explicit SceneLease(size_t n) {
    static FacilityScene* shared = nullptr;
    if (n >= kSharedSceneMin) {
      if (!shared) {
        shared = new FacilityScene(n);
        shared->startAll();
      }
      scene_ = shared;
    } else {
      owned_ = std::make_unique<FacilityScene>(n);
      owned_->startAll();
      scene_ = owned_.get();
    }
  }
  FacilityScene& operator*() const { return *scene_; }
  FacilityScene* operator->() const { return scene_; }

 private:
  std::unique_ptr<FacilityScene> owned_;
  FacilityScene* scene_ = nullptr;
};

// Warms the step up, then times it and counts the heap allocations it makes per frame.
template <class Step>
void runFrames(benchmark::State& state, size_t n, Step&& step) {
  for (int i = 0; i < 3; ++i) step();
  const std::size_t allocs0 = bench::allocations();
  for (auto _ : state) step();
  const std::size_t allocs = bench::allocations() - allocs0;
  state.counters["per_item"] = bench::perItem(static_cast<double>(n));
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
}

// --- (a) the facility ----------------------------------------------------------------------

void Tweens_facility(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  SceneLease scene(n);
  eng::TweenSystem& tweens = scene->world.tweens();
  if (tweens.count() != n) state.SkipWithError("not every tween started");
  runFrames(state, n, [&] { scene->step(); });  // the warm-up lets every tween begin
  eng::Vec3 p = scene->world.graph().transformAt(scene->objects[n - 1].id().index).position;
  benchmark::DoNotOptimize(p);
  if (!std::isfinite(p.x) || tweens.count() != n) state.SkipWithError("tweens went wrong");
  state.counters["held_bytes_per_tween"] = static_cast<double>(scene->heldBytes) / static_cast<double>(n);
}

// --- (b) tweeny ----------------------------------------------------------------------------

using Tweeny3 = tweeny::tween<float, float, float>;

Tweeny3 makeTweeny(eng::Vec3 from, eng::Vec3 to) {
  return tweeny::from(from.x, from.y, from.z).to(to.x, to.y, to.z).during(kDurationMs).via(tweeny::easing::exponentialOut);
}

void Tweens_tweeny(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  std::vector<eng::Transform> transforms(n);
  std::vector<Tweeny3> tweens;
  tweens.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    transforms[i].position = fromOf(i);
    tweens.push_back(makeTweeny(fromOf(i), toOf(i)));
  }
  auto step = [&] {
    for (size_t i = 0; i < n; ++i) {
      Tweeny3& t = tweens[i];
      const auto& v = t.step(kStepMs);
      transforms[i].position = {v[0], v[1], v[2]};
      if (t.progress() >= 1.0f) t.seek(0.0f, true);  // loop
    }
  };
  runFrames(state, n, step);
  benchmark::DoNotOptimize(transforms.data());
}

// --- (c) structure of arrays: the floor ----------------------------------------------------

void Tweens_soa(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  std::vector<float> fx(n), fy(n), fz(n), tx(n), ty(n), tz(n), elapsed(n, 0), duration(n, kDuration);
  std::vector<float> px(n), py(n), pz(n);
  for (size_t i = 0; i < n; ++i) {
    eng::Vec3 f = fromOf(i), t = toOf(i);
    fx[i] = px[i] = f.x;
    fy[i] = py[i] = f.y;
    fz[i] = pz[i] = f.z;
    tx[i] = t.x;
    ty[i] = t.y;
    tz[i] = t.z;
  }
  auto step = [&] {
    for (size_t i = 0; i < n; ++i) {
      float t = elapsed[i] + kStepF;
      if (t >= duration[i]) t -= duration[i];
      elapsed[i] = t;
      float e = easeOutExpo(t / duration[i]);
      px[i] = fx[i] + (tx[i] - fx[i]) * e;
      py[i] = fy[i] + (ty[i] - fy[i]) * e;
      pz[i] = fz[i] + (tz[i] - fz[i]) * e;
    }
  };
  runFrames(state, n, step);
  benchmark::DoNotOptimize(px.data());
  benchmark::DoNotOptimize(py.data());
  benchmark::DoNotOptimize(pz.data());
}

// --- (d) naive: a heap object and a virtual call per tween ---------------------------------

struct NaiveTween {
  virtual ~NaiveTween() = default;
  virtual void step(float dt) = 0;
};

struct NaiveMove final : NaiveTween {
  eng::Transform* target;
  eng::Vec3 from, to;
  float elapsed = 0, duration = kDuration;
  NaiveMove(eng::Transform* t, eng::Vec3 f, eng::Vec3 e) : target(t), from(f), to(e) {}
  void step(float dt) override {
    elapsed += dt;
    if (elapsed >= duration) elapsed -= duration;
    float e = easeOutExpo(elapsed / duration);
    target->position = from + (to - from) * e;
  }
};

void Tweens_naive(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  std::vector<eng::Transform> transforms(n);
  std::vector<std::unique_ptr<NaiveTween>> tweens;
  tweens.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    transforms[i].position = fromOf(i);
    tweens.push_back(std::make_unique<NaiveMove>(&transforms[i], fromOf(i), toOf(i)));
  }
  auto step = [&] {
    for (auto& t : tweens) t->step(kStepF);
  };
  runFrames(state, n, step);
  benchmark::DoNotOptimize(transforms.data());
}

// --- Starting a tween once warm ------------------------------------------------------------
// Restarting a running object's move (the usual game case: a tap restarts the motion), with N
// tweens running. Targets alternate by round, so a restart is never dropped as identical.

eng::Vec3 restartTarget(uint64_t k, size_t n) { return (k / n) % 2 ? eng::Vec3{5, 6, 7} : eng::Vec3{-5, -6, -7}; }
size_t restartIndex(uint64_t k, size_t n) { return static_cast<size_t>((k * 7919) % n); }

void TweenStart_facility(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  SceneLease scene(n);
  eng::TweenSystem& tweens = scene->world.tweens();
  for (int i = 0; i < 3; ++i) scene->step();
  // A fresh start: on an object whose tweens were stopped (counted around the start only).
  const size_t fresh = std::min<size_t>(n, 50);
  std::size_t freshAllocs = 0;
  for (size_t i = 0; i < fresh; ++i) {
    eng::tween::stop(scene->objects[i]);
    const std::size_t a0 = bench::allocations();
    eng::tween::moveTo(scene->objects[i], moveArgs(toOf(i)));
    freshAllocs += bench::allocations() - a0;
  }
  uint64_t k = 0;
  const std::size_t allocs0 = bench::allocations();
  for (auto _ : state) {
    eng::tween::moveTo(scene->objects[restartIndex(k, n)], moveArgs(restartTarget(k, n)));
    ++k;
  }
  const std::size_t allocs = bench::allocations() - allocs0;
  if (tweens.count() != n) state.SkipWithError("a restart did not replace the running tween");
  state.counters["per_item"] = bench::perItem(1);
  state.counters["allocs_per_start"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
  state.counters["allocs_per_fresh_start"] = static_cast<double>(freshAllocs) / static_cast<double>(fresh);
}

void TweenStart_tweeny(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  std::vector<Tweeny3> tweens;
  tweens.reserve(n);
  for (size_t i = 0; i < n; ++i) tweens.push_back(makeTweeny(fromOf(i), toOf(i)));
  uint64_t k = 0;
  const std::size_t allocs0 = bench::allocations();
  for (auto _ : state) {
    const size_t j = restartIndex(k, n);
    tweens[j] = makeTweeny(fromOf(j), restartTarget(k, n));
    ++k;
  }
  const std::size_t allocs = bench::allocations() - allocs0;
  benchmark::DoNotOptimize(tweens.data());
  state.counters["per_item"] = bench::perItem(1);
  state.counters["allocs_per_start"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
}

// --- Tearing a scene down -----------------------------------------------------------------
// The world's destructor with N objects, each with a running tween, against the same objects
// without tweens. Timed by hand: only the destruction counts.

void teardown(benchmark::State& state, bool tweened) {
  const auto n = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    auto scene = std::make_unique<FacilityScene>(n);
    if (tweened) scene->startAll();
    const auto t0 = std::chrono::steady_clock::now();
    scene.reset();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["per_item"] = bench::perItem(static_cast<double>(n));
}
void TweenTeardown_facility(benchmark::State& state) { teardown(state, true); }
void TweenTeardown_noTweens(benchmark::State& state) { teardown(state, false); }

}  // namespace

namespace bench {

// The facility's record and per-object sizes, read from what TweenSystem::reserve(1) asks for:
// the tween list first, then the completion list, then the per-object counts (tween.cpp).
bool tweenRecordBytes(std::size_t& record, std::size_t& perObject) {
  eng::Registry reg;
  eng::World w(reg, {".", 1});
  eng::Clocks clocks;
  eng::TweenSystem ts(w.graph(), clocks);
  startRecording();
  ts.reserve(1);
  std::size_t sizes[8];
  const std::size_t count = stopRecording(sizes, 8);
  if (count != 3) return false;
  record = sizes[0];
  perObject = sizes[2];
  return true;
}

}  // namespace bench

namespace bench {
void registerTweenBenchmarks() {
  using benchmark::RegisterBenchmark;
  // The 1M facility runs come last: their scene is never torn down (see SceneLease).
  RegisterBenchmark("Tweens_facility", Tweens_facility)->Arg(100)->Arg(10000);
  RegisterBenchmark("Tweens_tweeny", Tweens_tweeny)->Arg(100)->Arg(10000)->Arg(1000000);
  RegisterBenchmark("Tweens_soa", Tweens_soa)->Arg(100)->Arg(10000)->Arg(1000000);
  RegisterBenchmark("Tweens_naive", Tweens_naive)->Arg(100)->Arg(10000)->Arg(1000000);
  RegisterBenchmark("TweenStart_facility", TweenStart_facility)->Arg(100)->Arg(10000);
  RegisterBenchmark("TweenStart_tweeny", TweenStart_tweeny)->Arg(100)->Arg(10000)->Arg(1000000);
  RegisterBenchmark("TweenTeardown_facility", TweenTeardown_facility)->Arg(1000)->Arg(10000)->UseManualTime()->Iterations(2);
  RegisterBenchmark("TweenTeardown_noTweens", TweenTeardown_noTweens)->Arg(1000)->Arg(10000)->UseManualTime()->Iterations(2);
  RegisterBenchmark("Tweens_facility", Tweens_facility)->Arg(1000000);
  RegisterBenchmark("TweenStart_facility", TweenStart_facility)->Arg(1000000);
}
}  // namespace bench
