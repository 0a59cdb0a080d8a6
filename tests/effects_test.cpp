// The attention effects: wobbles, pulses, bobs, spins and blinks, timed to the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/world/tweens.h"
#include "game/screens/BlinkEffect.h"
#include "game/screens/TweenEffects.h"
#include "game/screens/SlideEffect.h"
#include "game/screens/ToAndFro.h"
#include "tests/support/headless_world.h"

namespace {

namespace tw = eng::tween;
using eng::GameObject;
using eng::Vec3;
using test::HeadlessWorld;
using tw::LoopType;

// Length of one frame in seconds. The tests count whole frames and turn seconds into frames by
// dividing by this, so 0.5 s is 30 frames at the 60 per second the expectations below are written
// for.
constexpr double kStep = HeadlessWorld::kStep;

// The first frame at or after game time t (frame 0 runs at time 0).
int frameAt(double t) { return static_cast<int>(std::ceil(t / kStep - 1e-6)); }

// Largest difference on any one axis, so a limit of 1e-5 holds for each component by itself.
// Angles are compared as plain numbers: 359.9 and 0 count as 359.9 apart.
float gap(Vec3 a, Vec3 b) { return std::max({std::abs(a.x - b.x), std::abs(a.y - b.y), std::abs(a.z - b.z)}); }

using test::errors;

// Wraps a comma-separated list of objects. The caller puts the commas between them.
std::string scene(const std::string& objects) { return R"({"objects": [)" + objects + "]}"; }

// One object at (1.5, 2, 0) with a sprite and one behaviour. `more` adds or overrides members
// ("rotation": 90).
std::string effectObject(const std::string& name, const std::string& type, const std::string& fields = "{}",
                         const std::string& more = "") {
  // The default position is left out when `more` brings its own, so the key appears once in the
  // object.
  std::string place = more.find("\"position\"") == std::string::npos ? R"("position": [1.5, 2, 0], )" : "";
  // `more` is passed without a trailing comma, because the comma is added here and only when there
  // is something to separate.
  return R"({"name": ")" + name + R"(", )" + place + (more.empty() ? "" : more + ", ") +
         R"("components": {"sprite": {"image": "images/arrow.svg"}}, "behaviours": [{"type": ")" + type +
         R"(", "fields": )" + fields + "}]}";
}

// Adds a behaviour by type name to the target object on its first frame, and nothing more.
class Adder : public eng::Behaviour {
 public:
  std::string type;
  std::string target;
  void frame() override {
    // The guard is set before the add, so later frames return early and the target gets exactly
    // one copy.
    if (added_) return;
    added_ = true;
    world().behaviours().add(find(target), type);
  }

 private:
  // Not listed in ENG_REFLECT, unlike the two names that the scene fills in.
  bool added_ = false;
  ENG_REFLECT(Adder, ENG_FIELD(type), ENG_FIELD(target))
};

// --- Single-tween effects ---------------------------------------------------------------------

enum class Part { Position, Scale, Rotation };

// The order of Part is also the index order of the recorded frames in the test below, so the two
// must change together.
Vec3 read(GameObject o, Part p) {
  switch (p) {
    case Part::Position: return o.position();
    case Part::Scale: return o.localScale();
    case Part::Rotation: return o.eulerAngles();
  }
  // Reached only by a value outside the enum.
  return {};
}

// One row of the table: the object to build and the motion expected from it. Times are in seconds
// and angles in degrees.
struct Swing {
  const char* name;
  const char* behaviour;
  const char* fields;
  const char* more;  // extra members of the object: a start angle or a scale
  Part part;         // what moves; the other two parts must stay put
  Vec3 rest;         // after any set-up turn
  Vec3 end;          // at the end of the first swing
  double swing;
  double delay;      // before every swing
  // Decides where the second round ends: pingPong comes back to `rest`, loop ends at `end` again,
  // and none has no second round and simply stays at `end`.
  LoopType loop;
};

