#pragma once
#include <cstdint>
#include <random>

namespace eng {

// The one seedable generator, so that a seeded headless run repeats exactly.
class Random {
 public:
  explicit Random(uint64_t seed = 1) : gen_(seed) {}
  void seed(uint64_t s) { gen_.seed(s); }
  // Uniform in [0, 1], both ends included.
  float value() { return static_cast<float>(static_cast<double>(gen_()) / static_cast<double>(std::mt19937_64::max())); }
  // Uniform whole number in [lo, hi); lo when the range is empty.
  int range(int lo, int hi) {
    if (hi <= lo) return lo;
    return lo + static_cast<int>(gen_() % static_cast<uint64_t>(hi - lo));
  }
  float range(float lo, float hi) { return lo + (hi - lo) * value(); }

 private:
  std::mt19937_64 gen_;
};

}  // namespace eng
