// The tween facility: durations, turns, loops, delays, completions, kinds, named arguments, eases.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "engine/platform/dump.h"
#include "engine/world/tweens.h"
#include "tests/support/headless_world.h"

namespace {

namespace tw = eng::tween;
using eng::GameObject;
using eng::Vec3;
using test::HeadlessWorld;
using tw::Args;
using tw::Ease;
using tw::Kind;
using tw::LoopType;

// Counts the completions it receives and notes what the facility showed at that moment.
class Witness : public eng::Behaviour {
 public:
  // The starting values are ones a correct completion can't leave behind, so a test that reads
  // them after a missed call fails instead of passing by luck.
  int calls = 0;
  double calledAt = -1;
  size_t moverTweensThen = 99;
  bool moverInDumpHadTweens = true;

 private:
  void Done() {
    ++calls;
    calledAt = time();
    // Looks up Mover by name, whichever object this witness sits on, because Mover carries the
    // tween in the tests that read these fields. Both the live list and the dump are read inside
    // the call, to show that the tween is removed before its completion goes out.
    moverTweensThen = world().tweens().running(find("Mover").id()).size();
    auto dump = nlohmann::json::parse(eng::dumpWorld(world()));
    for (auto& o : dump["objects"])
      if (o["name"] == "Mover") moverInDumpHadTweens = o.contains("tweens");
  }

  ENG_REFLECT(Witness, ENG_HANDLER(Done))
};

// Both objects carry a witness, so a test can check that one received the completion and the other
// did not.
const char* kScene = R"([
  {"name": "Mover", "behaviours": [{"type": "Witness"}]},
  {"name": "Other", "position": [0, 3, 0], "behaviours": [{"type": "Witness"}]}
])";

struct Tweens : ::testing::Test {
  HeadlessWorld hw;
  // Registered before any load, because the scene text names the behaviour by its type.
  Tweens() { hw.registry().add<Witness>(); }

  // Loads and runs the first frame; game time is then 0.
  void load(const std::string& objectsJson = kScene) {
    hw.loadJson(R"({"objects": )" + objectsJson + "}");
    hw.step();
  }
  GameObject obj(const char* name) { return hw.obj(name); }
  Witness& witness(const char* name) { return *obj(name).behaviour<Witness>(); }
  std::vector<tw::RunningInfo> running(GameObject o) { return hw.world().tweens().running(o.id()); }
  std::vector<std::string> errors() {
    std::vector<std::string> out;
    for (auto& l : hw.log().lines())
      if (l.level == eng::LogLevel::Error) out.push_back(l.text);
    return out;
  }
  // Frames until the object has no tween left, as game time.
  double secondsUntilIdle(GameObject o, double limit = 60) {
    // Measured from the call, so it holds for a scene loaded later in the same world too. The
    // limit ends the loop for a tween that never finishes, and the caller's comparison then fails
    // instead of the test hanging.
    double start = hw.time();
    while (!running(o).empty() && hw.time() - start < limit) hw.step();
    return hw.time() - start;
  }
};

// --- Durations ------------------------------------------------------------------------------

struct SpeedCase {
  const char* what;
  Kind kind;
  Args args;
  double seconds;
};

