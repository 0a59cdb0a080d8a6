#include "game/screens/BackgroundScroller.h"

#include "engine/tween/tween.h"

using eng::tween::Args;
using eng::tween::Ease;

void BackgroundScroller::slide(const char* name, float x, float speed, const char* onComplete) {
  Args a = Args().x(x).speed(speed).ease(Ease::linear);
  if (onComplete) a.onComplete(onComplete).onCompleteTarget(gameObject());
  eng::tween::moveTo(find(name), a);
}

void BackgroundScroller::kickOff() {
  slide("BG", kKickOffBgX, kKickOffSpeed, nullptr);
  slide("BG1", kCentreX, kKickOffSpeed, "moveBackgrounds1");
}

void BackgroundScroller::moveBackgrounds1() {
  eng::tween::stop(find("BG"));
  eng::tween::stop(find("BG1"));
  find("BG").setPosition({kEntryX, 0, 0});
  slide("BG", kCentreX, loopSpeed_, "moveBackground2");
  slide("BG1", kExitX, loopSpeed_, nullptr);
}

void BackgroundScroller::moveBackground2() {
  log("background 2 ");
  eng::tween::stop(find("BG"));
  eng::tween::stop(find("BG1"));
  find("BG1").setPosition({kEntryX, 0, 0});
  slide("BG", kExitX, loopSpeed_, nullptr);
  slide("BG1", kCentreX, loopSpeed_, "moveBackgrounds1");
}
