// A named message to a behaviour with a few handlers, against a direct virtual call of the same
// handler. N messages per iteration, so that the loop itself does not hide a 1 ns call.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/world/registry.h"
#include "engine/world/world.h"

namespace bench {
benchmark::Counter perItem(double items);
}

namespace {

class Receiver : public eng::Behaviour {
 public:
  uint64_t hits = 0;
  void toandfro() { ++hits; }
  void rotateDone() { ++hits; }
  void MOveDone() { ++hits; }
  // Virtual and out of line, so that the direct call stays a call into the same body (GCC
  // otherwise devirtualises it and inlines the body: no call is left to compare against).
  [[gnu::noinline]] virtual void Handler() { ++hits; }

  // The target last in the table: a message pays the whole lookup.
  ENG_REFLECT(Receiver, ENG_HANDLER(toandfro), ENG_HANDLER(rotateDone), ENG_HANDLER(MOveDone), ENG_HANDLER(Handler))
};

// The same receiver with the body left inlinable: what GCC makes of a virtual call it can see through.
class InlinableReceiver : public eng::Behaviour {
 public:
  uint64_t hits = 0;
  virtual void Handler() { ++hits; }
  ENG_REFLECT(InlinableReceiver, ENG_HANDLER(Handler))
};

void Message_sendMessage(benchmark::State& state) {
  const int64_t n = state.range(0);
  eng::Registry reg;
  eng::World w(reg, {".", 1});
  eng::GameObject target = w.graph().createObject("Receiver");
  Receiver& r = w.behaviours().add<Receiver>(target);
  for (auto _ : state)
    for (int64_t i = 0; i < n; ++i) w.behaviours().sendMessage(target, "Handler");
  if (r.hits != static_cast<uint64_t>(n * state.iterations())) state.SkipWithError("handler not reached");
  if (!w.log().lines().empty()) state.SkipWithError("the message logged an error");
  state.counters["per_item"] = bench::perItem(static_cast<double>(n));
}

// A direct call on a receiver of type R; DoNotOptimize hides its dynamic type, so a virtual
// handler stays a virtual call, and one the compiler can see through gets inlined.
template <class R>
void directCalls(benchmark::State& state) {
  const int64_t n = state.range(0);
  eng::Registry reg;
  eng::World w(reg, {".", 1});
  eng::GameObject target = w.graph().createObject("Receiver");
  R* r = &w.behaviours().add<R>(target);
  for (auto _ : state)
    for (int64_t i = 0; i < n; ++i) {
      benchmark::DoNotOptimize(r);
      r->Handler();
    }
  if (r->hits != static_cast<uint64_t>(n * state.iterations())) state.SkipWithError("handler not reached");
  state.counters["per_item"] = bench::perItem(static_cast<double>(n));
}

void Message_directVirtual(benchmark::State& state) { directCalls<Receiver>(state); }
void Message_directInlined(benchmark::State& state) { directCalls<InlinableReceiver>(state); }

}  // namespace

namespace bench {
void registerMessageBenchmarks() {
  benchmark::RegisterBenchmark("Message_sendMessage", Message_sendMessage)->Arg(1000);
  benchmark::RegisterBenchmark("Message_directVirtual", Message_directVirtual)->Arg(1000);
  benchmark::RegisterBenchmark("Message_directInlined", Message_directInlined)->Arg(1000);
}
}  // namespace bench
