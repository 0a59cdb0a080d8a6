// The repair workshop: its layout, the task buttons, the tools' drag sections, the weld trigger,
// the sequences that close the tasks, and the whole game played by touch.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/tween/tween.h"
#include "game/screens/TweenEffects.h"
#include "game/state/GameManager.h"
#include "game/workshop/Drag.h"
#include "game/workshop/workshop.h"
#include "tests/support/headless_world.h"

using eng::Vec3;
using test::HeadlessWorld;

namespace {

// One step of the headless clock. The timing tests run until a due moment less kFrame, check that
// nothing has happened yet, then step once and check that it has, so a change one frame early or
// late fails.
constexpr double kFrame = HeadlessWorld::kStep;

using test::errorCount;

// The times of the log lines whose whole text equals `text`, in log order; a line that merely
// contains it does not count, and no match gives an empty list. The weld tests use the list's
// length as the number of entries into the crack.
std::vector<double> timesOf(const eng::Log& log, const std::string& text) {
  std::vector<double> out;
  for (auto& l : log.lines())
    if (l.text == text) out.push_back(l.time);
  return out;
}

// A tolerance of 0 demands exact equality on all three axes, which the tests ask for where a tween
// has ended or code has set the place outright.
void expectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Each test gets its own world with scene 2 loaded. The helpers look objects up by name on every
// call, so they read the state of the present frame.
struct Workshop : ::testing::Test {
  HeadlessWorld hw;
  Workshop() {
    hw.loadScene(2);
    hw.step();  // `started` lays the screen out
  }
  eng::GameObject obj(const std::string& name) { return hw.obj(name); }
  // Hiding is done by scale: exactly zero is hidden, exactly one is shown. An object between the
  // two is neither, so a false hidden() does not mean shown.
  bool hidden(const std::string& name) { return obj(name).localScale() == Vec3{0, 0, 0}; }
  bool shown(const std::string& name) { return obj(name).localScale() == Vec3{1, 1, 1}; }
  bool unlocked(const std::string& name) { return obj(name).button().enabled; }
  float alpha(const std::string& name) { return obj(name).sprite().color.a; }
  bool hasDrag(const std::string& name) { return obj(name).behaviour<Drag>() != nullptr; }
  // The move tween running on an object, or none.
  std::optional<Vec3> movingTo(const std::string& name) {
    // Other kinds of tween may run on the same object, such as a scale or a turn, so the kind is
    // checked. A finished move is no longer listed, so callers assert that there is a value before
    // reading the target.
    for (auto& t : hw.world().tweens().running(obj(name).id()))
      if (t.kind == eng::tween::Kind::MoveTo) return t.target;
    return std::nullopt;
  }
  // Calls the screen's handler directly, past the button, so a task can be started while its
  // button is still locked and a test need not play the earlier tasks first.
  void send(const std::string& handler) { hw.world().behaviours().sendMessage(obj("Repair_Scene"), handler); }
  // Starts a task by its handler and waits for the tool to slide into reach.
  void begin(const std::string& handler) {
    // The slide takes one second, as the task button test checks; the extra tenth makes sure the
    // tool rests at its place before a test presses on it.
    send(handler);
    hw.runFor(1.1);
  }
  // Presses on a tool where it stands, and runs that frame.
  void grab(const std::string& tool) {
    // The press lands on the tool's own position, so there is no grip offset and the tool's centre
    // then follows the finger exactly.
    hw.press(obj(tool).position());
    hw.step();
  }
};

}  // namespace

// --- Layout -------------------------------------------------------------------------------

