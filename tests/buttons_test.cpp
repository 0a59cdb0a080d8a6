// Tap buttons answer every tap: a pressed look while the finger is on them and a click on the tap,
// both from the engine and set per button; a button with a hold sends only once held that long.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "tests/support/headless_world.h"
#include "tests/support/probe.h"

using eng::GameObject;
using eng::Vec3;
using test::HeadlessWorld;

namespace {

constexpr double kFrame = HeadlessWorld::kStep;

// A round button at the origin whose taps reach the probe on "Target"; `extra` adds button keys.
struct Rig {
  HeadlessWorld hw;
  explicit Rig(const std::string& extra = "") {
    hw.registry().add<test::Probe>();
    hw.loadJson(R"({"objects": [
      {"name": "Target", "behaviours": [{"type": "Probe"}]},
      {"name": "Button", "scale": [1, 1, 1],
       "components": {"sprite": {"image": "images/btn_play.svg"}, "collider2D": {"circle": 0.5},
                      "button": {"handler": "Hit", "target": "Target")" +
                extra + R"(}}}]})");
    hw.step();
  }
  int hits() { return hw.obj("Target").behaviour<test::Probe>()->hits; }
  int clicks() { return hw.world().audio().oneShotsPlayed(); }
  bool pressedLook() { return hw.world().pressedButton() == hw.obj("Button"); }
};

}  // namespace

TEST(Buttons, APressedLookWhileTheFingerIsOnItNeverWrittenIntoTheTransform) {
  Rig r;
  HeadlessWorld& hw = r.hw;
  auto pressedLook = [&] { return r.pressedLook(); };
  GameObject b = hw.obj("Button");
  EXPECT_FALSE(pressedLook());
  hw.press({0.1f, 0, 0});
  hw.step();
  EXPECT_TRUE(pressedLook());
  EXPECT_EQ(b.localScale(), (Vec3{1, 1, 1})) << "screens hide and show by scale; the look stays out of it";
  hw.moveTo({2, 0, 0});
  hw.step();
  EXPECT_FALSE(pressedLook()) << "slid off";
  hw.moveTo({0, 0.2f, 0});
  hw.step();
  EXPECT_TRUE(pressedLook()) << "back on";
  hw.release();
  hw.step();
  EXPECT_FALSE(pressedLook());
  EXPECT_EQ(b.localScale(), (Vec3{1, 1, 1}));
  EXPECT_EQ(r.hits(), 1);
}

TEST(Buttons, ADisabledButtonHasNoPressedLookNoClickAndSendsNothing) {
  Rig r(R"(, "enabled": false)");
  r.hw.press({0, 0, 0});
  r.hw.step();
  EXPECT_FALSE(r.pressedLook());
  r.hw.release();
  r.hw.step();
  EXPECT_EQ(r.hits(), 0);
  EXPECT_EQ(r.clicks(), 0);
}

TEST(Buttons, ATapClicksOnceWithTheButtonsOwnSoundAndATapThatSlidesOffNeither) {
  struct Case {
    const char* what;
    const char* extra;
    Vec3 releaseAt;
    int hits, clicks;
  } cases[] = {
      {"the default click", "", {0, 0, 0}, 1, 1},
      {"a click of its own", R"(, "click": "sounds/stars.wav")", {0, 0, 0}, 1, 1},
      {"no click", R"(, "click": "")", {0, 0, 0}, 1, 0},
      {"released off the button", "", {3, 0, 0}, 0, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r(c.extra);
    r.hw.press({0, 0, 0});
    r.hw.step();
    EXPECT_EQ(r.clicks(), 0) << "the click comes with the tap, not the touch";
    r.hw.moveTo(c.releaseAt);
    r.hw.release();
    r.hw.step();
    EXPECT_EQ(r.hits(), c.hits);
    EXPECT_EQ(r.clicks(), c.clicks);
  }
}

TEST(Buttons, AHoldButtonSendsOnceWhenHeldItsTimeToTheFrameAndNeverOnAShortTap) {
  Rig r(R"(, "hold": 2)");
  HeadlessWorld& hw = r.hw;
  auto hits = [&] { return r.hits(); };
  auto clicks = [&] { return r.clicks(); };
  GameObject b = hw.obj("Button");
  // A short tap: nothing is sent, the hint shows and stays a little after.
  hw.tap("Button");
  EXPECT_EQ(hits(), 0);
  EXPECT_EQ(clicks(), 0);
  EXPECT_TRUE(hw.world().holdHintShown(b.id()));
  EXPECT_LT(hw.world().holdProgress(b.id()), 0) << "no ring once let go";
  hw.runFor(3);
  EXPECT_FALSE(hw.world().holdHintShown(b.id()));

  // Held: the ring fills evenly and the handler goes out on the frame the 2 s are full.
  hw.press({0, 0, 0});
  hw.step();
  double pressedAt = hw.time();
  EXPECT_FLOAT_EQ(hw.world().holdProgress(b.id()), 0);
  hw.runUntil(pressedAt + 1);
  EXPECT_NEAR(hw.world().holdProgress(b.id()), 0.5, 1e-5);
  hw.runUntil(pressedAt + 2 - kFrame);
  EXPECT_EQ(hits(), 0);
  hw.step();
  EXPECT_EQ(hits(), 1) << "at " << hw.time() - pressedAt << " s of holding";
  EXPECT_EQ(clicks(), 1);
  hw.runFor(1);
  hw.release();
  hw.step();
  EXPECT_EQ(hits(), 1) << "once per hold; the release sends nothing more";
}

TEST(Buttons, SlidingOffAHoldButtonStartsItsHoldAgain) {
  Rig r(R"(, "hold": 2)");
  HeadlessWorld& hw = r.hw;
  auto hits = [&] { return r.hits(); };
  hw.press({0, 0, 0});
  hw.step();
  hw.runFor(1.5);
  hw.moveTo({3, 0, 0});
  hw.step();
  EXPECT_LT(hw.world().holdProgress(hw.obj("Button").id()), 0);
  hw.moveTo({0, 0, 0});
  hw.step();
  double back = hw.time();
  hw.runUntil(back + 2 - 2 * kFrame);
  EXPECT_EQ(hits(), 0) << "the 1.5 s before sliding off do not count";
  hw.runUntil(back + 2 + kFrame);
  EXPECT_EQ(hits(), 1);
}