// GoogleTest finds this overload by its name and prints the row's name in failures instead of the
// raw bytes of the struct.
void PrintTo(const Swing& s, std::ostream* os) { *os << s.name; }

class SingleTweenEffect : public ::testing::TestWithParam<Swing> {};

// Records all three parts on every frame first and checks afterwards, so that the checks can look
// at the frames just before and after each expected turning point.
TEST_P(SingleTweenEffect, SwingsForItsTimeToTheFrameBetweenItsEndValues) {
  const Swing& c = GetParam();
  HeadlessWorld hw;
  hw.loadJson(scene(effectObject("It", c.behaviour, c.fields, c.more)));
  GameObject it = hw.obj("It");
  // The delay belongs to every round, not just the first. With a delay of 0.1 and a swing of 1, a
  // round is 1.1 s and the rounds end on frames 66 and 132.
  double round = c.delay + c.swing;
  int end1 = frameAt(round), end2 = frameAt(2 * round);
  // A one-shot motion is watched for a further round's length, to show that it stays where it
  // ended.
  int last = end2 + (c.loop == LoopType::none ? end1 : 0);

  std::vector<std::array<Vec3, 3>> seen;
  for (int f = 0; f <= last; ++f) {
    hw.step();
    // The order must match Part, since the checks pick a column by casting the enum to an index.
    seen.push_back({read(it, Part::Position), read(it, Part::Scale), read(it, Part::Rotation)});
    if (f == 0) {
      // The one tween's own account of the first round, which also times a swing that shows no change.
      auto r = hw.world().tweens().running(it.id());
      // Exactly one tween may drive the object, and the element read next exists only if this
      // holds.
      ASSERT_EQ(r.size(), 1u);
      EXPECT_NEAR(r[0].timeLeft, round, 1e-4);
    }
  }
  auto at = [&](int f) { return seen[f][static_cast<int>(c.part)]; };
  // False for a pingPong whose two ends are equal, such as ButtonPinPong at full scale. Nothing
  // visible changes there, so the "not yet arrived" checks would fail, and the time left on the
  // tween is the only timing check.
  bool moves = !(c.rest == c.end) || c.loop == LoopType::loop;  // a punch leaves and comes back

  EXPECT_LT(gap(at(0), c.rest), 1e-5) << at(0);
  EXPECT_LT(gap(at(end1), c.end), 1e-5) << at(end1);
  if (moves) {
    // Together with the check above it pins the arrival to one frame: at the end on end1, and not
    // there one frame earlier.
    EXPECT_GT(gap(at(end1 - 1), c.end), 1e-5) << "the first swing ended early";
  }
  Vec3 second = c.loop == LoopType::pingPong ? c.rest : c.end;
  EXPECT_LT(gap(at(end2), second), 1e-5) << at(end2);
  if (moves && c.loop != LoopType::none) {
    EXPECT_GT(gap(at(end2 - 1), second), 1e-5) << "the second swing ended early";
  }

  if (c.delay > 0) {
    // With a delay of 0.1 s the object must hold still through frame 6, rest at the far end from
    // frame 66 through frame 72, and have left it by frame 73.
    for (int f = 0; f <= frameAt(c.delay); ++f) EXPECT_LT(gap(at(f), c.rest), 1e-5) << "frame " << f;
    for (int f = end1; f <= frameAt(round + c.delay); ++f) EXPECT_LT(gap(at(f), c.end), 1e-5) << "frame " << f;
    EXPECT_GT(gap(at(frameAt(round + c.delay) + 1), c.end), 1e-5) << "the second swing started late";
  }
  if (c.loop == LoopType::none) {
    EXPECT_TRUE(hw.world().tweens().running(it.id()).empty());
    // Exact equality, not a tolerance: a finished motion must not drift at all.
    for (int f = end1; f <= last; ++f) ASSERT_EQ(at(f), at(end1)) << "frame " << f;
  }
  for (int p = 0; p < 3; ++p) {
    if (p == static_cast<int>(c.part)) continue;
    // Compared with frame 0, so any turn or scale the object was set up with is allowed, but no
    // change after it.
    for (int f = 1; f <= last; ++f) ASSERT_EQ(seen[f][p], seen[0][p]) << "part " << p << " moved on frame " << f;
  }
}

