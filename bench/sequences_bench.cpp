// Waiting sequences all due in the same frame: the engine's coroutine scheduler against a
// std::function timer list doing the same work.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/task/task.h"

namespace bench {
// Measures the cost of waking N waiting items that all fall due in the same frame, once with
// coroutines and once with std::function timers. Each run builds its items, steps three untimed
// frames, then takes the hit and allocation counts before and after the timed loop. The hits
// gained must equal N times the iterations, or the run is marked as an error; the allocations
// gained are divided by the hits.
std::size_t allocations();
benchmark::Counter perItem(double items);
}

namespace {

constexpr double kStep = 1.0 / 60;

eng::Task waitEveryFrame(uint64_t* hits, double wait) {
  for (;;) {
    ++*hits;
    co_await eng::seconds(wait);
  }
}

// wait 0 is the next frame; a wait of one frame step takes the timed path to the same frame.
void schedulerFrames(benchmark::State& state, double wait) {
  const auto n = static_cast<uint64_t>(state.range(0));
  // Declared before the scheduler so that it is destroyed after it: the coroutines hold its
  // address.
  uint64_t hits = 0, frame = 0;
  eng::Scheduler s;
  s.setClock(0, 0);
  for (uint64_t i = 0; i < n; ++i) s.start(i + 1, "tick", waitEveryFrame(&hits, wait));
  auto step = [&] {
    ++frame;
    // The clock must move before resumeDue, which wakes by it. Time is computed from the frame
    // number, not summed, so rounding errors do not pile up over a long run.
    s.setClock(static_cast<double>(frame) * kStep, frame);
    s.resumeDue();
  };
  // Warm: the waiting lists reach their steady capacity.
  for (int i = 0; i < 3; ++i) step();
  const uint64_t hits0 = hits;
  const std::size_t allocs0 = bench::allocations();
  for (auto _ : state) step();
  const std::size_t allocs = bench::allocations() - allocs0;
  const uint64_t awaits = hits - hits0;
  // With n = 1000 and 500 iterations, exactly 500000 hits are expected.
  if (awaits != n * state.iterations()) state.SkipWithError("not every sequence resumed every frame");
  state.counters["per_item"] = bench::perItem(static_cast<double>(n));
  state.counters["allocs_per_await"] = static_cast<double>(allocs) / static_cast<double>(awaits ? awaits : 1);
}

void Sequences_scheduler(benchmark::State& state) { schedulerFrames(state, 0); }
void Sequences_schedulerTimedWait(benchmark::State& state) { schedulerFrames(state, kStep); }

struct Timer {
  double due;
  double period;
  std::function<void()> call;
};

void Sequences_stdFunction(benchmark::State& state) {
  const auto n = static_cast<uint64_t>(state.range(0));
  uint64_t hits = 0, frame = 0;
  std::vector<Timer> timers;
  for (uint64_t i = 0; i < n; ++i) timers.push_back({0, 0, [&hits] { ++hits; }});
  auto step = [&] {
    ++frame;
    const double now = static_cast<double>(frame) * kStep;
    for (Timer& t : timers) {
      // The small tolerance lets a timer fire when rounding puts its due time just past now. With
      // period 0, due is the previous frame's time, so each timer fires every frame.
      if (t.due > now + 1e-6) continue;
      t.call();
      t.due = now + t.period;
    }
  };
  for (int i = 0; i < 3; ++i) step();
  const uint64_t hits0 = hits;
  const std::size_t allocs0 = bench::allocations();
  for (auto _ : state) step();
  const std::size_t allocs = bench::allocations() - allocs0;
  const uint64_t calls = hits - hits0;
  if (calls != n * state.iterations()) state.SkipWithError("not every timer fired every frame");
  state.counters["per_item"] = bench::perItem(static_cast<double>(n));
  state.counters["allocs_per_await"] = static_cast<double>(allocs) / static_cast<double>(calls ? calls : 1);
}

}  // namespace

namespace bench {
void registerSequenceBenchmarks() {
  benchmark::RegisterBenchmark("Sequences_scheduler", Sequences_scheduler)->Arg(1)->Arg(1000)->Arg(100000);
  benchmark::RegisterBenchmark("Sequences_schedulerTimedWait", Sequences_schedulerTimedWait)
      ->Arg(1)
      ->Arg(1000)
      ->Arg(100000);
  benchmark::RegisterBenchmark("Sequences_stdFunction", Sequences_stdFunction)->Arg(1)->Arg(1000)->Arg(100000);
}
}  // namespace bench
