#include "engine/scene/components.h"

namespace eng {

void SpriteAnimator::advance(float dt, Sprite* sprite) {
  const AnimationClip* clip = findClip(current.empty() ? defaultClip : current);
  if (!clip || clip->frames.empty()) return;
  int n = static_cast<int>(clip->frames.size());
  if (playing_) {
    time_ += dt;
    int f = static_cast<int>(time_ * clip->fps);
    if (clip->loop) {
      f %= n;
    } else if (f >= n) {
      f = n - 1;
      playing_ = false;
    }
    frame_ = f;
  }
  if (sprite && frame_ < n) sprite->image = clip->frames[frame_];
}

}  // namespace eng