// Each row's name becomes part of the test's name, so it must be unique and hold only letters and
// digits. End angles are written as they read back, between 0 and 360: -14640 plus 41 full turns
// is 120. The object turned by 90 degrees moves along its own x axis, so one unit of travel shows
// up in y.
INSTANTIATE_TEST_SUITE_P(
    Effects, SingleTweenEffect,
    ::testing::Values(
        Swing{"ArrowEffect", "ArrowEffect", "{}", "", Part::Rotation, {0, 0, 0}, {0, 0, 358}, 0.4, 0, LoopType::pingPong},
        Swing{"ButtonEffect", "ButtonEffect", "{}", "", Part::Rotation, {0, 0, 5}, {0, 0, 359}, 0.3, 0, LoopType::pingPong},
        Swing{"Rotation", "Rotation", "{}", "", Part::Rotation, {0, 0, 2}, {0, 0, 120}, 146.42, 0, LoopType::none},
        // From a start angle a, the spin takes (a + 2 + 14640) / 100 s and still ends at -14640.
        Swing{"RotationFrom88Degrees", "Rotation", "{}", R"("rotation": 88)", Part::Rotation, {0, 0, 90}, {0, 0, 120},
              147.3, 0, LoopType::none},
        Swing{"ButtonPinPong", "ButtonPinPong", "{}", "", Part::Scale, {1, 1, 1}, {1, 1, 1}, 0.5, 0, LoopType::pingPong},
        Swing{"ButtonPinPongAtHalfScale", "ButtonPinPong", "{}", R"("scale": [0.5, 0.5, 0.5])", Part::Scale,
              {0.5f, 0.5f, 0.5f}, {1, 1, 0.5f}, 0.5, 0, LoopType::pingPong},
        Swing{"ScaleBtnEffect", "ScaleBtnEffect", "{}", "", Part::Scale, {1, 1, 1}, {1.1f, 1.1f, 1}, 0.5, 0,
              LoopType::pingPong},
        Swing{"Effect", "Effect", "{}", "", Part::Scale, {1, 1, 1}, {0.98f, 1, 1}, 0.2, 0, LoopType::pingPong},
        Swing{"DownArrowEffect", "DownArrowEffect", "{}", "", Part::Position, {1.5f, 2, 0}, {1.5f, 1.8f, 0}, 0.5, 0,
              LoopType::pingPong},
        // Whatever its depth, the arrow swings to the sprite plane and back.
        Swing{"DownArrowEffectFromDepth", "DownArrowEffect", "{}", R"("position": [1.5, 2, 0.5])", Part::Position,
              {1.5f, 2, 0.5f}, {1.5f, 1.8f, 0}, 0.5, 0, LoopType::pingPong},
        Swing{"punchScale", "punchScale", R"({"x": 0.3, "y": 0.2, "time": 0.75})", "", Part::Scale, {1, 1, 1}, {1, 1, 1},
              0.75, 0, LoopType::loop},
        Swing{"MoveSample", "MoveSample", "{}", "", Part::Position, {1.5f, 2, 0}, {2.5f, 2, 0}, 1, 0.1,
              LoopType::pingPong},
        Swing{"MoveSampleTurned90GoesAlongItsOwnX", "MoveSample", "{}", R"("rotation": 90)", Part::Position,
              {1.5f, 2, 0}, {1.5f, 3, 0}, 1, 0.1, LoopType::pingPong}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RotationEffect, StoppingAllTweensLeavesItAtItsAngleForGood) {
  HeadlessWorld hw;
  hw.loadJson(scene(effectObject("Home_button", "Rotation")));
  hw.runFor(10);
  GameObject b = hw.obj("Home_button");
  // Stopped 10 s into a spin of about 146 s, so the tween is still in mid-course.
  tw::stop(b);
  Vec3 angle = b.eulerAngles();
  // Shows that the spin had really moved off its starting angle; otherwise the equality below
  // would prove nothing.
  EXPECT_NE(angle.z, 2.0f);
  // Longer than the whole spin, so a tween that had survived or been started again would show.
  hw.runFor(150);
  EXPECT_EQ(b.eulerAngles(), angle);
  EXPECT_TRUE(hw.world().tweens().running(b.id()).empty());
}

// --- Added at run time ------------------------------------------------------------------------

struct Added {
  // Serves both as the registered name of the behaviour and as the name of the test case.
  const char* type;
  tw::Kind kind;
};

void PrintTo(const Added& a, std::ostream* os) { *os << a.type; }

class AddedAtRunTime : public ::testing::TestWithParam<Added> {};

// The behaviour is added during another behaviour's frame. It must exist at once but stay
// unstarted, with no tween, until the next step.
TEST_P(AddedAtRunTime, StartsItsMotionThroughItsOwnStartedBeforeItsFirstFrame) {
  HeadlessWorld hw;
  // Registered before loading, because the scene refers to the type by name.
  hw.registry().add<Adder>();
  hw.loadJson(scene(R"({"name": "Screen", "behaviours": [{"type": "Adder", "fields": {"type": ")" +
                    std::string(GetParam().type) + R"(", "target": "Button"}}]},
                       {"name": "Button", "components": {"sprite": {"image": "images/btn_next.svg"}}})"));
  GameObject button = hw.obj("Button");
  hw.step();  // the adder's first frame
  // Guards the index on the next line.
  ASSERT_EQ(hw.world().graph().data(button.id())->behaviours.size(), 1u);
  // The same instance is watched across the next step, so `hasStarted` is seen to go from false to
  // true on one behaviour.
  const eng::Behaviour& added = *hw.world().graph().data(button.id())->behaviours[0];
  EXPECT_EQ(added.typeInfo().name, GetParam().type);
  EXPECT_FALSE(added.hasStarted());
  EXPECT_TRUE(hw.world().tweens().running(button.id()).empty());
  hw.step();
  EXPECT_TRUE(added.hasStarted());
  auto r = hw.world().tweens().running(button.id());
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].kind, GetParam().kind);
  EXPECT_TRUE(errors(hw.log()).empty());
}

