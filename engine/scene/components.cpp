/*
 * Steps a sprite animation by elapsed time and copies the image path of the resulting frame into
 * the sprite, also while stopped.
 */
#include "engine/scene/components.h"

#include <algorithm>
#include <cmath>

namespace eng {

void SpriteAnimator::advance(float dt, Sprite* sprite) {
  const AnimationClip* clip = findClip(current.empty() ? defaultClip : current);
  if (!clip || clip->frames.empty()) return;
  int n = static_cast<int>(clip->frames.size());
  if (playing_ && clip->fps > 0) {  // scene files give 0.01 to 1000; code may set anything
    time_ += dt;
    double cycle = n / static_cast<double>(clip->fps);
    // Wrapping keeps the remainder: 4 frames at 8 fps make a 0.5 s cycle, so time 1.3 becomes 0.3
    // and shows frame 2.
    if (clip->loop && time_ >= cycle) time_ = static_cast<float>(std::fmod(double(time_), cycle));
    double f = std::floor(double(time_) * clip->fps);
    if (clip->loop) {
      // Limited as a double first, since a huge value would not fit the int.
      frame_ = std::clamp(static_cast<int>(std::min(f, double(n - 1))), 0, n - 1);
    } else if (f >= n) {
      frame_ = n - 1;
      playing_ = false;
    } else {
      frame_ = std::max(0, static_cast<int>(f));
    }
  }
  if (sprite && frame_ >= 0 && frame_ < n) sprite->image = clip->frames[frame_];
}

}  // namespace eng
