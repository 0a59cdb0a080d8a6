// Finding an object by name: SceneGraph::find against a linear scan over the names (the naive way).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "engine/world/registry.h"
#include "engine/world/world.h"

namespace bench {
benchmark::Counter perItem(double items);
}

namespace {

// Zero padding gives names of equal length up to 99999, such as Part_00007, so a comparison can't
// be settled by length alone.
std::string objectName(int i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "Part_%05d", i);
  return buf;
}

// Each iteration looks up one name in the middle and the last one created.
constexpr int kLookupsPerIteration = 2;

void Find_world(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  eng::Registry reg;
  eng::World w(reg, {".", 1});
  for (int i = 0; i < n; ++i) w.graph().createObject(objectName(i));
  // With n = 200 these are Part_00100 and Part_00199, built before the loop so that formatting is
  // not timed.
  const std::string middle = objectName(n / 2), last = objectName(n - 1);
  // Checked once outside the timing; after SkipWithError the loop below runs no iterations.
  if (!w.graph().find(middle).alive() || !w.graph().find(last).alive()) state.SkipWithError("lookup failed");
  for (auto _ : state) {
    eng::GameObject a = w.graph().find(middle);
    benchmark::DoNotOptimize(a);
    eng::GameObject b = w.graph().find(last);
    benchmark::DoNotOptimize(b);
  }
  state.counters["per_item"] = bench::perItem(kLookupsPerIteration);
}

// Returns the index of the first match, or names.size() when there is none.
size_t linearFind(const std::vector<std::string>& names, std::string_view name) {
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return i;
  return names.size();
}

// For n = 200 an iteration compares 101 names for the middle and 200 for the last, about 150 per
// lookup reported.
void Find_linearScan(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) names.push_back(objectName(i));
  const std::string middle = objectName(n / 2), last = objectName(n - 1);
  for (auto _ : state) {
    size_t a = linearFind(names, middle);
    benchmark::DoNotOptimize(a);
    size_t b = linearFind(names, last);
    benchmark::DoNotOptimize(b);
  }
  state.counters["per_item"] = bench::perItem(kLookupsPerIteration);
}

}  // namespace

namespace bench {
void registerFindBenchmarks() {
  // Both benchmarks take the same sizes, which the summary looks up by name and size.
  benchmark::RegisterBenchmark("Find_world", Find_world)->Arg(200)->Arg(10000);
  benchmark::RegisterBenchmark("Find_linearScan", Find_linearScan)->Arg(200)->Arg(10000);
}
}  // namespace bench