TEST_F(Tweens, ASpeedOverridesTheTimeAndTheDurationIsDistanceOverSpeed) {
  // Each duration is the length of the whole change over the speed: a move of (3, 4) is 5 units,
  // so 2.5 s at 2 units/s, and a scale change of (0.3, 0.4) is 0.5, so 2 s at 0.25/s. All come to
  // whole frames, which lets the measured time be compared to 1e-9.
  const SpeedCase cases[] = {
      {"move 3-4-5 at 2 units/s", Kind::MoveTo, Args().x(3).y(4).speed(2), 2.5},
      {"move by 1.5 down at 3 units/s", Kind::MoveBy, Args().y(-1.5f).speed(3), 0.5},
      {"scale (1,1) to (1.3,1.4) at 0.25/s", Kind::ScaleTo, Args().x(1.3f).y(1.4f).speed(0.25f), 2},
      {"rotate 90 degrees at 45 degrees/s", Kind::RotateTo, Args().z(90).speed(45), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    load();
    Args args = c.args;
    // The ten seconds are there to be overridden; if the time won over the speed, every case would
    // take 10 s.
    hw.world().tweens().start(obj("Mover"), c.kind, args.time(10).ease(Ease::linear));
    EXPECT_NEAR(secondsUntilIdle(obj("Mover")), c.seconds, 1e-9);
  }
}

struct PendingCase {
  const char* what;
  Kind kind;
  Args args;
  Vec3 target;  // axes not given stay as the object has them
  double timeLeft;
};

// A tween still in its delay shows in the dump what it is going to do, not zeros.
TEST_F(Tweens, ADumpShowsATweenInItsDelayWithItsWholeTimeAndTheAxesItKeeps) {
  // The object starts at (1, 2, 0.5), scale (1, 1.5, 1), turned 10 degrees. Moving x to 4 covers 3
  // units, 1.5 s at 2 units/s, after 0.5 s of delay; y and z keep 2 and 0.5 in the target. Turning
  // from 10 to 70 at 30 degrees/s takes 2 s after its 0.25 s.
  const PendingCase cases[] = {
      {"move x at 2 units/s from x 1", Kind::MoveTo, Args().x(4).speed(2).delay(0.5f), {4, 2, 0.5f}, 0.5 + 1.5},
      {"scale x by time", Kind::ScaleTo, Args().x(2).time(3).delay(1), {2, 1.5f, 1}, 1 + 3},
      {"turn z at 30 degrees/s from 10", Kind::RotateTo, Args().z(70).speed(30).delay(0.25f), {0, 0, 70}, 0.25 + 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    load(R"([{"name": "Mover", "position": [1, 2, 0.5], "scale": [1, 1.5, 1], "rotation": 10}])");
    Args args = c.args;
    hw.world().tweens().start(obj("Mover"), c.kind, args.ease(Ease::linear));
    // Dumped with no step after the start, so none of the delay has passed and the time left is
    // the delay plus the full duration.
    auto dump = nlohmann::json::parse(eng::dumpWorld(hw.world()));
    // Points into dump, which has to stay alive and unchanged while mover is used.
    const nlohmann::json* mover = nullptr;
    for (auto& o : dump["objects"])
      if (o["name"] == "Mover") mover = &o;
    ASSERT_TRUE(mover && mover->contains("tweens"));
    auto& t = (*mover)["tweens"][0];
    EXPECT_EQ(t["kind"], tw::kindName(c.kind));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(t["target"][i].get<double>(), c.target[i], 1e-5) << "axis " << i;
    EXPECT_NEAR(t["timeLeft"].get<double>(), c.timeLeft, 1e-6);
  }
}

// --- Rotations ------------------------------------------------------------------------------

struct TurnCase {
  const char* what;
  float start, target;
  float speed;     // degrees per second: the effective turn must take `seconds` at this speed
  double seconds;
  float halfway;   // reading halfway through the turn
  float end;       // reading at the end
};

TEST_F(Tweens, ARotateTargetIsBroughtNearTheStartOnceAndAnglesReadBackIn0To360) {
  // A difference beyond 180 degrees is shifted by 360 once. From 10 to 900, the target becomes
  // 540, still 530 degrees away, so 10 s at 53 degrees/s; halfway is 10 + 265 = 275, and 540 reads
  // back as 180. From 350 to -500, the target becomes -140, 490 degrees back, and reads as 220.
  const TurnCase cases[] = {
      {"e - s > 180 turns back: 300 becomes -60", 10, 300, 70, 1, 335, 300},
      {"e - s < -180 turns on: 20 becomes 380", 350, 20, 30, 1, 5, 20},
      {"once, not modulo: 900 becomes 540", 10, 900, 53, 10, 275, 180},
      {"once, not modulo: -500 becomes -140", 350, -500, 49, 10, 105, 220},
      {"exactly +180 is left alone", 0, 180, 180, 1, 90, 180},
      {"exactly -180 is left alone", 0, -180, 180, 1, 270, 180},
      {"a small turn below zero", 0, -2, 2, 1, 359, 358},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    load(R"([{"name": "Mover", "rotation": )" + std::to_string(c.start) + "}]");
    GameObject m = obj("Mover");
    tw::rotateTo(m, Args().z(c.target).speed(c.speed).ease(Ease::linear));
    double start = hw.time();
    // Remembers whether the halfway check ran at all; without it, a turn that skipped that moment
    // would pass unchecked.
    bool inRange = true, sawHalfway = false;
    while (!running(m).empty() && hw.time() - start < 20) {
      hw.step();
      float z = m.eulerAngles().z;
      inRange &= z >= 0 && z < 360;
      // Half of each duration is a whole number of frames, 30 or 300, so exactly one step lands on
      // it.
      if (std::abs(hw.time() - start - c.seconds / 2) < 1e-9) {
        sawHalfway = true;
        EXPECT_NEAR(z, c.halfway, 1e-3);
      }
    }
    EXPECT_TRUE(sawHalfway);
    EXPECT_TRUE(inRange);
    EXPECT_NEAR(hw.time() - start, c.seconds, 1e-9);
    EXPECT_FLOAT_EQ(m.eulerAngles().z, c.end);
  }
}

// --- Repetition -----------------------------------------------------------------------------

TEST_F(Tweens, PingPongReturnsExactlyToTheStartAfterEveryBackSwing) {
  // Starts such as 0.3 and -1.7 have no exact float form, so a start rebuilt by adding and
  // subtracting the distance could come back slightly off. The test compares with no tolerance.
  load(R"([{"name": "Mover", "position": [0.3, -1.7, 0.25]},
           {"name": "Scaler", "scale": [0.7, 1.3, 1]},
           {"name": "Turner", "rotation": 37.5}])");
  GameObject m = obj("Mover"), s = obj("Scaler"), t = obj("Turner");
  Vec3 p0 = m.position(), s0 = s.localScale(), r0 = t.eulerAngles();
  auto pp = [] { return Args().time(0.5f).ease(Ease::easeOutBounce).loop(LoopType::pingPong); };
  tw::moveTo(m, pp().x(2.1f).y(0.9f));
  tw::scaleTo(s, pp().x(1.45f).y(0.35f));
  tw::rotateTo(t, pp().z(-80));
  // A swing is 30 frames. Odd swings end on the target and even ones on the start. The turn from
  // 37.5 to -80 is only 117.5 degrees, so the target isn't shifted and reads back as 280.
  for (int swing = 1; swing <= 8; ++swing) {
    SCOPED_TRACE(swing);
    hw.runFor(0.5);
    bool back = swing % 2 == 0;
    EXPECT_EQ(m.position(), back ? p0 : (Vec3{2.1f, 0.9f, 0.25f}));
    EXPECT_EQ(s.localScale(), back ? s0 : (Vec3{1.45f, 0.35f, 1}));
    EXPECT_EQ(t.eulerAngles(), back ? r0 : (Vec3{0, 0, 280}));
  }
}

TEST_F(Tweens, LoopRestartsFromTheStartValuesItReadAtTheBeginning) {
  load(R"([{"name": "Mover"}, {"name": "Stepper"}])");
  GameObject m = obj("Mover"), s = obj("Stepper");
  tw::moveTo(m, Args().x(1).time(1).ease(Ease::linear).loop(LoopType::loop));
  tw::moveBy(s, Args().x(1).time(1).ease(Ease::linear).loop(LoopType::loop));
  // The end of a round is shown in full for its last frame; the next step is already one frame
  // into the new round, at 1/60.
  hw.runFor(1);
  EXPECT_EQ(m.position().x, 1);
  EXPECT_EQ(s.position().x, 1);
  hw.step();
  EXPECT_NEAR(m.position().x, 1.0 / 60, 1e-6);
  // A move by does not pile up: each round starts where the first one did.
  hw.runUntil(2.5);
  EXPECT_NEAR(m.position().x, 0.5, 1e-5);
  // Two whole rounds and a half have passed, so a move by that added up would stand at 2.5 here.
  EXPECT_NEAR(s.position().x, 0.5, 1e-5);
}

TEST_F(Tweens, TheDelayIsWaitedBeforeEveryRepetitionToTheFrame) {
  load();
  GameObject m = obj("Mover");
  // 15 frames of delay, 30 frames of swing.
  tw::moveTo(m, Args().x(1).time(0.5f).delay(0.25f).ease(Ease::linear).loop(LoopType::pingPong));
  // Starts with the position before any step, so x[f] is where the object stands after f frames.
  std::vector<float> x{m.position().x};
  for (int f = 1; f <= 200; ++f) {
    hw.step();
    x.push_back(m.position().x);
  }
  struct Hold {
    int from, to;  // frames, both included
    float value;
  };
  // A delay and a swing make 45 frames, so hold n runs from 45n to 45n + 15, on 0 for even n and
  // on 1 for odd. The last one ends at 195, which keeps the look at the frame after it inside the
  // 200 recorded.
  for (Hold h : {Hold{0, 15, 0}, Hold{45, 60, 1}, Hold{90, 105, 0}, Hold{135, 150, 1}, Hold{180, 195, 0}}) {
    SCOPED_TRACE(h.from);
    for (int f = h.from; f <= h.to; ++f) EXPECT_EQ(x[f], h.value) << "frame " << f;
    EXPECT_NE(x[h.to + 1], h.value) << "the swing after the delay starts on frame " << h.to + 1;
  }
}

TEST_F(Tweens, ATweenReadsItsStartValuesWhenItBeginsAfterItsDelay) {
  load();
  GameObject m = obj("Mover");
  tw::moveTo(m, Args().x(2).time(0.5f).delay(0.5f).ease(Ease::linear).loop(LoopType::pingPong));
  hw.runFor(0.25);
  // Moved at 0.25 s, while the tween still waits. The way back at 2 s must therefore end on 1, not
  // on the 0 where the object stood when the tween was asked for.
  m.setPosition({1, 0, 0});
  hw.runUntil(1.0);
  EXPECT_EQ(m.position().x, 2);
  hw.runUntil(2.0);  // back after the second delay
  EXPECT_EQ(m.position().x, 1);
}

// --- Completion -----------------------------------------------------------------------------

TEST(TweenCompletion, IsCalledOnceOnItsTargetAfterTheTweenWasRemoved) {
  struct Case {
    const char* target;  // oncompletetarget, or none
    const char* receiver;
    const char* bystander;
  };
  // With no target given, the completion goes to the object that was tweened. Each case builds its
  // own world, so the counts start from zero.
  for (Case c : {Case{nullptr, "Mover", "Other"}, Case{"Other", "Other", "Mover"}}) {
    SCOPED_TRACE(c.receiver);
    HeadlessWorld hw;
    hw.registry().add<Witness>();
    hw.loadJson(std::string(R"({"objects": )") + kScene + "}");
    hw.step();
    Args args = Args().x(1).time(0.5f).onComplete("Done");
    if (c.target) args.onCompleteTarget(hw.obj(c.target));
    tw::moveTo(hw.obj("Mover"), args);
    // Far beyond the half second the tween takes, so a second call would be counted as well.
    hw.runFor(3);
    auto& got = *hw.obj(c.receiver).behaviour<Witness>();
    EXPECT_EQ(got.calls, 1);
    EXPECT_NEAR(got.calledAt, 0.5, 1e-9);
    EXPECT_EQ(got.moverTweensThen, 0u);
    EXPECT_FALSE(got.moverInDumpHadTweens);
    EXPECT_EQ(hw.obj(c.bystander).behaviour<Witness>()->calls, 0);
  }
}

// Its completion starts tweens with completion names the facility has not seen yet, long enough
// that the names live on the heap: the table of names grows while the completion is dispatched.
class Restarter : public eng::Behaviour {
 private:
  void Done() {
    for (int i = 0; i < 24; ++i)
      tw::moveBy(gameObject(), Args().x(1).time(5).onComplete("later_" + std::to_string(i) + std::string(56, 'x')));
  }
  ENG_REFLECT(Restarter, ENG_HANDLER(Done))
};

TEST_F(Tweens, ACompletionReachesEveryBehaviourEvenWhenTheFirstStartsTweensWithNewCompletionNames) {
  hw.registry().add<Restarter>();
  // Restarter stands before Witness, so its new tweens are started while Witness is still waiting
  // for the same completion.
  load(R"([{"name": "Mover", "behaviours": [{"type": "Restarter"}, {"type": "Witness"}]}])");
  tw::scaleTo(obj("Mover"), Args().x(2).time(0.5f).onComplete("Done"));
  hw.runFor(1);
  EXPECT_EQ(witness("Mover").calls, 1);
  EXPECT_TRUE(errors().empty());
  EXPECT_EQ(running(obj("Mover")).size(), 1u);  // the scale finished; each move replaced the one before
}

TEST_F(Tweens, AMissingCompletionTargetIsOneErrorLineNamingItAndTheGameGoesOn) {
  struct Case {
    const char* target;
    bool destroyBeforeTheEnd;
    const char* says;
  };
  // Nobody was never in the scene, so the lookup comes back with nothing but the error can still
  // name it; Gone is found first and destroyed while the tween runs. The two cases call for
  // different messages.
  for (Case c : {Case{"Nobody", false, "Done: no scene object named \"Nobody\""},
                 Case{"Gone", true, "Done: a scene object that was destroyed"}}) {
    SCOPED_TRACE(c.target);
    load(R"([{"name": "Mover"}, {"name": "Gone"}, {"name": "Other", "behaviours": [{"type": "Witness"}]}])");
    tw::moveTo(obj("Mover"), Args().x(1).time(0.5f).onComplete("Done").onCompleteTarget(obj(c.target)));
    // Ends at 1 s, half a second after the failed completion, and so shows that later completions
    // still arrive.
    tw::moveTo(obj("Other"), Args().x(1).time(1).onComplete("Done"));
    if (c.destroyBeforeTheEnd) hw.world().graph().destroy(obj("Gone"));
    hw.runFor(2);
    EXPECT_EQ(errors(), std::vector<std::string>{c.says});
    EXPECT_EQ(obj("Mover").position().x, 1);
    EXPECT_EQ(witness("Other").calls, 1);
    // The next case expects exactly one error line, so this case's line has to go.
    hw.log().clear();
  }
}

TEST_F(Tweens, StoppingAllTweensRemovesThemAtOnceWithoutACompletion) {
  load();
  GameObject m = obj("Mover");
  tw::moveTo(m, Args().x(4).time(1).onComplete("Done"));
  tw::scaleTo(m, Args().x(3).time(1).onComplete("Done"));
  hw.runFor(0.5);
  tw::stop(m);
  EXPECT_TRUE(running(m).empty());
  // Read after the stop, halfway through both tweens: the object must stay at these values for the
  // two seconds that follow.
  Vec3 p = m.position(), s = m.localScale();
  hw.runFor(2);
  EXPECT_EQ(m.position(), p);
  EXPECT_EQ(m.localScale(), s);
  EXPECT_EQ(witness("Mover").calls, 0);
}

TEST_F(Tweens, ATweenOnADestroyedObjectVanishesWithoutACall) {
  load();
  // The completion is addressed to an object that stays alive, so a call made by mistake would be
  // seen.
  tw::moveTo(obj("Mover"), Args().x(4).time(1).onComplete("Done").onCompleteTarget(obj("Other")));
  hw.runFor(0.5);
  hw.world().graph().destroy(obj("Mover"));
  hw.step();
  EXPECT_EQ(hw.world().tweens().count(), 0u);
  hw.runFor(2);
  EXPECT_EQ(witness("Other").calls, 0);
  EXPECT_TRUE(errors().empty());
}

// --- Kinds ----------------------------------------------------------------------------------

TEST_F(Tweens, DifferentKindsRunSideBySide) {
  load();
  GameObject m = obj("Mover");
  tw::moveTo(m, Args().x(2).time(1));
  tw::scaleTo(m, Args().x(2).time(1));
  hw.runFor(0.5);
  EXPECT_EQ(running(m).size(), 2u);
  EXPECT_GT(m.position().x, 0);
  EXPECT_GT(m.localScale().x, 1);
  hw.runFor(0.5);
  EXPECT_EQ(m.position().x, 2);
  EXPECT_EQ(m.localScale().x, 2);
}

TEST_F(Tweens, ANewMoveReplacesTheRunningMove) {
  load();
  GameObject m = obj("Mover");
  tw::moveTo(m, Args().x(4).time(1).ease(Ease::linear));
  hw.runFor(0.5);
  float xThen = m.position().x;
  // Gives only y, so x takes the value the object has now as its target. If the first move were
  // still running, x would go on towards 4.
  tw::moveTo(m, Args().y(3).time(1).ease(Ease::linear));
  auto r = running(m);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].target.y, 3);
  hw.runFor(1);
  EXPECT_EQ(m.position().x, xThen);  // the first move no longer pulls
  EXPECT_EQ(m.position().y, 3);
}

