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
  double refresh = period();
  int refreshes = refresh > 0 ? static_cast<int>(std::lround(elapsed / refresh)) : 1;
  if (refreshes >= 1 && refreshes <= kMaxCatchUp) learn(elapsed, refreshes);
  if (int k = lockedFrames()) {
    owed_ = 0;
    return std::min(kMaxCatchUp, refreshes * k);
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

void FramePacer::learn(double gap, int refreshes) {
  gaps_[next_] = gap;
  spans_[next_] = refreshes;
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

int FramePacer::lockedFrames() const {
  double p = period();
  double k = std::round(p / kGameStep);
  return k >= 1 && k <= kMaxCatchUp && std::abs(p - k * kGameStep) <= kLock ? static_cast<int>(k) : 0;
}

double FramePacer::untilDue() const {
  if (resync_) return 0;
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

bool TimedPictures::due(double now) const {
  for (auto& p : pictures_)
    if (!p.done && now + 1e-9 >= p.time) return true;
  return false;
}

std::vector<std::string> TimedPictures::take(const Image& image, double now) {
  std::vector<std::string> failed;
  for (auto& p : pictures_)
    if (!p.done && now + 1e-9 >= p.time) {
      p.done = true;
      std::string err;
      if (!savePng(image, p.file, err)) failed.push_back("cannot write " + p.file + ": " + err);
    }
  return failed;
}

std::vector<TimedPictures::Picture> TimedPictures::left() const {
  std::vector<Picture> out;
  for (auto& p : pictures_)
    if (!p.done) out.push_back(p);
  return out;
}

}  // namespace eng