INSTANTIATE_TEST_SUITE_P(ByScreens, AddedAtRunTime,
                         ::testing::Values(Added{"Rotation", tw::Kind::RotateTo}, Added{"ButtonEffect", tw::Kind::RotateTo},
                                           Added{"ScaleBtnEffect", tw::Kind::ScaleTo}),
                         [](const auto& info) { return std::string(info.param.type); });

TEST(ScaleBtnEffectAddedToAMovingObject, PulsesWhileItMoves) {
  HeadlessWorld hw;
  hw.loadJson(scene(R"({"name": "Next_Buttton", "components": {"sprite": {"image": "images/btn_next.svg"}}})"));
  hw.step();
  GameObject next = hw.obj("Next_Buttton");
  tw::moveTo(next, tw::Args().x(3).time(2).ease(tw::Ease::linear));
  hw.runFor(0.5);
  hw.world().behaviours().add<ScaleBtnEffect>(next);
  hw.step();  // its started hook begins the pulse
  // Taken after the step in which the pulse began, so the times below count from its start.
  double pulseStart = hw.time();
  float x = next.position().x, s = next.localScale().x;
  hw.runFor(0.25);
  EXPECT_GT(next.position().x, x);
  EXPECT_NE(next.localScale().x, s);
  // The move and the pulse run side by side; adding the effect must not cancel a tween already on
  // the object.
  EXPECT_EQ(hw.world().tweens().running(next.id()).size(), 2u);
  // Three legs of 0.5 s end at the enlarged scale, not at the original one.
  hw.runUntil(pulseStart + 1.5);  // up, down, up
  EXPECT_EQ(next.localScale().x, 1.1f);
  EXPECT_GT(next.position().x, x);
  hw.runUntil(2);
  EXPECT_EQ(next.position().x, 3);  // the move kept its own timing
}

