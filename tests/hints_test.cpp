// The workshop's demonstrating hand, its arrows while a task works, and the task buttons' looks:
// upright once tapped, a tick once done; Home and Replay upright at the end of their spin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/scene/components.h"
#include "game/screens/TweenEffects.h"
#include "game/workshop/Drag.h"
#include "game/workshop/workshop.h"
#include "tests/support/headless_world.h"

using eng::GameObject;
using eng::Vec3;
using test::HeadlessWorld;

namespace {

// Seconds the world's clock moves in one step. Time limits below are set a frame or two short of
// the moment under test, so rounding in the summed clock cannot tip a check over it.
constexpr double kFrame = HeadlessWorld::kStep;

// Hidden objects stand at scale 0, so x alone decides; a hand shrunk by a press still counts as
// shown.
bool shown(GameObject o) { return o.localScale().x != 0; }
// Degrees from upright the short way round: 350 gives min(350, 10) = 10, and 10 gives 10. It needs
// an angle from 0 to 360, since a negative one would come back negative and pass any upper limit.
float offUpright(GameObject o) {
  float z = o.localEulerAngles().z;
  return std::min(z, 360 - z);
}
// The edges count as outside and z is ignored, so the flat boxes made below will do.
bool inside(const eng::Bounds& b, Vec3 p) { return b.min.x < p.x && p.x < b.max.x && b.min.y < p.y && p.y < b.max.y; }
eng::Bounds box(float x0, float y0, float x1, float y1) { return {{x0, y0, 0}, {x1, y1, 0}}; }
// Takes the collider as centred on the object, unscaled and unturned: only its size and the
// object's position enter.
eng::Bounds colliderBox(GameObject o) {
  Vec3 c = o.position();
  eng::Vec2 s = eng::editCollider2D(o).size;
  return box(c.x - s.x / 2, c.y - s.y / 2, c.x + s.x / 2, c.y + s.y / 2);
}

// A fresh workshop scene for each test. The step after the load matters: a loaded scene has not
// started until the next frame runs, and its objects would still have their authored look.
struct Workshop {
  HeadlessWorld hw;
  Workshop() {
    hw.loadScene(2);
    hw.step();
  }
  GameObject obj(const std::string& name) { return hw.obj(name); }
  // Calls the handler by name on the scene object, with no tap on the button itself.
  void send(const std::string& handler) { hw.world().behaviours().sendMessage(obj("Repair_Scene"), handler); }
  // A touch on the bare floor, which only tells the hand the child is there.
  void touchFloor() {
    // Down and up each get a frame, so a time read after this call is that of the frame that took
    // the release, from which the idle wait is measured.
    hw.press({-3.5f, -3.2f, 0});
    hw.step();
    hw.release();
    hw.step();
  }
};

}  // namespace

// --- The hand -----------------------------------------------------------------------------

struct HandCase {
  const char* name;
  const char* handler;  // the task begun, or none: the wash button waits to be tapped
  // Null for the case that taps a button; that branch never calls zone, which may then be empty.
  const char* tool;
  bool rubs;
  // A function because the objects it measures exist only once the test has loaded its scene; it
  // runs at the check, so it gives the place as it is then.
  std::function<eng::Bounds(Workshop&)> zone;  // where the carried tool must end up
};

// GoogleTest finds this by argument lookup and prints the name instead of the raw bytes of the
// struct.
void PrintTo(const HandCase& c, std::ostream* os) { *os << c.name; }

class WorkshopHand : public ::testing::TestWithParam<HandCase> {};