TEST_F(Tweens, AnIdenticalMoveIsDroppedSoTheRunningOneKeepsItsTiming) {
  load();
  GameObject m = obj("Mover");
  // Builds the same arguments twice, completion name included.
  auto same = [] { return Args().x(4).time(1).ease(Ease::easeInOutQuad).onComplete("Done"); };
  tw::moveTo(m, same());
  hw.runFor(0.5);
  tw::moveTo(m, same());
  ASSERT_EQ(running(m).size(), 1u);
  // Half a second left means the first move kept its clock; a restart would show a full second.
  // The single completion below also rules out a second tween queued behind it.
  EXPECT_NEAR(running(m)[0].timeLeft, 0.5, 1e-9);
  hw.runFor(0.5);
  EXPECT_TRUE(running(m).empty());
  EXPECT_EQ(m.position().x, 4);
  EXPECT_EQ(witness("Mover").calls, 1);
}

// --- Eases ----------------------------------------------------------------------------------

TEST_F(Tweens, OvershootingEasesSwingPastTheTargetAndOnlyTheLastFrameLandsOnIt) {
  struct Case {
    Ease ease;
    int frame;  // of the 60 in the one-second swing, where the curve is past its end
  };
  // The frame over 60 is the point on the curve, for example frame 6 is 0.1 and frame 45 is 0.75.
  for (Case c : {Case{Ease::easeOutElastic, 6}, Case{Ease::easeOutBack, 36}, Case{Ease::spring, 30},
                 Case{Ease::easeInOutBack, 45}}) {
    SCOPED_TRACE(std::string(tw::easeName(c.ease)));
    load();
    GameObject m = obj("Mover");
    tw::scaleTo(m, Args().x(1.1f).y(1.1f).time(1).ease(c.ease));
    hw.step(c.frame);
    float e = tw::ease(c.ease, static_cast<float>(c.frame) / 60);
    // Makes sure the chosen frame really is beyond the end, since otherwise the scale checks below
    // would prove nothing about overshoot. The scale goes from 1 to 1.1, so it must read 1 + 0.1 *
    // e.
    ASSERT_GT(e, 1.0f);
    EXPECT_NEAR(m.localScale().x, 1 + 0.1 * e, 1e-5);
    EXPECT_GT(m.localScale().x, 1.1f);
    EXPECT_EQ(m.localScale().z, 1.0f);  // an axis left alone stays put
    // Completes the sixty frames; the last one sets the target itself, so the comparison can be
    // exact.
    hw.step(60 - c.frame);
    EXPECT_EQ(m.localScale().x, 1.1f);
    EXPECT_EQ(m.localScale().y, 1.1f);
  }
}