TEST_F(Workshop, OnlyTheWashTaskIsOpenAtStartAndEveryLaterPieceIsHidden) {
  EXPECT_TRUE(unlocked("Washbutton"));
  EXPECT_NE(obj("Washbutton").behaviour<Rotation>(), nullptr);
  for (const char* b : {"Weldingbutton", "AirpumpButton", "EngineOilbutton"}) {
    EXPECT_FALSE(unlocked(b)) << b;
    EXPECT_EQ(obj(b).behaviour<Rotation>(), nullptr) << b;
  }
  // The three arrows differ by spelling alone: "arrow" serves both the wash and the weld, "Arrow"
  // the pump and "Arrrow" the oil. A changed letter would point a check at another task's arrow.
  for (const char* h : {"arrow", "Arrow", "Arrrow", "Flame", "engineplate", "Oilbottle", "LoadingBar"})
    EXPECT_TRUE(hidden(h)) << h;
  // The clean body lies over the dirty one with full white and zero alpha, so washing has to raise
  // nothing but alpha. Its three children fade with it and must start just as clear.
  eng::GameObject clean = obj("CleanTractor");
  EXPECT_EQ(clean.sprite().color, (eng::Color{1, 1, 1, 0}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(clean.child(i).sprite().color, (eng::Color{1, 1, 1, 0})) << i;
  EXPECT_EQ(alpha("Sprite"), 0.0f);
  EXPECT_EQ(obj("oildrops").particles().sortingOrder, 15);
  EXPECT_EQ(obj("Starsparticles").particles().sortingOrder, 35);
  EXPECT_EQ(obj("StarsParticles").particles().sortingOrder, 130);

  // Locked buttons are in view but ignore taps.
  for (const char* b : {"Weldingbutton", "AirpumpButton", "EngineOilbutton"}) hw.tap(b);
  EXPECT_TRUE(hidden("arrow"));
  EXPECT_TRUE(hidden("Arrow"));
  EXPECT_TRUE(hidden("Arrrow"));
  // An empty optional counts as false, so this holds when none of the three tools has begun to
  // slide.
  EXPECT_FALSE(movingTo("WeldingInstrument") || movingTo("Pump") || movingTo("bottle"));
  EXPECT_EQ(errorCount(hw.log()), 0);
}

TEST_F(Workshop, ToolsAreBigEnoughForASmallFingerAndNextWaitsOutOfViewOnEveryScreenShape) {
  // 48 dp on a six-inch phone is about 7.6 mm; the smallest height a phone shows is 5.4 units in
  // about 66 mm, so a target needs 0.62 units.
  for (const char* t : {"Towel", "WeldingInstrument", "Pump", "bottle"}) {
    const eng::Collider2D& c = eng::editCollider2D(obj(t));
    // The shorter side is measured, since a long but thin target would still be hard to hit.
    EXPECT_GE(std::min(c.size.x, c.size.y), 0.62f) << t;
  }
  for (auto [w, h] : {std::pair{1024, 768}, {1280, 720}, {2340, 1080}, {2520, 1080}}) {
    hw.world().camera().setScreen(w, h);
    Vec3 next = obj("Next_button").position();
    float r = eng::editCollider2D(obj("Next_button")).radius;
    // The button's top edge, its centre plus its radius, must lie under the lower edge of the
    // view, or a strip of it would show before the game is finished.
    EXPECT_LT(next.y + r, -hw.world().camera().halfHeight()) << w << "x" << h;
  }
}

// --- Task buttons -------------------------------------------------------------------------

struct TaskCase {
  // One row for each task: the handler sent to the screen, the button that locks, the arrow that
  // shows, the tool that slides in and the place where it stops.
  const char* handler;
  const char* button;
  const char* arrow;
  const char* tool;
  Vec3 place;
};

// Workshop already derives from ::testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class TaskButtons : public Workshop, public ::testing::WithParamInterface<TaskCase> {};

TEST_P(TaskButtons, ShowTheirArrowLockAndStopTheirButtonAndSlideTheToolInDraggable) {
  const TaskCase& c = GetParam();
  // Unlocking gives the button its turning motion, and the step lets that tween start. The
  // assertion after it matters: without a running tween, the later check that the handler stopped
  // it would pass for nothing.
  workshop::unlock(obj(c.button));
  hw.step();
  ASSERT_FALSE(hw.world().tweens().running(obj(c.button).id()).empty());
  send(c.handler);
  EXPECT_TRUE(shown(c.arrow));
  EXPECT_FALSE(unlocked(c.button));
  EXPECT_TRUE(hw.world().tweens().running(obj(c.button).id()).empty());
  EXPECT_TRUE(hasDrag(c.tool));
  ASSERT_TRUE(movingTo(c.tool));
  expectNear(*movingTo(c.tool), c.place);
  hw.runFor(1);
  // The slide must end exactly on its place after one second, with no rounding left over from the
  // tween.
  expectNear(obj(c.tool).position(), c.place, 0);
  EXPECT_EQ(errorCount(hw.log()), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Workshop, TaskButtons,
    ::testing::Values(TaskCase{"WashbuttonBtnAction", "Washbutton", "arrow", "Towel", {1.22338f, 0.8433165f, 0}},
                      TaskCase{"WeldingbuttonBtnAction", "Weldingbutton", "arrow", "WeldingInstrument", {4.406555f, -3.000018f, 0}},
                      TaskCase{"AirpumpButtonBtnAction", "AirpumpButton", "Arrow", "Pump", {-2.093933f, -1.530887f, 0}},
                      TaskCase{"EngineOilbuttonBtnAction", "EngineOilbutton", "Arrrow", "bottle", {-0.3570611f, 0.2720469f, 0}}),
    [](const auto& info) { return std::string(info.param.tool); });

TEST_F(Workshop, TheOilButtonAlsoShowsTheEnginePlateAndTheEmptyOilBar) {
  send("EngineOilbuttonBtnAction");
  EXPECT_TRUE(shown("engineplate"));
  EXPECT_TRUE(shown("LoadingBar"));
  // The bar is shown but stands still: it starts to fill when the bottle pours, not when the task
  // opens.
  EXPECT_FALSE(obj("LoadingBar").animator().isPlaying());
}

// --- Zones --------------------------------------------------------------------------------

TEST(WorkshopZones, AreStrictOnEveryBound) {
  // A point and whether it counts for washing and for oiling. The rows put a point on each bound
  // in turn: x 0.61 and 1.72, y -2.11 and -1.21 for the wash; x -0.88 and -0.149, y -0.557 and
  // 0.878 for the oil. A point on a bound is outside, while the last row, one float step inside
  // two of them, is in.
  struct Case {
    Vec3 p;
    bool wash, oil;
  };
  for (Case c : {Case{{1.0f, -1.5f, 0}, true, false},     Case{{0.61f, -1.5f, 0}, false, false},
                 Case{{1.72f, -1.5f, 0}, false, false},   Case{{1.0f, -2.11f, 0}, false, false},
                 Case{{1.0f, -1.21f, 0}, false, false},   Case{{-0.5f, 0.0f, 0}, false, true},
                 Case{{-0.88f, 0.0f, 0}, false, false},   Case{{-0.149f, 0.0f, 0}, false, false},
                 Case{{-0.5f, -0.557f, 0}, false, false}, Case{{-0.5f, 0.878f, 0}, false, false},
                 Case{{std::nextafter(-0.88f, 0.0f), std::nextafter(0.878f, 0.0f), 0}, false, true}}) {
    EXPECT_EQ(workshop::inWashWindow(c.p), c.wash) << c.p;
    EXPECT_EQ(workshop::inOilWindow(c.p), c.oil) << c.p;
  }
  // The box has no depth, and a point with the same z still counts as inside, so the strict
  // comparison is made on x and y alone.
  eng::Bounds b{{-1, -2, 0}, {1, 2, 0}};
  EXPECT_TRUE(workshop::strictlyInside(b, {0, 0, 0}));
  for (Vec3 edge : {Vec3{-1, 0, 0}, Vec3{1, 0, 0}, Vec3{0, -2, 0}, Vec3{0, 2, 0}})
    EXPECT_FALSE(workshop::strictlyInside(b, edge)) << edge;
}

// --- Washing ------------------------------------------------------------------------------

TEST_F(Workshop, TheWashIsDoneOnTheFrameTheFloatFadeGivesAndPausesOutsideTheWindow) {
  begin("WashbuttonBtnAction");
  Vec3 window{1.16f, -1.66f, 0}, outside{1.16f, -0.5f, 0};
  // Grab the towel off its centre: it keeps its distance to the finger instead of jumping.
  Vec3 grip = obj("Towel").position() + Vec3{0.2f, -0.1f, 0};
  // The finger is 0.2 right of and 0.1 below the towel's centre, so the offset is about (-0.2,
  // 0.1). To bring the towel to (1.16, -1.66) the finger must go to the window less the offset,
  // about (1.36, -1.76).
  hw.press(grip);
  hw.step();
  Vec3 offset = obj("Towel").position() - grip;
  hw.moveTo(window - offset);

  // Kept as a float and raised by the same 0.005f each frame, so it gathers the same rounding as
  // the fade and can be compared exactly. A product such as 100 * 0.005f could differ in the last
  // bits.
  float expect = 0;
  int inWindow = 0;
  auto rub = [&](int frames) {
    // An ASSERT in here leaves the lambda, not the test, so after a failed rub the checks that
    // follow still run.
    for (int i = 0; i < frames; ++i) {
      hw.step();
      ++inWindow;
      expect += 0.005f;
      ASSERT_EQ(alpha("CleanTractor"), expect) << "frame " << inWindow;
      // The children are one step ahead of the body: when it stands at 0.005 they already stand at
      // 0.01.
      for (int c = 0; c < 3; ++c) ASSERT_EQ(obj("CleanTractor").child(c).sprite().color.a, expect + 0.005f);
      ASSERT_EQ(obj("rubsound").sound().playPosition(), 0.0) << "started again on every frame in the window";
    }
  };
  rub(100);
  expectNear(obj("Towel").position(), window, 1e-3f);

  hw.moveTo(outside - offset);
  // Outside the window the fade holds its value, and the sound, no longer restarted on each frame,
  // plays on past its beginning.
  hw.step(30);
  EXPECT_EQ(alpha("CleanTractor"), expect);
  EXPECT_GT(obj("rubsound").sound().playPosition(), 0.0);

  // Released and grabbed again somewhere else on the towel: no jump, and the fade goes on.
  hw.release();
  hw.step();
  Vec3 before = obj("Towel").position();
  Vec3 grip2 = before + Vec3{-0.3f, 0.2f, 0};
  hw.press(grip2);
  hw.step();
  expectNear(obj("Towel").position(), before, 1e-3f);
  offset = obj("Towel").position() - grip2;
  hw.moveTo(window - offset);
  rub(101);
  // This is the 201st frame in the window. Rounding leaves the sum just under 1 after 200 steps,
  // so one more is needed, giving 1.0049993 in place of 1.005. The task is still open because the
  // full fade is noticed on the next frame in the window.
  EXPECT_GE(alpha("CleanTractor"), 1.0f);
  EXPECT_FALSE(unlocked("Weldingbutton"));
  EXPECT_TRUE(hasDrag("Towel"));

  hw.step();  // the 202nd frame in the window
  EXPECT_TRUE(unlocked("Weldingbutton"));
  EXPECT_NE(obj("Weldingbutton").behaviour<Rotation>(), nullptr);
  EXPECT_FALSE(hasDrag("Towel"));
  ASSERT_TRUE(movingTo("Towel"));
  expectNear(*movingTo("Towel"), {6.312092f, 1.162897f, 0});
  EXPECT_TRUE(obj("Starsparticles").particles().isPlaying());
  EXPECT_TRUE(obj("ParticlesSound").sound().isPlaying());
  EXPECT_TRUE(hidden("arrow"));
  // The closing frame adds no further step: alpha is still the value that the 201st frame left.
  EXPECT_NEAR(alpha("CleanTractor"), 1.0049993f, 1e-7f);

  // The towel no longer follows the finger, and the release does nothing more.
  hw.moveTo({-3, 0, 0});
  hw.step(5);
  hw.release();
  hw.runFor(1.5);
  expectNear(obj("Towel").position(), {6.312092f, 1.162897f, 0}, 1e-4f);
  EXPECT_EQ(errorCount(hw.log()), 0);
}

TEST_F(Workshop, APressRaisesTheToolOverTheSceneAndCreatesTheGameManagerWithSceneNumberOne) {
  begin("WashbuttonBtnAction");
  grab("Towel");
  EXPECT_EQ(obj("Towel").sprite().sortingOrder, 20);
  EXPECT_EQ(GameManager::Instance().i_SceneNo, 1);
  hw.release();
  hw.step();
  // Letting go does not put the old drawing order back; the tool stays at 20.
  EXPECT_EQ(obj("Towel").sprite().sortingOrder, 20);
}

// --- Welding ------------------------------------------------------------------------------

TEST_F(Workshop, WhatEntersTheCrackIsPushedOutLeftAtItsHeightAndTheWeldClosesSevenSecondsLater) {
  begin("WeldingbuttonBtnAction");
  // Put there by code, not held: nothing drags it back, so the push shows.
  obj("WeldingInstrument").setPosition({1.4f, -1.45f, 0});
  hw.step();
  double entered = hw.time();
  // The comparison covers both the count and the moment: one entry, logged in the very frame in
  // which the torch was found in the crack.
  EXPECT_EQ(timesOf(hw.log(), "Trigger WeldingInstrument"), std::vector<double>{entered});
  expectNear(obj("WeldingInstrument").position(), {-5.38f, -1.45f, 0}, 0);
  EXPECT_TRUE(obj("Weldersound").sound().isPlaying());

  // The cracks shrink with easeOutExpo over 40 s: half gone after 4 s, three quarters after 8 s.
  hw.runUntil(entered + 4);
  // easeOutExpo leaves 2^(-10 t / d) of the way to go. With d = 40 that is 2^-1 = 0.5 at 4 s and
  // 2^-2 = 0.25 at 8 s. The z scale is not part of the shrinking and stays 1.
  EXPECT_NEAR(obj("Cracks").localScale().x, 0.5f, 1e-3f);
  EXPECT_EQ(obj("Cracks").localScale().z, 1.0f);
  hw.runUntil(entered + 7 - kFrame);
  EXPECT_FALSE(unlocked("AirpumpButton"));
  EXPECT_TRUE(obj("Weldersound").sound().isPlaying());
  hw.step();
  EXPECT_TRUE(unlocked("AirpumpButton"));
  EXPECT_NE(obj("AirpumpButton").behaviour<Rotation>(), nullptr);
  EXPECT_FALSE(obj("Weldersound").sound().isPlaying());
  EXPECT_TRUE(hidden("arrow"));
  ASSERT_TRUE(movingTo("WeldingInstrument"));
  expectNear(*movingTo("WeldingInstrument"), {7.307366f, -2.655854f, 0});
  EXPECT_TRUE(obj("Starsparticles").particles().isPlaying());
  EXPECT_TRUE(obj("ParticlesSound").sound().isPlaying());
  hw.runUntil(entered + 8);
  EXPECT_NEAR(obj("Cracks").localScale().y, 0.25f, 1e-3f);
  hw.runUntil(entered + 40);
  // The shrinking outlasts the task: the pump opens at 7 s while the cracks go on to exactly zero
  // at 40 s.
  EXPECT_EQ(obj("Cracks").localScale(), (Vec3{0, 0, 1}));
  EXPECT_EQ(errorCount(hw.log()), 0);
}

TEST_F(Workshop, TheTorchHeldOnTheCrackEntersOnceAndASecondEntryUnlocksThePumpAgain) {
  begin("WeldingbuttonBtnAction");
  grab("WeldingInstrument");
  EXPECT_TRUE(shown("Flame"));
  hw.moveTo({1.4f, -1.45f, 0});
  hw.step(3);
  ASSERT_EQ(timesOf(hw.log(), "Trigger WeldingInstrument").size(), 1u);
  // The drag frame after the push puts it back under the finger, still over the crack.
  expectNear(obj("WeldingInstrument").position(), {1.4f, -1.45f, 0}, 1e-3f);
  // Staying in the crack is not a new entry. If it were, each frame could push the torch out and
  // start another seven second wait.
  hw.step(120);
  EXPECT_EQ(timesOf(hw.log(), "Trigger WeldingInstrument").size(), 1u);
  hw.release();
  hw.step();
  EXPECT_TRUE(hidden("Flame"));

  // The pump task begins; a second weld later still unlocks the pump button 7 s after it.
  hw.runFor(7);
  ASSERT_TRUE(unlocked("AirpumpButton"));
  // Starting the pump task locks its button again, which is what makes a second unlocking by the
  // weld visible.
  send("AirpumpButtonBtnAction");
  EXPECT_FALSE(unlocked("AirpumpButton"));
  hw.runFor(1);  // the torch has gone to the right
  obj("WeldingInstrument").setPosition({1.4f, -1.45f, 0});
  hw.step();
  // The torch had left the crack, so this counts as a fresh entry, and its seven seconds run from
  // here.
  double second = hw.time();
  EXPECT_EQ(timesOf(hw.log(), "Trigger WeldingInstrument").size(), 2u);
  EXPECT_TRUE(obj("Weldersound").sound().isPlaying());
  hw.runUntil(second + 7 - kFrame);
  EXPECT_FALSE(unlocked("AirpumpButton"));
  hw.step();
  EXPECT_TRUE(unlocked("AirpumpButton"));

  // After the weld the torch still follows the finger and shows its flame while pressed.
  ASSERT_TRUE(hasDrag("WeldingInstrument"));
  // Unlike the towel, the pump and the bottle, the torch keeps its Drag when its task closes. The
  // wait lets its slide to the side end, so that the tween does not move it while the finger holds
  // it.
  hw.runFor(1.1);
  Vec3 at = obj("WeldingInstrument").position();
  hw.press(at);
  hw.step();
  EXPECT_TRUE(shown("Flame"));
  hw.moveTo(at + Vec3{-1, 0.5f, 0});
  hw.step();
  expectNear(obj("WeldingInstrument").position(), at + Vec3{-1, 0.5f, 0}, 1e-3f);
  EXPECT_EQ(errorCount(hw.log()), 0);
}

// --- Pumping ------------------------------------------------------------------------------

TEST_F(Workshop, ThePumpRestartsItsSoundOnEveryDragFrameAndSnapsOnlyInsideTheTyreZone) {
  begin("AirpumpButtonBtnAction");
  // The tyre's zone is the world box of the object named "Sprite", which the layout leaves with
  // alpha 0: it is not seen but still has bounds. Moving or resizing that picture moves the
  // snapping zone.
  eng::Bounds zone = obj("Sprite").spriteWorldBounds();
  ASSERT_LT(obj("Pump").position().x, zone.min.x);  // it arrives beside the tyre
  grab("Pump");
  // Along the zone's lower edge, outside it: the sound starts again each frame, no snap.
  Vec3 below{(zone.min.x + zone.max.x) / 2, zone.min.y - 0.05f, 0};
  hw.moveTo(below);
  for (int i = 0; i < 20; ++i) {
    hw.step();
    ASSERT_EQ(obj("Airfilingsound").sound().playPosition(), 0.0) << i;
  }
  EXPECT_TRUE(hasDrag("Pump"));
  // From 0.05 below the lower edge, a rise of 0.3 puts the pump 0.25 inside the zone, so the snap
  // comes on the next frame.
  hw.moveTo(below + Vec3{0, 0.3f, 0});
  hw.step();
  double snapped = hw.time();
  // The snap sets a place relative to the parent, so it is the local position that is compared,
  // and exactly. Taking the Drag off in the same frame keeps the finger from pulling the pump away
  // again.
  expectNear(obj("Pump").localPosition(), {-1.231886f, -1.522678f, 0}, 0);
  EXPECT_FALSE(hasDrag("Pump"));
  EXPECT_TRUE(obj("Pump").animator().isPlaying());
  EXPECT_TRUE(obj("Tyre1").animator().isPlaying());

  // The tyre goes round, and 5 s later the pump leaves and the oil task opens.
  hw.runUntil(snapped + 5 - kFrame);
  EXPECT_TRUE(obj("Airfilingsound").sound().isPlaying());
  EXPECT_FALSE(unlocked("EngineOilbutton"));
  hw.step();
  EXPECT_FALSE(obj("Airfilingsound").sound().isPlaying());
  ASSERT_TRUE(movingTo("Pump"));
  expectNear(*movingTo("Pump"), {-5.903273f, -1.410693f, 0});
  EXPECT_TRUE(hidden("Arrow"));
  EXPECT_TRUE(unlocked("EngineOilbutton"));
  EXPECT_NE(obj("EngineOilbutton").behaviour<Rotation>(), nullptr);
  // When the five seconds are over the tyre must be left showing this picture, not whichever one
  // the animation had reached.
  EXPECT_EQ(obj("Tyre1").sprite().image, "images/tyre_4.svg");
  EXPECT_EQ(errorCount(hw.log()), 0);
}

// --- Oil ----------------------------------------------------------------------------------

TEST_F(Workshop, TheBottleStartsTheOilOnItsFirstDragFrameAndNextSlidesInSixteenSecondsLater) {
  begin("EngineOilbuttonBtnAction");
  // The bottle comes to rest at about (-0.357, 0.272), between -0.88 and -0.149 in x and between
  // -0.557 and 0.878 in y, so the pouring needs no movement of the finger, just a frame of
  // dragging.
  ASSERT_TRUE(workshop::inOilWindow(obj("bottle").position()));
  grab("bottle");
  // The frame of the press does not look at the window; that is left to the drag frames, so the
  // pouring cannot begin on the press itself.
  EXPECT_TRUE(hidden("Oilbottle"));
  hw.step();  // the first drag frame: the bottle is already in the window
  double poured = hw.time();
  EXPECT_TRUE(shown("Oilbottle"));
  // The two bottles change places: the dragged one is scaled to nothing but still slides away,
  // while "Oilbottle" is shown pouring in its stead.
  EXPECT_TRUE(hidden("bottle"));
  EXPECT_FALSE(hasDrag("bottle"));
  ASSERT_TRUE(movingTo("bottle"));
  expectNear(*movingTo("bottle"), {4.858595f, -2.636292f, 0});
  EXPECT_TRUE(obj("oildrops").particles().isPlaying());
  EXPECT_TRUE(obj("LoadingBar").animator().isPlaying());
  EXPECT_TRUE(obj("Dropsound").sound().isPlaying());
  EXPECT_TRUE(hidden("Arrrow"));
  hw.release();

  hw.runUntil(poured + 14 - kFrame);
  EXPECT_TRUE(obj("Dropsound").sound().isPlaying());
  hw.step();
  EXPECT_FALSE(obj("oildrops").particles().isPlaying());
  EXPECT_FALSE(obj("LoadingBar").animator().isPlaying());
  EXPECT_EQ(obj("LoadingBar").sprite().image, "images/loadbar_14.svg");  // full when the pouring ends
  EXPECT_FALSE(obj("Dropsound").sound().isPlaying());
  expectNear(*movingTo("bottle"), {-5.641969f, -0.9450169f, 0});

  // The closing has two waits: 14 s of pouring, then 2 s more before the bottle is shown again and
  // Next arrives with its effect, the stars and their sound.
  hw.runUntil(poured + 16 - kFrame);
  EXPECT_FALSE(movingTo("Next_button"));
  EXPECT_EQ(obj("Next_button").behaviour<ButtonEffect>(), nullptr);
  hw.step();
  EXPECT_TRUE(shown("bottle"));
  ASSERT_TRUE(movingTo("Next_button"));
  expectNear(*movingTo("Next_button"), {4.043655f, -2.539344f, 0});
  EXPECT_NE(obj("Next_button").behaviour<ButtonEffect>(), nullptr);
  EXPECT_TRUE(obj("StarsParticles").particles().isPlaying());
  EXPECT_TRUE(obj("ParticlesSound").sound().isPlaying());

  hw.runFor(5);
  expectNear(obj("Next_button").position(), {4.043655f, -2.539344f, 0}, 0);
  expectNear(obj("bottle").position(), {-5.641969f, -0.9450169f, 0}, 0);
  expectNear(obj("Oilbottle").position(), {-5.823027f, 1.125838f, 0}, 0);
  hw.tap("Next_button");
  EXPECT_EQ(hw.world().scenes().sceneIndex(), 3);
  EXPECT_EQ(errorCount(hw.log()), 0);
}

// --- Leaving ------------------------------------------------------------------------------

TEST(WorkshopBack, LoadsTheStoryAtAnyMomentAndNoPendingStepRunsAfterwards) {
  // Each case leaves while one of the closing sequences is waiting.
  for (const char* waiting : {"delay", "MOve", "Loading", "movement"}) {
    HeadlessWorld hw;
    hw.loadScene(2);
    hw.step();
    eng::GameObject screen = hw.obj("Repair_Scene");
    std::string w = waiting;
    if (w == "delay") hw.world().behaviours().sendMessage(screen, "wait");
    if (w == "MOve") hw.world().behaviours().sendMessage(screen, "showtyres");
    if (w == "Loading" || w == "movement") hw.world().behaviours().sendMessage(screen, "Baar");
    // Past the 14 s at which the pouring ends and short of the 16 s at which Next comes, so the
    // screen is left during the second wait of the oil sequence.
    if (w == "movement") hw.runFor(14.5);
    hw.tap("Back_button");
    EXPECT_EQ(hw.world().scenes().sceneIndex(), 1) << waiting;
    // The story has none of the workshop's objects: a step that ran would write an error.
    hw.runFor(20);
    // Twenty seconds outlast the longest of the closing sequences, 16 s, so a step that survived
    // the change of scene would have run by now.
    EXPECT_EQ(errorCount(hw.log()), 0) << waiting;
  }
}

// --- Drag's notifications, failures and the shower --------------------------------------

TEST(WorkshopDrag, RaisesItsNotificationsAtTheEndOfEachHookAndNotWhenAStepFails) {
  HeadlessWorld hw;
  // A torch without a "Flame": the press fails at its third step, before the notification.
  hw.loadJson(R"({"objects": [
    {"name": "Tool", "components": {"sprite": {"image": "images/towel.svg"}, "collider2D": {"box": [1, 1]}},
     "behaviours": [{"type": "Drag"}]},
    {"name": "WeldingInstrument", "position": [3, 0, 0],
     "components": {"sprite": {"image": "images/welding_torch.svg"}, "collider2D": {"box": [1, 1]}},
     "behaviours": [{"type": "Drag"}]}]})");
  hw.step();
  std::vector<std::string> heard;
  // Drag chooses its extra steps by the object's name: "Tool" gets the plain drag, while
  // "WeldingInstrument" also looks for a flame. `name` is captured by value because the loop
  // variable changes before the events are raised.
  for (const char* name : {"Tool", "WeldingInstrument"}) {
    Drag* d = hw.obj(name).behaviour<Drag>();
    d->ActionDownEvent.subscribe([&heard, name] { heard.push_back(std::string(name) + " down"); });
    d->ActionMoveEvent.subscribe([&heard, name] { heard.push_back(std::string(name) + " move"); });
    d->ActionUpEvent.subscribe([&heard, name] { heard.push_back(std::string(name) + " up"); });
  }
  hw.press({0, 0, 0});
  // Two frames, one for the press and one for the drag, hence a single "move" in the expected
  // list.
  hw.step(2);
  hw.release();
  hw.step();
  EXPECT_EQ(heard, (std::vector<std::string>{"Tool down", "Tool move", "Tool up"}));

  heard.clear();
  hw.press({3, 0, 0});
  hw.step();
  EXPECT_TRUE(heard.empty());
  ASSERT_EQ(errorCount(hw.log()), 1);
  EXPECT_NE(hw.log().lines().back().text.find("Drag.pressBegan: no scene object named \"Flame\""), std::string::npos)
      << hw.log().lines().back().text;
  EXPECT_EQ(hw.obj("WeldingInstrument").sprite().sortingOrder, 20);  // what came before stays done
}

TEST(WorkshopDrag, TheShowerStopsItsSoundAndWaterOnRelease) {
  HeadlessWorld hw;
  hw.loadJson(R"({"objects": [
    {"name": "Shower", "components": {"sprite": {"image": "images/droplet.svg"}, "collider2D": {"box": [1, 1]}},
     "behaviours": [{"type": "Drag"}]},
    {"name": "showerSound", "components": {"sound": {"clip": "sounds/rub.wav", "loop": true, "playOnLoad": true}}},
    {"name": "showerparticle", "components": {"particles": {"image": "images/droplet.svg", "playOnLoad": true}}}]})");
  hw.step();
  // Both the sound and the water play from loading, so that the later checks show the release
  // stopping them and not that they never began.
  ASSERT_TRUE(hw.obj("showerSound").sound().isPlaying());
  hw.press({0, 0, 0});
  hw.step();
  hw.moveTo({1, 1, 0});
  hw.step();
  expectNear(hw.obj("Shower").position(), {1, 1, 0}, 1e-3f);
  EXPECT_TRUE(hw.obj("showerparticle").particles().isPlaying());
  hw.release();
  hw.step();
  EXPECT_FALSE(hw.obj("showerSound").sound().isPlaying());
  EXPECT_FALSE(hw.obj("showerparticle").particles().isPlaying());
  EXPECT_EQ(errorCount(hw.log()), 0);
}