TEST_P(WorkshopHand, ShowsTheNextStepAfterFiveIdleSecondsAndGoesOnATouch) {
  const HandCase& c = GetParam();
  Workshop ws;
  HeadlessWorld& hw = ws.hw;
  GameObject hand = ws.obj("Hint"), ghost = ws.obj("HintTool");
  if (c.handler) {
    // The task is begun by message, so the wash button is locked here by hand; left waiting for
    // its tap, it would be a next step of its own.
    workshop::lock(ws.obj("Washbutton"));
    ws.send(c.handler);
    hw.runFor(1.1);  // the tool slides into reach
  }
  ws.touchFloor();
  double touched = hw.time();
  // Read after the slide into reach has ended, because the tool must be at exactly this spot again
  // at the end.
  Vec3 toolAt = c.tool ? ws.obj(c.tool).position() : Vec3{};
  // Brackets the five seconds: hidden two frames before the limit, shown three steps later, about
  // one frame past it.
  hw.runUntil(touched + 5 - 2 * kFrame);
  EXPECT_FALSE(shown(hand)) << "too early";
  hw.step(3);
  ASSERT_TRUE(shown(hand)) << "not there after 5 s without a touch";

  if (!c.tool) {
    // It taps the spinning wash button: the fingertip comes down on it and presses.
    GameObject button = ws.obj("Washbutton");
    Vec3 target = hw.world().presses().pressPoint(button);
    bool pressed = false;
    for (int f = 0; f < 60 && !pressed; ++f) {
      hw.step();
      // A press is seen as a scale below 1 that is not 0, which would mean hidden. Only the first
      // such frame is measured, as the loop ends with it.
      if (hand.localScale().x < 1 && shown(hand)) {
        pressed = true;
        EXPECT_LT((hand.position() - target).length(), 1e-3f);
      }
    }
    EXPECT_TRUE(pressed) << "never pressed the button";
    EXPECT_FALSE(shown(ghost)) << "a tap carries no tool";
  } else {
    EXPECT_EQ(ghost.sprite().image, ws.obj(c.tool).sprite().image);
    EXPECT_TRUE(shown(ghost));
    hw.runFor(1.25);  // carried to its place
    Vec3 at = ghost.position();
    EXPECT_TRUE(inside(c.zone(ws), at)) << at;
    // Measured from where the hand is now, so widest is the farthest it gets to either side of
    // this point, not the full width of a rub.
    float x0 = hand.position().x, widest = 0;
    for (int f = 0; f < 50; ++f) {
      hw.step();
      widest = std::max(widest, std::abs(hand.position().x - x0));
    }
    if (c.rubs) EXPECT_GT(widest, 0.2f) << "rubs to and fro";
    else EXPECT_LT(widest, 1e-4f) << "holds still";
    EXPECT_EQ(ws.obj(c.tool).position(), toolAt) << "the real tool stays where it was";
  }
  // The child touches: the hand goes that frame, and stays away for five more seconds.
  hw.press({-3.5f, -3.2f, 0});
  hw.step();
  EXPECT_FALSE(shown(hand));
  hw.release();
  hw.step();
  double released = hw.time();
  while (hw.time() < released + 5 - 2 * kFrame) {
    hw.step();
    ASSERT_FALSE(shown(hand)) << "back after " << hw.time() - released << " s";
  }
}