// --- Sequences --------------------------------------------------------------------------------

TEST(IndicatorEffectBob, GoesBetweenWhereItStoodAndTheOffsetPointAndStaysPutWithoutAnOffset) {
  struct Case {
    float xAxis, yAxis;
  };
  // With no offset both end points coincide, so the range checks below hold the object to one
  // spot.
  for (Case c : {Case{0.5f, 1.5f}, Case{0, 0}}) {
    SCOPED_TRACE(c.xAxis);
    HeadlessWorld hw;
    hw.loadJson(scene(R"({"name": "Hint", "position": [1, -1, 0.7], "behaviours": [{"type": "IndicatorEffect",
                        "fields": {"xAxis": )" + std::to_string(c.xAxis) + R"(, "yAxis": )" + std::to_string(c.yAxis) +
                      R"(, "time": 0.4}}]})"));
    GameObject hint = hw.obj("Hint");
    // The offsets are added to the place where the object stood: (1, -1) with (0.5, 1.5) gives
    // (1.5, 0.5). The depth is kept.
    Vec3 p{1, -1, 0.7f}, q{1 + c.xAxis, -1 + c.yAxis, 0.7f};
    // Still for 0.1 s, then a leg every 0.4 s: 6 frames, then 24 per leg.
    for (int f = 0; f <= 6 + 24 * 6; ++f) {
      hw.step();
      Vec3 now = hint.position();
      if (f <= 6) {
        EXPECT_EQ(now, p) << "frame " << f;
      }
      // Leg ends fall on frames 30, 54, 78 and so on. Odd legs end at the offset point and even
      // ones at home.
      if (f > 6 && (f - 6) % 24 == 0) {
        EXPECT_LT(gap(now, (f - 6) / 24 % 2 ? q : p), 1e-5) << "frame " << f;
      }
      // Neither end may be overshot on any frame between the turns; min and max keep this right
      // for an offset of either sign.
      EXPECT_GE(now.x, std::min(p.x, q.x));
      EXPECT_LE(now.x, std::max(p.x, q.x));
      EXPECT_GE(now.y, std::min(p.y, q.y));
      EXPECT_LE(now.y, std::max(p.y, q.y));
      EXPECT_EQ(now.z, p.z);
    }
  }
}

