#pragma once
// The master bus's limiter. The voices are summed in float without a bound, so a pile-up of
// sounds can reach past full scale; here the sum is held under it before it goes to the device.
// A sample that would pass the ceiling pulls the gain down at once, so none passes; the gain
// then comes back to 1 over the release time, so a pile-up is turned down, never clipped.
#include <atomic>

namespace eng {

class Limiter {
 public:
  static constexpr float kCeiling = 0.944f;  // -0.5 dB below full scale
  explicit Limiter(int sampleRate, float releaseSeconds = 0.25f);

  // Interleaved frames of `channels` samples each, in place.
  void process(float* samples, int frames, int channels);
  float gain() const { return gain_; }
  // The loudest sample that came in and that went out since the start (full scale is 1); any
  // thread may read them while the mixer's thread writes.
  float peakIn() const { return peakIn_.load(std::memory_order_relaxed); }
  float peakOut() const { return peakOut_.load(std::memory_order_relaxed); }

 private:
  float back_;  // share of the way back to 1 the gain goes each frame
  float gain_ = 1;
  std::atomic<float> peakIn_{0}, peakOut_{0};
};

}  // namespace eng
