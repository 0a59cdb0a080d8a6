// The title answers a child's touch: the tractor honks and bounces, the sun winks. Neither
// answer changes the entry's choreography.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/world/world.h"
#include "tests/support/headless_world.h"
#include "tests/support/probe.h"

using eng::Vec3;
using test::HeadlessWorld;

namespace {

using Plays = test::PlayedClips;

}  // namespace

// The entry's moving parts, frame by frame: where each stands and how it is turned on its parent
// (a bounce scales the tractor, so its wheels swing with it, but never moves or turns them).
struct Pose {
  Vec3 position, angles;
  // Compares the floats exactly, with no tolerance: the two runs must agree to the last bit.
  bool operator==(const Pose&) const = default;
};
constexpr const char* kMoving[] = {"Tracter", "Title", "Backtyre", "Fronttyre"};
// Nine seconds at 60 frames a second, 540 frames: enough for the last touch at frame 500 and its
// 27 frames of bounce.
constexpr int kFrames = 9 * 60;

std::vector<std::vector<Pose>> entry(HeadlessWorld& hw, const std::function<void(int)>& beforeFrame = {}) {
  std::vector<std::vector<Pose>> out;
  for (int f = 0; f < kFrames; ++f) {
    // Called before the step, so the callback sees what frame f - 1 left behind, and a press it
    // makes is handled in frame f.
    if (beforeFrame) beforeFrame(f);
    hw.step();
    out.emplace_back();
    for (const char* name : kMoving) out.back().push_back({hw.obj(name).localPosition(), hw.obj(name).localEulerAngles()});
  }
  return out;
}

TEST(TitleTouch, TheTractorHonksAndBouncesTheSunWinksAndTheEntryKeepsEveryFrame) {
  std::vector<std::vector<Pose>> alone;
  // The untouched run gives both the poses and the log length to compare with; its world is gone
  // before the touched one is built.
  size_t aloneLog = 0;
  {
    HeadlessWorld hw;
    hw.loadScene(0);
    alone = entry(hw);
    aloneLog = hw.log().lines().size();
  }
  HeadlessWorld tapped;
  Plays plays;
  tapped.world().audio().setBackend(&plays);
  tapped.loadScene(0);
  struct Tap {
    int frame;
    // Frame 70 falls inside the bounce begun at 60, which lasts to about 87, so it must not honk
    // again. The title gives no honk either, which leaves 60 and 500.
    const char* what;
  } taps[] = {{60, "Tracter"}, {70, "Tracter"}, {90, "Sun"}, {200, "Title"}, {470, "Sun"}, {500, "Tracter"}};
  std::vector<int> honks, bounced, winked;
  eng::GameObject tractor = tapped.obj("Tracter"), sun = tapped.obj("Sun");
  int honked = 0;
  auto poses = entry(tapped, [&](int f) {
    if (f > 0) {  // what the frame before did
      if (plays.of("sounds/honk.wav") > honked) honks.push_back(f - 1);
      honked = plays.of("sounds/honk.wav");
      if (tractor.localScale() != Vec3{1, 1, 1}) bounced.push_back(f - 1);
      if (sun.sprite().image == "images/sun_wink.svg") winked.push_back(f - 1);
    }
    for (const Tap& t : taps) {
      eng::World& w = tapped.world();
      // The press point is looked up on the touch's own frame, since the entry keeps moving its
      // parts.
      if (f == t.frame) tapped.press(w.presses().pressPoint(w.graph().find(t.what)));
      if (f == t.frame + 1) tapped.release();
    }
  });
  for (int f = 0; f < kFrames; ++f)
    for (size_t k = 0; k < std::size(kMoving); ++k)
      ASSERT_TRUE(poses[f][k] == alone[f][k]) << kMoving[k] << " moved otherwise at frame " << f;
  EXPECT_EQ(honks, (std::vector<int>{60, 500})) << "on the touch; one a bounce, a touch during it is let be";
  ASSERT_FALSE(bounced.empty());
  EXPECT_EQ(bounced.front(), 61) << "the bounce starts from the frame after the honk";
  // 0.45 s is 27 frames, so a bounce begun at frame 500 may still show at 527 but no later.
  EXPECT_LE(bounced.back(), 500 + 27) << "each bounce is over within 0.45 s";
  EXPECT_EQ(tractor.localScale(), (Vec3{1, 1, 1})) << "and leaves the tractor its own size";
  ASSERT_FALSE(winked.empty());
  EXPECT_GE(winked.front(), 90);
  EXPECT_LE(winked.back(), 470 + 36) << "a wink, not a sleep";
  EXPECT_EQ(sun.sprite().image, "images/sun.svg") << "eyes open again";
  EXPECT_EQ(sun.localScale(), (Vec3{1, 1, 1}));
  EXPECT_EQ(tapped.log().lines().size(), aloneLog) << "the same log, \"stop\" at 8 s in both";
  EXPECT_EQ(test::errorCount(tapped.log()), 0);
  // The backend is declared after the world and so is destroyed before it; detaching it keeps the
  // world's teardown from reaching a dead object.
  tapped.world().audio().setBackend(nullptr);
}