TEST(ToAndFroWalk, FlipsAtEachTurnAndFacesTheWayItGoes) {
  struct Case {
    float xAxis, yAxis;
  };
  for (Case c : {Case{2, 0}, Case{0, 0}}) {
    SCOPED_TRACE(c.xAxis);
    HeadlessWorld hw;
    hw.loadJson(scene(R"({"name": "Walker", "position": [1, 0.5, 0], "components": {"sprite": {"image": "images/star.svg"}},
                        "behaviours": [{"type": "ToAndFro", "fields": {"xAxis": )" + std::to_string(c.xAxis) +
                      R"(, "yAxis": )" + std::to_string(c.yAxis) + R"(, "time": 0.5}}]})"));
    GameObject w = hw.obj("Walker");
    // Runs frame 0, so the values read below are its state and the loop starts counting at frame
    // 1.
    hw.step();
    // One walk out and back takes 0.1 + 2 * 0.5 s; it turns at the far end and again at home.
    std::vector<int> expected;
    // The first walk gives frames 36 and 66, the second 102 and 132. Four walks fill the 4.4 s
    // run, with two flips each.
    for (int k = 0; k < 4; ++k) {
      expected.push_back(frameAt(k * 1.1 + 0.6));
      expected.push_back(frameAt((k + 1) * 1.1));
    }
    std::vector<int> flips;
    bool flip = w.sprite().flipX;
    Vec3 before = w.position();
    for (int f = 1; f <= frameAt(4.4); ++f) {
      hw.step();
      if (w.sprite().flipX != flip) flips.push_back(f);
      flip = w.sprite().flipX;
      float dx = w.position().x - before.x;
      // A leg's last step and the turn after it fall in the same frame.
      bool turning = !flips.empty() && flips.back() == f;
      // The turning frame is left out because its movement belongs to the old direction while the
      // flip already shows the new one.
      if (dx > 0 && !turning) {
        EXPECT_FALSE(flip) << "walks out facing back, frame " << f;
      }
      if (dx < 0 && !turning) {
        EXPECT_TRUE(flip) << "walks home facing out, frame " << f;
      }
      // Without an offset the walker stands still, yet the same list of flips is still expected of
      // it.
      if (c.xAxis == 0 && c.yAxis == 0) {
        EXPECT_EQ(w.position(), (Vec3{1, 0.5f, 0})) << "frame " << f;
      }
      before = w.position();
    }
    // Comparing whole lists catches missing and extra flips as well as late ones.
    EXPECT_EQ(flips, expected);
    EXPECT_NEAR(w.position().x, 1, 1e-4) << "each walk ends where it began, without creeping";
  }
}

TEST(ToAndFroGems, OnGemsHidesOnlyTheGemWithThatNumber) {
  HeadlessWorld hw;
  std::string gems;
  // Near misses on purpose: another number, a longer number that begins with 3, and the same name
  // with a different capital.
  for (const char* name : {"gm2", "gm3", "gm30", "Gm3"})
    gems += R"(, {"name": ")" + std::string(name) +
            R"(", "components": {"sprite": {"image": "images/star.svg", "color": [0.5, 0.8, 0.2, 1]}}})";
  // Each gem string starts with its own comma, so the list can be appended straight after the
  // walker.
  hw.loadJson(scene(effectObject("Walker", "ToAndFro") + gems));
  hw.step();
  hw.obj("Walker").behaviour<ToAndFro>()->onGems(3);
  // The whole colour is replaced by transparent white, not just the alpha of the old one.
  EXPECT_EQ(hw.obj("gm3").sprite().color, (eng::Color{1, 1, 1, 0}));
  for (const char* other : {"gm2", "gm30", "Gm3"})
    EXPECT_EQ(hw.obj(other).sprite().color, (eng::Color{0.5f, 0.8f, 0.2f, 1})) << other;
}

TEST(BlinkEffectBlinks, PhasesLastTheDrawnTimeWithinASecondAndNeverStop) {
  // Fixed so that the twin generator below can repeat the world's draws.
  constexpr uint64_t kSeed = 20240611;
  HeadlessWorld hw(kSeed);
  hw.loadJson(scene(R"({"name": "Star", "components": {"sprite": {"image": "images/star.svg"}},
                        "behaviours": [{"type": "BlinkEffect"}]})"));
  GameObject star = hw.obj("Star");
  std::vector<std::pair<float, int>> phases;  // alpha and frames shown
  for (int f = 0; f < frameAt(30); ++f) {
    hw.step();
    eng::Color c = star.sprite().color;
    ASSERT_TRUE(c.r == 1 && c.g == 1 && c.b == 1 && (c.a == 0 || c.a == 1)) << "frame " << f;
    // A change of alpha opens a new phase, and the current frame is then counted in whichever
    // phase is last.
    if (phases.empty() || phases.back().first != c.a) phases.push_back({c.a, 0});
    ++phases.back().second;
  }
  phases.pop_back();  // cut off by the end of the run
  // A blink that stopped would leave one long final phase, which has just been dropped, and too
  // few before it.
  ASSERT_GE(phases.size(), 30u);
  EXPECT_EQ(phases[0].first, 0);  // starts off
  // The world's generator is the only one drawn from, so a twin with the same seed predicts it.
  eng::Random twin(kSeed);
  for (size_t i = 0; i < phases.size(); ++i) {
    SCOPED_TRACE(i);
    double drawn = twin.value();
    // One draw per phase, in order. A draw of 0.25 lasts 15 frames; a draw of 0 would round to no
    // frames, but a phase still shows for one.
    EXPECT_EQ(phases[i].second, std::max(1, frameAt(drawn)));
    EXPECT_GE(phases[i].second, 1);
    EXPECT_LE(phases[i].second, 60);
  }
}

