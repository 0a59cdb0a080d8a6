/*
 * Scales each interleaved frame by one gain shared by its channels, with the gain and the peaks
 * carried over from one call to the next.
 */
#include "engine/audio/limiter.h"

#include <algorithm>
#include <cmath>

namespace eng {

// At 48000 Hz and 0.25 s, the gap to 1 shrinks to about 37% in 12000 quiet frames.
Limiter::Limiter(int sampleRate, float releaseSeconds)
    : back_(1.0f - std::exp(-1.0f / std::max(1.0f, releaseSeconds * static_cast<float>(std::max(1, sampleRate))))) {}

void Limiter::process(float* samples, int frames, int channels) {
  float in = peakIn(), out = peakOut();
  for (int f = 0; f < frames; ++f) {
    float* s = samples + static_cast<size_t>(f) * static_cast<size_t>(channels);
    float peak = 0;
    bool broken = false;
    for (int c = 0; c < channels; ++c) {
      broken = broken || !std::isfinite(s[c]);
      peak = std::max(peak, std::abs(s[c]));
    }
    if (broken) {  // nothing sane to turn down: silence rather than a blast
      for (int c = 0; c < channels; ++c) s[c] = 0;
      continue;
    }
    in = std::max(in, peak);
    float allowed = peak > kCeiling ? kCeiling / peak : 1.0f;
    // A peak of 1.888 allows 0.5, taken at once; a quiet frame then closes only the share back_ of
    // the gap to 1.
    gain_ = std::min(allowed, gain_ + (1.0f - gain_) * back_);
    for (int c = 0; c < channels; ++c) {
      s[c] = std::clamp(s[c] * gain_, -kCeiling, kCeiling);  // the clamp only catches rounding
      out = std::max(out, std::abs(s[c]));
    }
  }
  peakIn_.store(in, std::memory_order_relaxed);
  peakOut_.store(out, std::memory_order_relaxed);
}

}  // namespace eng