// Filled from the engine's own list of eases, so one added there is tested here without another
// edit.
const Ease kAllEases[] = {
#define ENG_TEST_EASE(n) Ease::n,
    ENG_EASES(ENG_TEST_EASE)
#undef ENG_TEST_EASE
};

class EveryEase : public ::testing::TestWithParam<Ease> {};

TEST_P(EveryEase, EndsExactlyAndIsFoundByItsName) {
  Ease e = GetParam();
  // Punch swings around its start and comes back to it, so it ends on 0 where the others end on 1.
  float end = e == Ease::punch ? 0.0f : 1.0f;
  EXPECT_EQ(tw::ease(e, 0), 0.0f);
  EXPECT_EQ(tw::ease(e, 1), end);
  // The curve itself heads for its ends, so a tween does not jump on its last frame.
  EXPECT_NEAR(tw::ease(e, 1e-6f), 0.0f, 1e-2);
  EXPECT_NEAR(tw::ease(e, 1 - 1e-6f), end, 1e-2);
  // Looked up in capitals, to show that the name is matched without regard to case.
  std::string upper(tw::easeName(e));
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_EQ(tw::easeFromName(upper), e);
}

INSTANTIATE_TEST_SUITE_P(All, EveryEase, ::testing::ValuesIn(kAllEases),
                         [](const auto& info) { return std::string(tw::easeName(info.param)); });