// A panel carrying a slide, one frame in.
SlideEffect* slideOnPanel(HeadlessWorld& hw) {
  hw.loadJson(scene(effectObject("Panel", "SlideEffect")));
  // Lets the behaviour have its first frame before a test starts a sequence on it.
  hw.step();
  return hw.obj("Panel").behaviour<SlideEffect>();
}

TEST(SlideEffectTurn, TurnsThenReportsDoneAndRemovesItself) {
  HeadlessWorld hw;
  SlideEffect* slide = slideOnPanel(hw);
  ASSERT_NE(slide, nullptr);
  GameObject panel = hw.obj("Panel");
  // The flag is static, so it is set to true here to make sure that the false seen below comes
  // from starting the sequence.
  SlideEffect::isSlideEffectDone = true;
  {
    // The block ends before the first step, so a sequence holding references would read changed or
    // dead values.
    std::string axis = "z";
    float angle = 30;
    hw.world().behaviours().startSequence(*slide, "slideEffect", slide->slideEffect(angle, 1, 60, axis));
    axis = "x";  // the sequence has its own copies
    angle = 0;
  }
  EXPECT_FALSE(SlideEffect::isSlideEffectDone);
  // 0.5 s still, a 0.5 s turn (30 degrees at 60 per second; the time of 1 s only sets the wait),
  // then gone 1 s after the turn began.
  std::vector<float> z;
  std::vector<bool> done, present;
  for (int f = 1; f <= 100; ++f) {
    hw.step();
    z.push_back(panel.eulerAngles().z);
    done.push_back(SlideEffect::isSlideEffectDone);
    // Looked up afresh on each frame rather than through `slide`, because the behaviour removes
    // itself during this loop.
    present.push_back(panel.behaviour<SlideEffect>() != nullptr);
  }
  // The loop counts frames from 1 while the vectors start at 0.
  auto frame = [](int f) { return f - 1; };
  // Frame 30 is the last of the 0.5 s wait, the turn ends on frame 60, and the removal comes on
  // frame 90, which is 1 s after the turn began.
  EXPECT_EQ(z[frame(30)], 0);
  EXPECT_GT(z[frame(31)], 0);
  EXPECT_FALSE(done[frame(59)]);
  EXPECT_TRUE(done[frame(60)]);
  EXPECT_EQ(z[frame(60)], 30);
  EXPECT_EQ(panel.eulerAngles(), (Vec3{0, 0, 30}));
  EXPECT_TRUE(present[frame(89)]);
  EXPECT_FALSE(present[frame(90)]);
  EXPECT_TRUE(errors(hw.log()).empty());
}

// The axis is a word a caller passes: one that is no axis is one error line when the turn would
// start, and nothing turns.
TEST(SlideEffectTurn, AnAxisThatIsNoneIsOneErrorAndNoTurn) {
  HeadlessWorld hw;
  SlideEffect* slide = slideOnPanel(hw);
  ASSERT_NE(slide, nullptr);
  GameObject panel = hw.obj("Panel");
  hw.world().behaviours().startSequence(*slide, "slideEffect", slide->slideEffect(30, 1, 60, "w"));
  // Runs past the 0.5 s wait, since the axis is judged only when the turn is due.
  hw.runFor(1);
  auto errs = errors(hw.log());
  // Stops the test here if the count is wrong, as the next line reads the first entry.
  ASSERT_EQ(errs.size(), 1u);
  EXPECT_NE(errs[0].find("unknown rotation axis \"w\""), std::string::npos) << errs[0];
  EXPECT_EQ(panel.eulerAngles(), (Vec3{0, 0, 0}));
  // The static flag outlives this world, so it is set back for whatever runs next in the process.
  SlideEffect::isSlideEffectDone = true;
}

}  // namespace
