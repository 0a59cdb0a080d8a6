/*
 * Matches one drawn frame against the waiting pictures: due only looks, while take writes the
 * files and marks them done.
 */
#include "engine/platform/timed_pictures.h"

#include "engine/gfx/display.h"

namespace eng {

bool TimedPictures::due(double now) const {
  for (auto& p : pictures_)
    if (!p.done && now + 1e-9 >= p.time) return true;
  return false;
}

std::vector<std::string> TimedPictures::take(const Image& image, double now) {
  std::vector<std::string> failed;
  for (auto& p : pictures_)
    if (!p.done && now + 1e-9 >= p.time) {
      // Set before the write, so a failed file is reported once and not tried again each frame.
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
