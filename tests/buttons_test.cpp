// Tap buttons answer every tap: a pressed look while the finger is on them and a click on the tap,
// both from the engine and set per button; a button with a hold sends only once held that long.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/world/world.h"
#include "tests/support/headless_world.h"
#include "tests/support/probe.h"

using eng::GameObject;
using eng::Vec3;
using test::HeadlessWorld;

namespace {

// One fixed step of the world, in seconds; the hold tests place their deadlines a frame or two
// either side of the 2 s mark with it.
constexpr double kFrame = HeadlessWorld::kStep;

// Counted apart from every other clip, so that a locked button's answer is never taken for a
// click.
constexpr const char* kNotYet = "sounds/not_yet.wav";

// The one-shot sounds the world asks for, by clip.
using Sounds = test::PlayedClips;

// A round button at the origin whose taps reach the probe on "Target"; `extra` adds button keys.
struct Rig {
  HeadlessWorld hw;
  // Declared after the world, so it is destroyed first; the destructor below has to detach it
  // before that happens.
  Sounds sounds;
  // `extra` is spliced in right after the "target" value, inside the button's own object, so a
  // non-empty one must begin with a comma.
  explicit Rig(const std::string& extra = "") {
    hw.world().audio().setBackend(&sounds);
    // The scene below names "Probe" as a behaviour type, so the type is registered before the JSON
    // is loaded.
    hw.registry().add<test::Probe>();
    hw.loadJson(R"({"objects": [
      {"name": "Target", "behaviours": [{"type": "Probe"}]},
      {"name": "Button", "scale": [1, 1, 1],
       "components": {"sprite": {"image": "images/btn_play.svg"}, "collider2D": {"circle": 0.5},
                      "button": {"handler": "Hit", "target": "Target")" +
                extra + R"(}}}]})");
    hw.step();
  }
  // The world outlives `sounds` by one member, so the audio must let go of its pointer here or it
  // would be left with a dead backend.
  ~Rig() { hw.world().audio().setBackend(nullptr); }
  int hits() { return hw.obj("Target").behaviour<test::Probe>()->hits; }
  // Every one-shot but the locked button's "not yet".
  int clicks() { return hw.world().audio().oneShotsPlayed() - notYets(); }
  // clicks() subtracts this from the total of one-shots, so a button with a click clip of its own
  // is counted without naming that clip.
  int notYets() { return sounds.of(kNotYet); }
  bool pressedLook() { return hw.world().presses().pressedButton() == hw.obj("Button"); }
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
  // The circle has radius 0.5, so x = 2 is off the button while y = 0.2 further down is on it
  // again.
  hw.moveTo({2, 0, 0});
  hw.step();
  EXPECT_FALSE(pressedLook()) << "slid off";
  hw.moveTo({0, 0.2f, 0});
  hw.step();
  EXPECT_TRUE(pressedLook()) << "back on";
  // Let go at (0, 0.2), on the button: leaving it and coming back in between does not spoil the
  // tap, hence the one hit.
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
  EXPECT_EQ(r.notYets(), 0) << "the answer comes with the tap, not the touch";
  r.hw.release();
  r.hw.step();
  EXPECT_EQ(r.hits(), 0);
  EXPECT_EQ(r.clicks(), 0);
  EXPECT_EQ(r.notYets(), 1) << "it answers \"not yet\" instead";
}

// A tap on a locked button answers: a short side-to-side shake, drawn only, and a soft sound;
// the handler is not sent.
TEST(Buttons, ATapOnALockedButtonShakesNotYetAndSoundsSoftlyAndSendsNothing) {
  struct Case {
    const char* what;
    const char* extra;
    // The press is at the origin in each case; (3, 0, 0) lies well outside the 0.5 circle.
    Vec3 releaseAt;
    float shake;  // the swing either way; 0: none
    int notYets, hits, clicks;
  } cases[] = {
      {"locked", R"(, "enabled": false)", {0, 0, 0}, 0.08f, 1, 0, 0},
      {"a wider shake of its own", R"(, "enabled": false, "lockedShake": 0.2)", {0, 0, 0}, 0.2f, 1, 0, 0},
      {"no shake", R"(, "enabled": false, "lockedShake": 0)", {0, 0, 0}, 0, 1, 0, 0},
      {"no sound", R"(, "enabled": false, "lockedSound": "")", {0, 0, 0}, 0.08f, 0, 0, 0},
      {"locked, released off it", R"(, "enabled": false)", {3, 0, 0}, 0, 0, 0, 0},
      {"enabled: a plain tap", "", {0, 0, 0}, 0, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r(c.extra);
    HeadlessWorld& hw = r.hw;
    GameObject b = hw.obj("Button");
    Vec3 at = b.localPosition();
    hw.press({0, 0, 0});
    hw.step();
    // The move and the release go in with no step between them, so the world meets both in the
    // same frame.
    hw.moveTo(c.releaseAt);
    hw.release();
    hw.step();
    EXPECT_EQ(r.notYets(), c.notYets);
    EXPECT_EQ(r.hits(), c.hits);
    EXPECT_EQ(r.clicks(), c.clicks);
    float widest = 0;
    int turns = 0;
    float last = 0;
    double tappedAt = hw.time();
    // The small tolerance keeps rounding in the summed frame times from adding one more pass when
    // the clock lands a hair short of the end.
    while (hw.time() + 1e-9 < tappedAt + eng::Presses::kLockedShakeTime) {
      float x = hw.world().presses().lockedShakeOffset();
      widest = std::max(widest, std::abs(x));
      // `last` keeps the latest offset that was not zero, so a frame exactly at the centre hides
      // no turn: 0.05, 0, -0.05 counts one, on the third sample.
      if (x * last < 0) ++turns;
      if (x != 0) last = x;
      EXPECT_EQ(b.localPosition(), at) << "the shake is drawn, never written into the transform";
      hw.step();
    }
    EXPECT_LE(widest, c.shake + 1e-6f);
    // The offset is sampled once a frame and can miss the peak, so 0.7 of the width is enough: a
    // shake of 0.2 must reach 0.14. With a shake of 0 the two bounds leave only the 1e-6
    // tolerance.
    EXPECT_GE(widest, 0.7f * c.shake) << "it swings out near its full width";
    if (c.shake > 0) {
      EXPECT_GE(turns, 4) << "to and fro, a head shaken no";
    }
    EXPECT_EQ(hw.world().presses().lockedShakeOffset(), 0) << "over after " << eng::Presses::kLockedShakeTime << " s";
    EXPECT_EQ(r.hits(), c.hits) << "still nothing sent";
  }
}

// In the workshop the buttons not yet unlocked, and one already pressed, answer the same way.
TEST(Buttons, TheWorkshopsLockedTaskButtonsAnswerNotYetAndTheirTasksWait) {
  HeadlessWorld hw;
  Sounds sounds;
  hw.world().audio().setBackend(&sounds);
  hw.loadScene(2);
  hw.step();
  Vec3 torch = hw.obj("WeldingInstrument").position();
  for (const char* name : {"Weldingbutton", "AirpumpButton", "EngineOilbutton"}) {
    SCOPED_TRACE(name);
    int before = sounds.of(kNotYet);
    hw.tap(name);
    EXPECT_EQ(sounds.of(kNotYet), before + 1);
    EXPECT_EQ(hw.world().presses().shakenButton(), hw.obj(name));
    EXPECT_FALSE(hw.obj(name).button().enabled);
  }
  // Time for a task started by mistake to show itself before the tools and hints are looked at.
  hw.runFor(1);
  EXPECT_EQ(hw.obj("WeldingInstrument").position(), torch) << "the torch did not come";
  EXPECT_EQ(hw.obj("Arrow").localScale(), (Vec3{0, 0, 0})) << "no pump hint";
  EXPECT_EQ(hw.obj("Arrrow").localScale(), (Vec3{0, 0, 0})) << "no oil hint";
  EXPECT_EQ(sounds.of("sounds/click.wav"), 0);
  hw.tap("Washbutton");
  EXPECT_EQ(sounds.of("sounds/click.wav"), 1);
  hw.tap("Washbutton");  // pressed, so locked again
  // Three from the loop above and one from this second tap on the wash button.
  EXPECT_EQ(sounds.of(kNotYet), 4);
  EXPECT_EQ(sounds.of("sounds/click.wav"), 1);
  // The message is built only when the check fails, so front() is not called on a log with no
  // errors.
  EXPECT_EQ(test::errorCount(hw.log()), 0) << test::errors(hw.log()).front();
  // `sounds` is destroyed before `hw`, so it is detached first, as in the rig.
  hw.world().audio().setBackend(nullptr);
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
  // Each case gets a fresh rig, so the counts start from nothing.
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
  EXPECT_TRUE(hw.world().presses().holdHintShown(b.id()));
  // A negative progress means no hold is running; a hold just begun reads 0, and halfway through
  // it reads 0.5.
  EXPECT_LT(hw.world().presses().holdProgress(b.id()), 0) << "no ring once let go";
  hw.runFor(3);
  EXPECT_FALSE(hw.world().presses().holdHintShown(b.id()));

  // Held: the ring fills evenly and the handler goes out on the frame the 2 s are full.
  hw.press({0, 0, 0});
  hw.step();
  // Taken after the step that handled the press, the moment at which the progress still reads 0.
  double pressedAt = hw.time();
  EXPECT_FLOAT_EQ(hw.world().presses().holdProgress(b.id()), 0);
  hw.runUntil(pressedAt + 1);
  EXPECT_NEAR(hw.world().presses().holdProgress(b.id()), 0.5, 1e-5);
  // One frame short of the full 2 s; the single step after it must be the one that sends.
  hw.runUntil(pressedAt + 2 - kFrame);
  EXPECT_EQ(hits(), 0);
  hw.step();
  EXPECT_EQ(hits(), 1) << "at " << hw.time() - pressedAt << " s of holding";
  EXPECT_EQ(clicks(), 1);
  // Held a second past the send, so a hold that started over or repeated would have time to show.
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
  // Three quarters of the hold. If it were kept, the handler would go out only 0.5 s after the
  // finger came back.
  hw.runFor(1.5);
  hw.moveTo({3, 0, 0});
  hw.step();
  EXPECT_LT(hw.world().presses().holdProgress(hw.obj("Button").id()), 0);
  hw.moveTo({0, 0, 0});
  hw.step();
  double back = hw.time();
  // The window runs from two frames before the new 2 s are full to one frame after, looser than
  // the exact frame asked for in the test above.
  hw.runUntil(back + 2 - 2 * kFrame);
  EXPECT_EQ(hits(), 0) << "the 1.5 s before sliding off do not count";
  hw.runUntil(back + 2 + kFrame);
  EXPECT_EQ(hits(), 1);
}
