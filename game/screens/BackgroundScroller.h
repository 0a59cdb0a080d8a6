#pragma once
#include "engine/world/behaviour.h"

// Two copies of the background, "BG" and "BG1", leapfrog each other so the scenery seems to pass
// by. Screens carry this with their own loop speed; the entering copy's arrival drives each swap.
// Each copy may carry tiles of its picture to either side for wide screens; the leaving copy shows
// its left one and the entering copy its right one, so every part of the scenery is drawn once.
class BackgroundScroller : public eng::Behaviour {
 public:
  static constexpr float kEntryX = 9.585157f;
  static constexpr float kCentreX = -0.01f;
  static constexpr float kExitX = -9.585157f;
  static constexpr float kKickOffBgX = -9.170314f;
  static constexpr float kKickOffSpeed = 1;

  explicit BackgroundScroller(float loopSpeed) : loopSpeed_(loopSpeed) {}

  // "BG1" has reached the centre.
  void moveBackgrounds1();
  // "BG" has reached the centre.
  void moveBackground2();

 protected:
  void kickOff();

 private:
  void slide(const char* name, float x, float speed, const char* onComplete);
  static void showOuterTile(eng::GameObject copy, bool left);
  void showOuterTiles(const char* leaving, const char* entering);
  float loopSpeed_;
};