TEST(WorkshopLayout, AMissingObjectStopsTheLayoutThereAndKeepsWhatWasDone) {
  HeadlessWorld hw;
  hw.loadJson(R"({"objects": [
    {"name": "Repair_Scene", "behaviours": [{"type": "Repair_Scene"}]},
    {"name": "Washbutton", "components": {"button": {"handler": "WashbuttonBtnAction", "target": "Repair_Scene"}}}]})");
  hw.step();
  // The layout reaches the wash button first and finishes it, then stops at the next name it
  // cannot find. One error is logged, not one for each missing object, and nothing is undone.
  EXPECT_NE(hw.obj("Washbutton").behaviour<Rotation>(), nullptr);
  ASSERT_EQ(errorCount(hw.log()), 1);
  EXPECT_NE(hw.log().lines().back().text.find("Repair_Scene.started: no scene object named \"Weldingbutton\""),
            std::string::npos);
}

// --- The whole game by touch --------------------------------------------------------------

TEST(Playthrough, TheShippedScriptPlaysFromTheTitleToTheFinalScreen) {
  HeadlessWorld hw;
  hw.loadScene(0);
  std::vector<int> scenes{hw.world().scenes().sceneIndex()};
  // The first time each turning point was seen, in world time; -1 stands for not yet, which no
  // real time can equal.
  struct Moment {
    double washed = -1, pumped = -1, poured = -1, weldClosed = -1, pumpClosed = -1, nextIn = -1;
  } m;
  // The condition is asked again on every frame and often stays true for long, so a slot that is
  // already filled is left alone.
  auto firstTime = [&](double& slot, bool happened) {
    if (happened && slot < 0) slot = hw.world().time();
  };
  auto unlocked = [&](const char* name) {
    eng::GameObject b = hw.world().graph().find(name);
    return b.button().enabled && b.behaviour<Rotation>() != nullptr;
  };
  hw.play("scripts/playthrough.txt", 63, [&] {
    eng::World& w = hw.world();
    if (w.scenes().sceneIndex() != scenes.back()) {
      scenes.push_back(w.scenes().sceneIndex());
      return;  // loaded at the end of this frame: its layout comes with the next
    }
    // The names looked up below belong to the workshop, so the other scenes are passed over.
    if (w.scenes().sceneIndex() != 2) return;
    firstTime(m.washed, unlocked("Weldingbutton"));
    firstTime(m.weldClosed, unlocked("AirpumpButton"));
    // The snap takes the Drag off the pump and sets the tyre going in the same frame; the two
    // together mark it.
    firstTime(m.pumped, w.graph().find("Pump").behaviour<Drag>() == nullptr && w.graph().find("Tyre1").animator().isPlaying());
    firstTime(m.pumpClosed, unlocked("EngineOilbutton"));
    firstTime(m.poured, w.graph().find("Oilbottle").localScale() == Vec3{1, 1, 1});
    firstTime(m.nextIn, w.graph().find("Next_button").behaviour<ButtonEffect>() != nullptr);
  });
  // An index is added whenever the scene changes, so a scene skipped, repeated or gone back to
  // would show in this list.
  EXPECT_EQ(scenes, (std::vector<int>{0, 1, 2, 3}));
  auto welds = timesOf(hw.log(), "Trigger WeldingInstrument");
  ASSERT_EQ(welds.size(), 1u);
  for (double t : {m.washed, m.pumped, m.poured}) EXPECT_GT(t, 0);
  EXPECT_LT(m.washed, welds[0]);
  // The waits are counted in world time from the frame that began them. The tolerance allows for
  // rounding in the sums and is far too small to let a neighbouring frame pass.
  EXPECT_NEAR(m.weldClosed, welds[0] + 7, 1e-6);
  EXPECT_NEAR(m.pumpClosed, m.pumped + 5, 1e-6);
  EXPECT_NEAR(m.nextIn, m.poured + 16, 1e-6);
  EXPECT_EQ(errorCount(hw.log()), 0);
}

