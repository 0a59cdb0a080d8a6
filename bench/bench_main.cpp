// The benchmark runner: the usual console output, then a summary of the medians (or of the single
// run, without repetitions) with every goal checked against figures from this same run. With
// --benchmark_format=json or csv the library's own report alone, so tools can read it.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace bench {

// Fills both sizes and returns whether they are known; on false the summary leaves out the size
// line and its goal reads NOT RUN.
bool tweenRecordBytes(std::size_t& record, std::size_t& perObject);
void registerSequenceBenchmarks();
void registerFindBenchmarks();
void registerMessageBenchmarks();
void registerTweenBenchmarks();
void registerGardenBenchmarks();

// Seconds per item as a counter: items per iteration, as a rate, inverted.
benchmark::Counter perItem(double items) {
  // The library multiplies by the iterations, divides by the time and inverts: 1000 items in an
  // iteration of 2 microseconds give 2e-9 seconds, which the summary prints as 2.00 ns.
  return benchmark::Counter(items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace bench

namespace {

// Prints each report as usual while keeping its counters by name, then works out the tables and
// goals from them once all runs are over. It needs both passes, as a goal may compare benchmarks
// that ran far apart.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  SummaryReporter(OutputOptions options, std::size_t record, std::size_t perObject, bool sizesKnown)
      : ConsoleReporter(options), record_(record), perObject_(perObject), sizesKnown_(sizesKnown) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      // A failed run leaves no entry, so everything computed from it becomes NaN and its goals
      // read NOT RUN.
      if (r.error_occurred) continue;
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      // Of the aggregates only the median is kept; mean, deviation and the like would otherwise
      // replace it under the same key.
      if (r.run_type == Run::RT_Aggregate && !median) continue;
      // Keyed by function and N only, without suffixes such as /manual_time.
      const std::string key = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
      Result& res = results_[key];
      // Once a median is stored, a single repetition can't replace it. Before that the latest run
      // wins, so without repetitions the one run stands.
      if (res.median && !median) continue;
      res.median = median;
      // Emptied first so that no counter of an earlier run survives beside those of this one.
      res.counters.clear();
      for (const auto& [key, c] : r.counters) res.counters[key] = c.value;
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    summary();
  }

 private:
  struct Result {
    bool median = false;
    std::map<std::string, double> counters;
  };

  // Gives NaN for a benchmark that was filtered out or failed as well as for a counter it never
  // set. NaN carries through the divisions in summary, so a ratio with one side missing is itself
  // NaN.
  double get(const std::string& name, const char* counter = "per_item") const {
    auto it = results_.find(name);
    if (it == results_.end()) return NAN;
    auto c = it->second.counters.find(counter);
    return c == it->second.counters.end() ? NAN : c->second;
  }

  // Builds the same keys that ReportRuns stores, such as "Find_world/200", and turns seconds into
  // nanoseconds. A size that did not run prints as nan.
  void row(const char* family, const std::vector<long>& ns) {
    std::FILE* out = stdout;
    std::fprintf(out, "  %-30s", family);
    for (long n : ns) std::fprintf(out, " %12.2f", 1e9 * get(std::string(family) + "/" + std::to_string(n)));
    std::fprintf(out, "\n");
  }
  // The title's 32 columns equal the two spaces and 30 columns of a row, which keeps the figures
  // under their headings.
  void header(const char* title, const std::vector<long>& ns) {
    std::fprintf(stdout, "%-32s", title);
    for (long n : ns) std::fprintf(stdout, " %12s", ("N=" + std::to_string(n)).c_str());
    std::fprintf(stdout, "\n");
  }
  // NaN is tested first because every comparison with it is false, and a goal that did not run
  // would show as MISSED. The limit itself counts as met, so a goal of 0 allocations needs exactly
  // 0.
  void goal(const char* what, double value, double limit, const char* unit) {
    const char* verdict = std::isnan(value) ? "NOT RUN" : value <= limit ? "met" : "MISSED";
    std::fprintf(stdout, "  [%-7s] %-58s %10.3f%s (goal <= %g%s)\n", verdict, what, value, unit, limit, unit);
  }
  double maxOf(const char* family, const std::vector<long>& ns, const char* counter) const {
    // Starts as NaN, not 0, so that a family with no runs is not reported as free of allocations.
    // Sizes that are absent are passed over: 0, absent and 0.5 give 0.5.
    double m = NAN;
    for (long n : ns) {
      double v = get(std::string(family) + "/" + std::to_string(n), counter);
      if (!std::isnan(v)) m = std::isnan(m) ? v : std::max(m, v);
    }
    return m;
  }

  void summary() {
    std::fflush(stdout);
    bool anyMedian = false;
    // One median among the results is enough to title the whole summary as medians.
    for (auto& [k, r] : results_) anyMedian |= r.median;
    std::printf("\n=== Summary: %s, ns per item ===\n", anyMedian ? "medians of the repetitions" : "single runs");
    // These sizes have to match the arguments the benchmarks are registered with, as find does
    // with 200 and 10000; another size would look up a key that does not exist.
    const std::vector<long> seq{1, 1000, 100000}, find{200, 10000}, msg{1000}, tw{100, 10000, 1000000};
    header("Sequences (per task)", seq);
    row("Sequences_scheduler", seq);
    row("Sequences_schedulerTimedWait", seq);
    row("Sequences_stdFunction", seq);
    header("Find by name (per find)", find);
    row("Find_world", find);
    row("Find_linearScan", find);
    header("Named message (per call)", msg);
    row("Message_sendMessage", msg);
    row("Message_directVirtual", msg);
    row("Message_directInlined", msg);
    header("Tween step (per tween)", tw);
    row("Tweens_facility", tw);
    row("Tweens_tweeny", tw);
    row("Tweens_soa", tw);
    row("Tweens_naive", tw);
    header("Tween restart (per start)", tw);
    row("TweenStart_facility", tw);
    row("TweenStart_tweeny", tw);
    const std::vector<long> td{1000, 10000};
    header("Scene teardown (per object)", td);
    row("TweenTeardown_facility", td);
    row("TweenTeardown_noTweens", td);

    std::printf("Garden frame, sprinkler spraying (per frame)\n");
    // The argument is registered with a name, so its key holds "collisions:1" and not a bare 1.
    for (const char* arg : {"collisions:1", "collisions:0"})
      std::printf("  Garden_spraying/%-14s %12.2f   droplets %6.0f   hits per frame %6.1f\n", arg,
                  1e9 * get(std::string("Garden_spraying/") + arg), get(std::string("Garden_spraying/") + arg, "droplets"),
                  get(std::string("Garden_spraying/") + arg, "hits_per_frame"));
    std::printf("  with collisions / without: %.2fx\n",
                get("Garden_spraying/collisions:1") / get("Garden_spraying/collisions:0"));

    std::printf("\nCounted\n");
    std::printf("  heap allocations per co_await (scheduler), max over N:   %g\n",
                maxOf("Sequences_scheduler", seq, "allocs_per_await"));
    std::printf("  heap allocations per co_await (timed wait), max over N:  %g\n",
                maxOf("Sequences_schedulerTimedWait", seq, "allocs_per_await"));
    std::printf("  heap allocations per call (std::function timers), max:   %g\n",
                maxOf("Sequences_stdFunction", seq, "allocs_per_await"));
    for (const char* f : {"Tweens_facility", "Tweens_tweeny", "Tweens_soa", "Tweens_naive"})
      std::printf("  heap allocations per frame, %-16s max over N:   %g\n", f, maxOf(f, tw, "allocs_per_frame"));
    std::printf("  heap allocations per restart, facility / tweeny, max:    %g / %g\n",
                maxOf("TweenStart_facility", tw, "allocs_per_start"), maxOf("TweenStart_tweeny", tw, "allocs_per_start"));
    std::printf("  heap allocations per fresh start, facility, max:         %g\n",
                maxOf("TweenStart_facility", tw, "allocs_per_fresh_start"));
    if (sizesKnown_)
      std::printf("  facility bytes per tween: record %zu + per-object count %zu = %zu\n", record_, perObject_,
                  record_ + perObject_);
    for (long n : tw)
      std::printf("  facility bytes held after %ld unreserved starts, per tween: %.1f\n", n,
                  get("Tweens_facility/" + std::to_string(n), "held_bytes_per_tween"));

    std::printf("\nGoals\n");
    goal("sequence resume (timed wait) / std::function timer at N=100,000",
         get("Sequences_schedulerTimedWait/100000") / get("Sequences_stdFunction/100000"), 1, "x");
    goal("allocations per co_await in steady state (max over N)",
         std::max(maxOf("Sequences_scheduler", seq, "allocs_per_await"),
                  maxOf("Sequences_schedulerTimedWait", seq, "allocs_per_await")),
         0, "");
    // A scan's cost would grow with the names, 10,000 / 200 = 50 times; the limit of 2 asks for a
    // lookup nearly independent of their number.
    goal("find at 10,000 / find at 200", get("Find_world/10000") / get("Find_world/200"), 2, "x");
    goal("sendMessage / direct virtual call", get("Message_sendMessage/1000") / get("Message_directVirtual/1000"), 35,
         "x");
    goal("tween step, facility / soa at N=10,000", get("Tweens_facility/10000") / get("Tweens_soa/10000"), 2, "x");
    // A limit below 1 asks for a speedup: at 0.2 the facility may take a fifth of tweeny's time,
    // such as 2 ns against 10 ns.
    goal("tween step, facility / tweeny at N=10,000", get("Tweens_facility/10000") / get("Tweens_tweeny/10000"), 0.2,
         "x");
    // Both figures are already per tween, so perfect scaling gives 1 and the limit leaves 30% for
    // the larger set.
    goal("tween step per tween, facility at 1M / at 10k",
         get("Tweens_facility/1000000") / get("Tweens_facility/10000"), 1.3, "x");
    goal("facility allocations per frame once warm (max over N)", maxOf("Tweens_facility", tw, "allocs_per_frame"), 0,
         "");
    goal("facility allocations per restart once warm (max over N)",
         maxOf("TweenStart_facility", tw, "allocs_per_start"), 0, "");
    goal("facility allocations per fresh start once warm (max over N)",
         maxOf("TweenStart_facility", tw, "allocs_per_fresh_start"), 0, "");
    // The sum is compared in bytes, and NaN stands in when the sizes are unknown, so zeros can't
    // pass as a met goal.
    goal("facility bytes per active tween (record + per-object)",
         sizesKnown_ ? static_cast<double>(record_ + perObject_) : NAN, 128, " B");
    std::fflush(stdout);
  }

  std::map<std::string, Result> results_;
  std::size_t record_, perObject_;
  bool sizesKnown_;
};

}  // namespace

