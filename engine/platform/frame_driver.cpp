#include "engine/platform/frame_driver.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/display.h"
#include "engine/input/script.h"
#include "engine/world/overlays.h"
#include "engine/world/world.h"

namespace eng {

int FramePacer::due(double elapsed) {
  if (resync_ || !(elapsed <= kPause)) {  // NaN too: a clock that cannot be read is a stall
    resync_ = false;
    owed_ = 0;
    return 1;
  }
  elapsed = std::max(0.0, elapsed);
  int was = locked_;
  learn(elapsed);
  locked_ = lockedFrames();
  // Locked, what is owed counts refreshes, a refresh running at half of one; else game frames,
  // one running at 1 - kEarly. A change keeps the time to the next frame.
  if (was && !locked_) owed_ = std::clamp(1 - kEarly - (0.5 - owed_) * was, -kEarly, 1 - kEarly);
  if (!was && locked_) owed_ = std::clamp(0.5 - (1 - kEarly - owed_) / locked_, -0.5, 0.5);
  if (int k = locked_) {
    // Refreshes are counted on a grid of k game frames, so that a refresh that came late and the
    // early one after it run k each, and the timer's jitter moves no frame. Each refresh pulls
    // what is left toward the middle, so the screen's own drift from that grid never adds up.
    owed_ += elapsed / (k * kGameStep);
    int refreshes = static_cast<int>(std::floor(owed_ + 0.5));
    owed_ = (owed_ - refreshes) * (1 - kPull);
    if (refreshes * k > kMaxCatchUp) {
      owed_ = 0;
      return kMaxCatchUp;
    }
    return refreshes * k;
  }
  owed_ += elapsed / kGameStep;
  int n = static_cast<int>(std::floor(owed_ + kEarly));
  if (n > kMaxCatchUp) {
    owed_ = 0;  // what the bound leaves is dropped: the game slows down
    return kMaxCatchUp;
  }
  owed_ -= n;
  return n;
}

// A gap that is not near a whole number of refreshes (a late one, or the early one after it) says
// nothing of the period and is left out; so many in a row that the period must be wrong start
// the learning again.
void FramePacer::learn(double gap) {
  double refresh = period();
  double refreshes = refresh > 0 ? gap / refresh : 1;
  double whole = std::round(refreshes);
  if (whole < 1 || whole > kMaxCatchUp || std::abs(refreshes - whole) > 0.4) {
    if (++misfits_ > kWindow / 2) learnt_ = next_ = misfits_ = 0;
    return;
  }
  misfits_ = 0;
  gaps_[next_] = gap;
  spans_[next_] = static_cast<int>(whole);
  next_ = (next_ + 1) % kWindow;
  learnt_ = std::min(learnt_ + 1, kWindow);
}

double FramePacer::period() const {
  if (learnt_ < kWindow / 4) return 0;
  double sum = 0;
  int spans = 0;
  for (int i = 0; i < learnt_; ++i) {
    sum += gaps_[i];
    spans += spans_[i];
  }
  return sum / spans;
}

// Once locked, twice kLock unlocks, so that a period at the edge does not flicker in and out.
int FramePacer::lockedFrames() const {
  double p = period();
  double k = std::round(p / kGameStep);
  double within = locked_ == k ? 2 * kLock : kLock;
  return k >= 1 && k <= kMaxCatchUp && std::abs(p - k * kGameStep) <= within ? static_cast<int>(k) : 0;
}

double FramePacer::untilDue() const {
  if (resync_) return 0;
  if (locked_) return std::max(0.0, (0.5 - owed_) * locked_ * kGameStep);
  return std::max(0.0, (1 - kEarly - owed_) * kGameStep);
}

void FrameDriver::play(ScriptPlayer* script, ScriptClock clock) {
  script_ = script;
  clock_ = clock;
}

DisplayFrame FrameDriver::displayFrame(double elapsed, const std::function<bool()>& afterFrame) {
  DisplayFrame shown;
  for (int n = pacer_.due(elapsed); shown.gameFrames < n;) {
    shown.drawable = gameFrame();
    ++shown.gameFrames;
    if (afterFrame && !afterFrame()) break;
    // A scene's load is a stall: its frame is not drawn, and the next display frame plays on
    // from it rather than catching up the load's time.
    if (!shown.drawable) {
      pacer_.resync();
      break;
    }
  }
  return shown;
}

bool FrameDriver::gameFrame() {
  if (script_) {
    // The first frame steps no time, so its input is the script's time 0.
    double upcoming = world_.clocks().hasStepped() ? world_.time() + kGameStep : 0;
    if (clock_ == ScriptClock::Frames || !world_.paused()) script_->apply(world_, upcoming);
    else if (world_.overlays().parentalGate().isOpen()) script_->apply(world_, scriptClockUnderGate(world_, kGameStep));
  }
  world_.step(kGameStep);
  world_.presentationUpdate();
  world_.pointer().beginFrame();  // this frame's presses and releases are over
  return world_.drawable();
}

}  // namespace eng
