/*
 * Feeds scripted input to the world just before stepping it and reports whether the result may be
 * drawn; separately, pictures are matched to the run time the caller passes in.
 */
#include "engine/platform/frame_driver.h"

#include "engine/gfx/display.h"
#include "engine/input/script.h"
#include "engine/world/overlays.h"
#include "engine/world/world.h"

namespace eng {

void FrameDriver::play(ScriptPlayer* script, ScriptClock clock) {
  script_ = script;
  clock_ = clock;
}

bool FrameDriver::step(double dt) {
  if (script_) {
    // The first frame steps no time, so its input is the script's time 0.
    double upcoming = world_.clocks().hasStepped() ? world_.time() + dt : 0;
    if (clock_ == ScriptClock::Frames || !world_.paused()) script_->apply(world_, upcoming);
    else if (world_.overlays().parentalGate().isOpen()) script_->apply(world_, scriptClockUnderGate(world_, dt));
  }
  world_.step(dt);
  // Runs even for a frame that drawable() then rejects.
  world_.presentationUpdate();
  return world_.drawable();
}

void FrameDriver::endFrame() { world_.pointer().beginFrame(); }

bool TimedPictures::due(double now) const {
  // The 1e-9 absorbs rounding in summed frame times: a picture at 0.5 is due at 0.4999999999.
  for (auto& p : pictures_)
    if (!p.done && now + 1e-9 >= p.time) return true;
  return false;
}

std::vector<std::string> TimedPictures::take(const Image& image, double now) {
  std::vector<std::string> failed;
  for (auto& p : pictures_)
    if (!p.done && now + 1e-9 >= p.time) {
      // Set before the write, so a failed picture is reported once and not retried.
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