int main(int argc, char** argv) {
  // In this order: the last tween runs keep their world for the rest of the process.
  bench::registerSequenceBenchmarks();
  bench::registerFindBenchmarks();
  bench::registerMessageBenchmarks();
  bench::registerGardenBenchmarks();  // its own world, before the tween runs keep theirs
  bench::registerTweenBenchmarks();
  // The summary reads the console report; json and csv go out as the library writes them.
  std::string format = "console";
  // Read before Initialize, which removes the flags it recognises from argv. If the flag is
  // repeated, the last one counts.
  for (int i = 1; i < argc; ++i)
    if (std::string a = argv[i]; a.rfind("--benchmark_format=", 0) == 0) format = a.substr(std::strlen("--benchmark_format="));
  benchmark::Initialize(&argc, argv);
  // Initialize leaves only what it did not understand, so a mistyped flag ends the program before
  // any benchmark runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (format != "console") {
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
  }
  std::size_t record = 0, perObject = 0;
  const bool sizesKnown = bench::tweenRecordBytes(record, perObject);
  // A reporter passed in ignores --benchmark_color, so colour only on a terminal.
  const auto options = isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                             : benchmark::ConsoleReporter::OO_Tabular;
  // Lives on the stack until the run is over; RunSpecifiedBenchmarks calls its Finalize at the
  // end, which prints the summary.
  SummaryReporter reporter(options, record, perObject, sizesKnown);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // The verdicts are only printed: a missed goal does not change the exit code.
  return 0;
}