// A cover stands where the screen's edge says, again from the frame after anything it stands by
// changes: the window's shape, the camera, its sprite, its own place or its parent's.
TEST(WorkshopEdgeCover, StandsRightAgainAfterWhatItStandsByChanges) {
  // One change made to a cover that already stands right; `change` names it in a failure and also
  // picks out the row whose height differs.
  struct Row {
    const char* change;
    std::function<void(HeadlessWorld&)> apply;
  };
  const Row rows[] = {
      {"nothing", [](HeadlessWorld&) {}},
      {"a wider window", [](HeadlessWorld& hw) { hw.world().camera().setScreen(2520, 1080); }},
      {"a narrower window", [](HeadlessWorld& hw) { hw.world().camera().setScreen(1024, 768); }},
      {"the camera moved", [](HeadlessWorld& hw) { hw.world().camera().position.x += 0.5f; }},
      {"a wider sprite", [](HeadlessWorld& hw) { hw.obj("Cover").sprite().size.x = 2.4f; }},
      {"the cover moved", [](HeadlessWorld& hw) { hw.obj("Cover").setPosition({0, 1, 0}); }},
      {"its parent moved", [](HeadlessWorld& hw) { hw.obj("Shelf").setPosition({1.5f, 0, 0}); }},
  };
  // The rule, for the left wall: the inner side at `inner` where the edge cuts the corner, else
  // at the edge.
  auto expectedX = [](HeadlessWorld& hw, eng::GameObject cover) {
    const float inner = -5.283f, outer = -6.5f;
    const eng::Camera& cam = hw.world().camera();
    const float edge = cam.position.x - cam.halfWidth();
    // The edge cuts the corner when it lies strictly between outer and inner. With an edge at -6
    // the cover's right side goes to -5.283, so a cover 1.6 wide is centred at -6.083. With an
    // edge at -7 the right side goes to -7 and the centre to -7.8, just out of view.
    const bool cuts = inner - edge > 0 && edge - outer > 0;
    return (cuts ? inner : edge) - cover.sprite().size.x / 2;
  };
  // Run both at the root and under a parent: the rule is about the place in the world, so a
  // parent's offset has to be allowed for.
  for (const char* parent : {"none", "Shelf"}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.change) + ", parent " + parent);
      HeadlessWorld hw;
      hw.world().camera().setScreen(1280, 720);
      const std::string cover = R"({"name": "Cover", "position": [-6.5, 0.5, 0],
          "components": {"sprite": {"image": "images/cupboard.svg", "size": [1.6, 7.8]}},
          "behaviours": [{"type": "EdgeCover", "fields": {"inner": -5.283, "outer": -6.5}}]})";
      // "Shelf" is in both scenes, so the row that moves it can run either way. Without a parent,
      // moving it must leave the cover where it is.
      hw.loadJson(std::string(parent) == "none"
                      ? R"({"objects": [{"name": "Shelf"}, )" + cover + "]}"
                      : R"({"objects": [{"name": "Shelf", "children": [)" + cover + "]}]}");
      hw.step(2);
      eng::GameObject c = hw.obj("Cover");
      // The cover is loaded centred at -6.5, which the rule gives for no edge at this width, so
      // the check passes only if the cover has placed itself.
      EXPECT_NEAR(c.position().x, expectedX(hw, c), 1e-5f) << "when loaded";
      row.apply(hw);
      // A single step, since the cover has to be right by the very next frame.
      hw.step();
      EXPECT_NEAR(c.position().x, expectedX(hw, c), 1e-5f);
      // The behaviour sets x alone. After the cover is put at (0, 1), x must return to the wall
      // while y stays at 1; in the other rows y keeps its loaded 0.5.
      EXPECT_NEAR(c.position().y, std::string(row.change) == "the cover moved" ? 1 : 0.5f, 1e-5f) << "its height is kept";
      EXPECT_EQ(errorCount(hw.log()), 0);
    }
  }
}
