#pragma once
#include "engine/core/math.h"

namespace eng {

// The first touch or the mouse, as one pointer. Fed once per frame by the window or the script.
class Pointer {
 public:
  Vec2 screen() const { return screen_; }
  bool held() const { return held_; }
  bool pressedThisFrame() const { return pressed_; }
  bool releasedThisFrame() const { return released_; }
  bool cursorVisible() const { return cursorVisible_; }
  void setCursorVisible(bool v) { cursorVisible_ = v; }

  void beginFrame() { pressed_ = released_ = false; }
  void moveTo(Vec2 px) { screen_ = px; }
  void press(Vec2 px) {
    screen_ = px;
    if (!held_) pressed_ = true;
    held_ = true;
  }
  void release() {
    if (held_) released_ = true;
    held_ = false;
  }

 private:
  Vec2 screen_{};
  bool held_ = false, pressed_ = false, released_ = false, cursorVisible_ = true;
};

}  // namespace eng