// Each case's name ends its test's name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Tasks, WorkshopHand,
    ::testing::Values(
        HandCase{"TheWashButton", nullptr, nullptr, false, nullptr},
        HandCase{"Wash", "WashbuttonBtnAction", "Towel", true, [](Workshop&) { return box(0.61f, -2.11f, 1.72f, -1.21f); }},
        HandCase{"Weld", "WeldingbuttonBtnAction", "WeldingInstrument", false,
                 [](Workshop& ws) { return colliderBox(ws.obj("WeldZone")); }},
        HandCase{"Pump", "AirpumpButtonBtnAction", "Pump", false,
                 [](Workshop& ws) { return ws.obj("Sprite").spriteWorldBounds(); }},
        HandCase{"Oil", "EngineOilbuttonBtnAction", "bottle", false,
                 [](Workshop&) { return box(-0.88f, -0.557f, -0.149f, 0.878f); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WorkshopHandAway, NeverWhileAToolIsHeldNorWhileTheWeldWorksThenItShowsThePumpButton) {
  Workshop ws;
  HeadlessWorld& hw = ws.hw;
  GameObject hand = ws.obj("Hint");
  workshop::lock(ws.obj("Washbutton"));
  ws.send("WeldingbuttonBtnAction");
  hw.runFor(1.1);
  // Held still, away from the cracks, for longer than the wait.
  hw.press(ws.obj("WeldingInstrument").position());
  // Eight seconds at 60 frames a second, well past the five idle seconds after which the hand
  // would come.
  for (int f = 0; f < 8 * 60; ++f) {
    hw.step();
    ASSERT_FALSE(shown(hand)) << "frame " << f;
  }
  hw.release();
  hw.step();
  // The torch on the crack, by code: the weld works for 7 s with nothing for the child to do.
  ws.obj("WeldingInstrument").setPosition({1.4f, -1.45f, 0});
  // The torch takes effect in this step, so the seven seconds are counted from the time after it.
  hw.step();
  double welded = hw.time();
  EXPECT_FALSE(shown(ws.obj("arrow"))) << "the arrow goes while the weld works";
  while (hw.time() < welded + 7 - kFrame) {
    hw.step();
    ASSERT_FALSE(shown(hand)) << hw.time() - welded << " s into the weld";
    ASSERT_TRUE(shown(ws.obj("WeldFlame"))) << "the torch burns while the cracks close";
  }
  hw.step();
  ASSERT_TRUE(ws.obj("AirpumpButton").button().enabled);
  EXPECT_FALSE(shown(ws.obj("WeldFlame")));
  // The last touch was the release more than seven seconds ago, so no new five second wait is due
  // and two frames are enough.
  hw.step(2);
  ASSERT_TRUE(shown(hand)) << "long without a touch: it shows the next button at once";
  hw.runFor(0.5);
  // The limit is loose because the hand may be anywhere in its tapping movement; the exact point
  // is checked at the press in the test above.
  EXPECT_LT((hand.position() - hw.world().presses().pressPoint(ws.obj("AirpumpButton"))).length(), 0.5f);
}

TEST(WorkshopArrows, ThePumpsArrowGoesTheMomentThePumpIsOn) {
  Workshop ws;
  HeadlessWorld& hw = ws.hw;
  ws.send("AirpumpButtonBtnAction");
  hw.runFor(1.1);
  ASSERT_TRUE(shown(ws.obj("Arrow")));
  eng::Bounds zone = ws.obj("Sprite").spriteWorldBounds();
  hw.press(ws.obj("Pump").position());
  hw.step();
  hw.moveTo({(zone.min.x + zone.max.x) / 2, (zone.min.y + zone.max.y) / 2, 0});
  hw.step();
  // Losing its Drag is the sign that the pump is on; without this check first, the arrow's absence
  // would not be tied to it.
  ASSERT_EQ(ws.obj("Pump").behaviour<Drag>(), nullptr) << "snapped on";
  EXPECT_FALSE(shown(ws.obj("Arrow")));
}

// --- Buttons ------------------------------------------------------------------------------

TEST(WorkshopButtons, ATappedSpinningButtonComesToRestUprightWithNoTweenOnIt) {
  struct Case {
    const char* button;
    const char* handler;
    // Seconds of spinning before the tap. Each must leave the button over 10 degrees off upright,
    // or coming to rest would prove nothing.
    double spun;
  } cases[] = {{"Washbutton", "WashbuttonBtnAction", 0.77},
               {"Weldingbutton", "WeldingbuttonBtnAction", 1.9},
               {"AirpumpButton", "AirpumpButtonBtnAction", 0.5},
               {"EngineOilbutton", "EngineOilbuttonBtnAction", 2.6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Workshop ws;
    GameObject b = ws.obj(c.button);
    workshop::unlock(b);
    ws.hw.runFor(c.spun);
    ws.send(c.handler);
    ASSERT_GT(offUpright(b), 10) << "caught mid-spin";
    ws.hw.runFor(0.4);
    EXPECT_LT(offUpright(b), 1e-3f);
    // A tween still running could pass through upright at the moment of the angle check, so the
    // list must be empty too.
    EXPECT_TRUE(ws.hw.world().tweens().running(b.id()).empty());
    ws.hw.runFor(1);
    EXPECT_LT(offUpright(b), 1e-3f) << "and stays so";
  }
}

TEST(WorkshopButtons, AFinishedTasksButtonCarriesATickAndStaysBrightWhileLockedOnesKeepTheirLook) {
  // The dim look is read from a default button, so the test follows a change of that default.
  const eng::Color dim = eng::TapButton{}.disabledTint, bright{1, 1, 1, 1};
  struct Case {
    const char* finished;
    const char* message;  // what closes the task
    // Seconds from the message to the tick. For 7 the looks are checked at 6.9 and 7.6, which
    // leaves the tick time to reach full size.
    double after;
  } cases[] = {{"Weldingbutton", "wait", 7}, {"AirpumpButton", "showtyres", 5}, {"EngineOilbutton", "Baar", 14}};
  const char* all[] = {"Washbutton", "Weldingbutton", "AirpumpButton", "EngineOilbutton"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.finished);
    Workshop ws;
    for (const char* n : all) workshop::lock(ws.obj(n));
    ws.send(c.message);
    ws.hw.runFor(c.after - 0.1);
    EXPECT_FALSE(shown(ws.obj(c.finished).child(0))) << "not before the task is done";
    ws.hw.runFor(0.7);
    for (const char* n : all) {
      // The tick is found by position, so it must stay the button's first child.
      GameObject b = ws.obj(n), tick = b.child(0);
      bool done = std::string(n) == c.finished;
      EXPECT_EQ(tick.localScale(), done ? (Vec3{1, 1, 1}) : (Vec3{0, 0, 0})) << n;
      EXPECT_EQ(b.button().disabledTint.r, done ? bright.r : dim.r) << n;
      EXPECT_EQ(b.button().lockedShake > 0, !done) << n << ": only a task still to do answers \"not yet\"";
    }
  }
  // The wash is done by the towel itself, on the frame the clean look is whole.
  Workshop ws;
  ws.send("WashbuttonBtnAction");
  ws.hw.runFor(1.1);
  ws.hw.press(ws.obj("Towel").position());
  ws.hw.step();
  GameObject clean = ws.obj("CleanTractor");
  // Full alpha stands for a finished rub, which spares the test the rubbing; the towel still has
  // to reach the sill to find it whole.
  clean.sprite().color.a = 1;
  ws.hw.moveTo({1.1f, -1.6f, 0});
  ws.hw.step(2);
  ASSERT_TRUE(ws.obj("Weldingbutton").button().enabled);
  ws.hw.runFor(0.6);
  EXPECT_EQ(ws.obj("Washbutton").child(0).localScale(), (Vec3{1, 1, 1}));
  EXPECT_EQ(ws.obj("Washbutton").button().disabledTint.r, bright.r);
}

TEST(EndButtons, HomeAndReplayEndTheirLongSpinUpright) {
  HeadlessWorld hw;
  hw.loadScene(3);
  hw.runFor(100);
  GameObject home = hw.obj("Home_button"), replay = hw.obj("Replay_button");
  float a = home.localEulerAngles().z;
  hw.step();
  // Shows that there was a spin to end; a button that never turned would pass the upright check as
  // well.
  EXPECT_NE(home.localEulerAngles().z, a) << "still spinning";
  hw.runUntil(147.5);
  for (GameObject b : {home, replay}) {
    EXPECT_LT(offUpright(b), 1e-3f) << b.name();
    EXPECT_TRUE(hw.world().tweens().running(b.id()).empty()) << b.name();
  }
}

TEST(WorkshopTowel, SudsShowAndTheArrowStepsAsideOnlyWhileTheRubCounts) {
  Workshop ws;
  HeadlessWorld& hw = ws.hw;
  GameObject suds = ws.obj("TowelSuds"), arrow = ws.obj("arrow"), clean = ws.obj("CleanTractor");
  ws.send("WashbuttonBtnAction");
  hw.runFor(1.1);
  hw.press(ws.obj("Towel").position());
  hw.step();
  // Dragged over the body outside the window: nothing counts, nothing shows.
  hw.moveTo({-0.5f, -0.5f, 0});
  // Five frames here must leave the alpha at exactly 0, so even a slight gain outside the window
  // fails.
  hw.step(5);
  EXPECT_FALSE(shown(suds));
  EXPECT_TRUE(shown(arrow));
  EXPECT_EQ(clean.sprite().color.a, 0);
  // On the sill: every counting frame shows the suds, and the arrow is out of the towel's way.
  hw.moveTo({1.1f, -1.6f, 0});
  for (int f = 0; f < 30; ++f) {
    hw.step();
    ASSERT_GT(clean.sprite().color.a, 0);
    ASSERT_TRUE(shown(suds)) << "frame " << f;
    ASSERT_FALSE(shown(arrow)) << "frame " << f;
  }
  hw.moveTo({-0.5f, -0.5f, 0});
  hw.step();
  EXPECT_FALSE(shown(suds));
  EXPECT_TRUE(shown(arrow)) << "the wash is not done: the arrow shows the way back";
  hw.moveTo({1.1f, -1.6f, 0});
  hw.step();
  // Letting go on the sill must end the rub just as moving off it does. The wash must still be
  // unfinished after these 31 counting frames for the arrow to return.
  hw.release();
  hw.step();
  EXPECT_FALSE(shown(suds));
  EXPECT_TRUE(shown(arrow));
}
