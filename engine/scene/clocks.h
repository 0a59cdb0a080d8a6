#pragma once
// The world's clocks. Run time counts every frame's step, also while an overlay holds the game
// paused; game time stands still then. With a steady step game time is base + n * step, so
// headless runs land on exact frame times.
#include <cstdint>

namespace eng {

class Clocks {
 public:
  // Every frame, first; the very first frame adds nothing.
  void addRunTime(double dt) {
    if (!firstFrame_) runTime_ += dt;
  }
  // A frame the game plays: game time advances by the step (the very first by nothing).
  void advance(double dt) {
    if (firstFrame_) {
      firstFrame_ = false;
      dt_ = 0;
      return;
    }
    ++frame_;
    if (dt != dt_) {
      timeBase_ = time_;
      baseFrame_ = frame_ - 1;
    }
    dt_ = dt;
    time_ = timeBase_ + static_cast<double>(frame_ - baseFrame_) * dt;
  }

  double time() const { return time_; }
  double step() const { return dt_; }
  uint64_t frame() const { return frame_; }
  bool hasStepped() const { return !firstFrame_; }
  double runTime() const { return runTime_; }
  // Game time, for the log to stamp its lines with; lives as long as the clocks.
  const double* timeSource() const { return &time_; }

 private:
  double runTime_ = 0;
  double time_ = 0, dt_ = 0, timeBase_ = 0;
  uint64_t baseFrame_ = 0, frame_ = 0;
  bool firstFrame_ = true;
};

}  // namespace eng
