#include "game/screens/BackgroundScroller.h"

#include "engine/scene/components.h"
#include "engine/world/tweens.h"

using eng::GameObject;
using eng::tween::Args;
using eng::tween::Ease;

void BackgroundScroller::slide(const char* name, float x, float speed, const char* onComplete) {
  Args a = Args().x(x).speed(speed).ease(Ease::linear);
  if (onComplete) a.onComplete(onComplete).onCompleteTarget(gameObject());
  eng::tween::moveTo(find(name), a);
}

// A copy's tiles are its children showing its own picture, one loop step to either side. Only the
// tile on the side away from the other copy shows: the one towards it would lie on the other copy
// and draw the same pixels twice.
void BackgroundScroller::showOuterTile(GameObject copy, bool left) {
  if (!copy.hasSprite()) return;
  const std::string& art = copy.sprite().image;
  for (int i = 0; i < copy.childCount(); ++i) {
    GameObject tile = copy.child(i);
    float dx = tile.hasSprite() && tile.sprite().image == art ? tile.localPosition().x : 0;
    if (dx == 0) continue;
    bool shown = (dx < 0) == left;
    tile.sprite().visible = shown;
    // What rides on a tile (the final screen's balloons) shows and hides with it.
    for (int k = 0; k < tile.childCount(); ++k)
      if (tile.child(k).hasSprite()) tile.child(k).sprite().visible = shown;
  }
}

void BackgroundScroller::showOuterTiles(const char* leaving, const char* entering) {
  showOuterTile(find(leaving), true);
  showOuterTile(find(entering), false);
}

void BackgroundScroller::kickOff() {
  slide("BG", kKickOffBgX, kKickOffSpeed, nullptr);
  slide("BG1", kCentreX, kKickOffSpeed, "moveBackgrounds1");
  showOuterTiles("BG", "BG1");
}

void BackgroundScroller::moveBackgrounds1() {
  eng::tween::stop(find("BG"));
  eng::tween::stop(find("BG1"));
  find("BG").setPosition({kEntryX, 0, 0});
  slide("BG", kCentreX, loopSpeed_, "moveBackground2");
  slide("BG1", kExitX, loopSpeed_, nullptr);
  showOuterTiles("BG1", "BG");
}

void BackgroundScroller::moveBackground2() {
  log("background 2 ");
  eng::tween::stop(find("BG"));
  eng::tween::stop(find("BG1"));
  find("BG1").setPosition({kEntryX, 0, 0});
  slide("BG", kExitX, loopSpeed_, nullptr);
  slide("BG1", kCentreX, loopSpeed_, "moveBackgrounds1");
  showOuterTiles("BG", "BG1");
}