TEST(Eases, SpotValuesMatchTheirFormulas) {
  constexpr double pi = std::numbers::pi;
  // A sine of period 0.3 that halves every 0.1: at 0.1 it is 0.5 * sin(120 degrees), about 0.433.
  auto punch = [=](double t) { return std::pow(2, -10 * t) * std::sin(2 * pi * t / 0.3); };
  // With the amplitude equal to the change, asin gives a quarter turn and the shift is 0.3 / 4 =
  // 0.075. At 0.1 that makes 0.5 * sin(30 degrees) + 1 = 1.25, already past the end.
  auto outElastic = [=](double t) {
    const double change = 1, period = 0.3, amplitude = change;
    double shift = period / (2 * pi) * std::asin(change / amplitude);
    return amplitude * std::pow(2, -10 * t) * std::sin((t - shift) * 2 * pi / period) + change;
  };
  struct Spot {
    Ease ease;
    double t, expected;
  };
  // Expected values are worked out apart from the engine's code. The bounce at 0.2 is still on its
  // first arc, 7.5625 * 0.04 = 0.3025; at 0.5 it is on the second, 7.5625 * (0.5 - 1.5 / 2.75)^2 +
  // 0.75 = 0.765625.
  const Spot spots[] = {
      // spring by the values the game's springy buttons have always swung through: short of the
      // end a quarter in, past it halfway, settling back under it near the end.
      {Ease::spring, 0.25, 0.663337},
      {Ease::spring, 0.5, 1.051016},
      {Ease::spring, 0.8, 0.972358},
      {Ease::punch, 0.1, punch(0.1)},
      {Ease::punch, 0.4, punch(0.4)},
      {Ease::punch, 0.7, punch(0.7)},
      {Ease::easeOutElastic, 0.1, outElastic(0.1)},
      {Ease::easeOutElastic, 0.3, outElastic(0.3)},
      {Ease::easeOutElastic, 0.6, outElastic(0.6)},
      // easeOutBounce by its arcs: 7.5625 t^2, then shifted arcs topping out at 0.75, 0.9375, 0.984375.
      {Ease::easeOutBounce, 0.2, 0.3025},
      {Ease::easeOutBounce, 0.5, 0.765625},
      {Ease::easeOutBounce, 0.85, 0.94515625},
      {Ease::easeOutBounce, 0.95, 0.98453125},
  };
  for (const Spot& s : spots) {
    SCOPED_TRACE(std::string(tw::easeName(s.ease)) + " at " + std::to_string(s.t));
    // The engine computes in float and the expected values are double, hence the tolerance of
    // 1e-5.
    EXPECT_NEAR(tw::ease(s.ease, static_cast<float>(s.t)), s.expected, 1e-5);
  }
}

}  // namespace
