// The engine core: hooks, messages, the failure rule, sequences, scenes and scene files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/scene/scene_file.h"
#include "tests/support/headless_world.h"
#include "tests/support/probe.h"

using test::HeadlessWorld;

namespace {

std::vector<std::string> texts(const eng::Log& log) {
  std::vector<std::string> out;
  for (auto& l : log.lines()) out.push_back(l.text);
  return out;
}

std::vector<std::string> errors(const eng::Log& log) {
  std::vector<std::string> out;
  for (auto& l : log.lines())
    if (l.level == eng::LogLevel::Error) out.push_back(l.text);
  return out;
}

double timeOf(const eng::Log& log, const std::string& text) {
  for (auto& l : log.lines())
    if (l.text == text) return l.time;
  return -1;
}

struct Fixture : ::testing::Test {
  HeadlessWorld hw;
  Fixture() { hw.registry().add<test::Probe>(); }
  void load(const std::string& objectsJson) { hw.loadJson(R"({"objects": )" + objectsJson + "}"); }
};

const char* kTwoProbes = R"([
  {"name": "A", "behaviours": [{"type": "Probe", "fields": {"label": "A"}}]},
  {"name": "B", "behaviours": [{"type": "Probe", "fields": {"label": "B", "addOnFrame": "C"}}]}
])";

}  // namespace

TEST_F(Fixture, HooksRunInFrameOrderForSceneObjectsAndRunTimeBehaviours) {
  load(kTwoProbes);
  EXPECT_EQ(texts(hw.log()), (std::vector<std::string>{"created A", "created B"}));
  hw.step(3);
  // C is added during B's second frame hook: created at once, started before its first frame.
  EXPECT_EQ(texts(hw.log()), (std::vector<std::string>{"created A", "created B", "started A", "started B", "frame A",
                                                        "frame B", "frame A", "frame B", "created probe", "added B",
                                                        "started C", "frame C"}));
}

TEST_F(Fixture, NamedMessagesReachPrivateHandlersWithOrWithoutAnArgument) {
  load(kTwoProbes);
  auto a = hw.obj("A"), b = hw.obj("B");
  hw.world().sendMessage(a, "Hit");
  hw.world().sendMessage(a, "HitWith", b);
  auto* probe = a.behaviour<test::Probe>();
  EXPECT_EQ(probe->hits, 2);
  EXPECT_TRUE(probe->lastArg == b);
  EXPECT_TRUE(errors(hw.log()).empty());

  hw.world().sendMessage(a, "Nobody");
  EXPECT_EQ(errors(hw.log()), (std::vector<std::string>{"message Nobody has no receiver on \"A\""}));
}

TEST_F(Fixture, AFailingStepSkipsTheRestAndKeepsWhatWasDone) {
  load(kTwoProbes);
  auto a = hw.obj("A");
  hw.world().guarded("A.Fail", [&] { hw.world().sendMessage(a, "Fail"); });
  EXPECT_EQ(a.localScale(), (eng::Vec3{0, 0, 0}));
  EXPECT_FALSE(hw.log().contains("after failure"));
  EXPECT_EQ(errors(hw.log()), (std::vector<std::string>{"A.Fail: no scene object named \"Missing\""}));
  hw.step(2);  // the game goes on
  EXPECT_TRUE(hw.log().contains("frame A"));
}

TEST_F(Fixture, AButtonTapSendsItsHandlerOnlyWhenEnabledAndReleasedOverIt) {
  load(R"([
    {"name": "Screen", "behaviours": [{"type": "Probe", "fields": {"label": "screen"}}]},
    {"name": "Go_Button", "position": [2, 1, 0],
     "components": {"collider2D": {"box": [1, 1]}, "button": {"handler": "Hit", "target": "Screen"}},
     "behaviours": [{"type": "Probe", "fields": {"label": "button"}}]}
  ])");
  hw.step();
  auto* screen = hw.obj("Screen").behaviour<test::Probe>();
  hw.tap("Go_Button");
  EXPECT_EQ(screen->hits, 1);
  EXPECT_TRUE(hw.log().contains("pressBegan button"));
  EXPECT_TRUE(hw.log().contains("pressEnded button"));

  hw.press({2, 1, 0});  // ends elsewhere: no tap
  hw.step();
  hw.moveTo({-3, -2, 0});
  hw.release();
  hw.step();
  EXPECT_EQ(screen->hits, 1);

  hw.obj("Go_Button").button().enabled = false;
  hw.tap("Go_Button");
  EXPECT_EQ(screen->hits, 1);

  hw.obj("Go_Button").button().enabled = true;
  hw.obj("Go_Button").setLocalScale({0, 0, 0});  // hidden buttons cannot be hit
  hw.tap("Go_Button");
  EXPECT_EQ(screen->hits, 1);
}

TEST_F(Fixture, SequencesWaitGameSecondsToTheFrameAndEndWithTheirObject) {
  load(kTwoProbes);
  hw.step();
  double start = hw.time();
  hw.world().sendMessage(hw.obj("A"), "StartWait");
  hw.world().sendMessage(hw.obj("B"), "StartWait");
  hw.runFor(1);
  hw.world().destroy(hw.obj("B"));
  hw.runFor(5);
  EXPECT_DOUBLE_EQ(timeOf(hw.log(), "waited A"), start + 4);
  EXPECT_FALSE(hw.log().contains("waited B"));
  EXPECT_TRUE(hw.log().contains("destroyed B"));
}

TEST_F(Fixture, SequencesAndTweensEndWithASceneLoad) {
  load(kTwoProbes);
  hw.step();
  hw.world().sendMessage(hw.obj("A"), "StartWait");
  hw.world().loadSceneJson(R"({"objects": [{"name": "Fresh"}]})");
  hw.runFor(5);
  EXPECT_FALSE(hw.log().contains("waited A"));
  EXPECT_FALSE(hw.obj("A").alive());
  EXPECT_TRUE(hw.obj("Fresh").alive());
  EXPECT_EQ(hw.world().scheduler().count(), 0u);
}

TEST_F(Fixture, RepeatingCallsFireAfterTheirDelayThenEveryPeriodEvenAfterAFailure) {
  load(kTwoProbes);
  hw.step();
  double start = hw.time();
  hw.world().sendMessage(hw.obj("A"), "StartRepeating");
  hw.runFor(5);
  std::vector<double> at;
  for (auto& l : hw.log().lines())
    if (l.text == "repeat A") at.push_back(l.time - start);
  ASSERT_EQ(at.size(), 3u);
  EXPECT_NEAR(at[0], 0.5, 1e-9);
  EXPECT_NEAR(at[1], 2.5, 1e-9);
  EXPECT_NEAR(at[2], 4.5, 1e-9);
  EXPECT_EQ(errors(hw.log()), (std::vector<std::string>{"Probe.repeat: no scene object named \"Missing\""}));
  hw.world().destroy(hw.obj("A"));
  hw.runFor(3);
  EXPECT_EQ(hw.log().count("repeat A"), 3);  // for the behaviour's life only
}

TEST_F(Fixture, HandlesToDestroyedObjectsCompareEqualToNone) {
  load(kTwoProbes);
  auto a = hw.obj("A");
  eng::BehaviourRef<test::Probe> ref(a.behaviour<test::Probe>());
  hw.world().destroy(a);
  EXPECT_TRUE(a.alive());  // destruction waits for the end of the frame
  hw.step();
  EXPECT_TRUE(a == eng::GameObject());
  EXPECT_FALSE(ref);
  EXPECT_FALSE(hw.obj("A").alive());
  auto fresh = hw.world().createObject("A");  // the slot is reused with a new generation
  EXPECT_FALSE(a == fresh);
  EXPECT_THROW(a.position(), eng::NullReference);
}

TEST_F(Fixture, FindSeesActiveObjectsFirstInSceneOrderAndIsCaseSensitive) {
  load(R"([{"name": "arrow", "tag": "t1"}, {"name": "Arrow", "active": false}, {"name": "Arrow", "tag": "t1",
          "children": [{"name": "Arrrow"}]}])");
  auto objs = hw.world().objectsInOrder();
  EXPECT_TRUE(hw.obj("Arrow") == objs[2]);
  EXPECT_TRUE(hw.obj("arrow") == objs[0]);
  EXPECT_TRUE(hw.obj("Arrrow").parent() == objs[2]);
  EXPECT_EQ(hw.world().findAllWithTag("t1").size(), 2u);
  EXPECT_FALSE(hw.obj("ARROW").alive());
  try {
    hw.world().findWithTag("t2").position();
    ADD_FAILURE() << "a missing tag found something";
  } catch (const eng::NullReference& e) {
    EXPECT_STREQ(e.what(), "no scene object tagged \"t2\"");
  }
}

TEST_F(Fixture, WorkPostedFromAnotherThreadRunsOnTheNextFrameInOrder) {
  load(kTwoProbes);
  std::vector<int> order;
  std::thread t([&] {
    for (int i = 0; i < 5; ++i) hw.world().mainThread().post([&order, i] { order.push_back(i); });
  });
  t.join();
  EXPECT_TRUE(order.empty());
  hw.step();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(Fixture, AnIndexMissingFromTheBuildListIsAnErrorAndTheSceneStays) {
  load(kTwoProbes);
  hw.world().loadScene(42);
  hw.step();
  EXPECT_TRUE(hw.obj("A").alive());
  EXPECT_EQ(errors(hw.log()).size(), 1u);
  EXPECT_NE(errors(hw.log())[0].find("scene 42 is not in the build list"), std::string::npos);
}

TEST_F(Fixture, TransformsComposeThroughParentsAndAnglesReadBackIn0To360) {
  load(R"([{"name": "P", "position": [1, 2, 0], "scale": [2, 2, 1], "rotation": 90,
            "children": [{"name": "C", "position": [1, 0, 0]}]}])");
  auto c = hw.obj("C");
  EXPECT_NEAR(c.position().x, 1, 1e-5);
  EXPECT_NEAR(c.position().y, 4, 1e-5);
  c.setPosition({0, 0, 0});
  EXPECT_NEAR(c.position().x, 0, 1e-5);
  EXPECT_NEAR(c.position().y, 0, 1e-5);
  auto p = hw.obj("P");
  p.rotate({0, 0, -100});
  EXPECT_FLOAT_EQ(p.eulerAngles().z, 350);
  EXPECT_FLOAT_EQ(c.eulerAngles().z, 350);
}

// --- Scene files --------------------------------------------------------------------------

struct BadScene {
  const char* name;  // the case's name in the test list
  std::string json;
  const char* where;  // JSON pointer in the error line
  const char* what;
};

void PrintTo(const BadScene& b, std::ostream* os) { *os << b.name; }

// Objects inside objects, `levels` deep.
std::string nested(int levels) {
  std::string s = R"({"name": "leaf"})";
  for (int i = 0; i < levels; ++i) s = R"({"name": "n", "children": [)" + s + "]}";
  return R"({"objects": [)" + s + "]}";
}

class SceneFileErrors : public ::testing::TestWithParam<BadScene> {};

TEST_P(SceneFileErrors, GiveOneClearErrorWithFileAndPointerAndKeepTheScene) {
  HeadlessWorld hw;
  hw.loadJson(R"({"objects": [{"name": "Keep"}]})");
  hw.world().loadSceneJson(GetParam().json, "scenes/bad.json");
  hw.step();
  auto errs = errors(hw.log());
  ASSERT_EQ(errs.size(), 1u);
  EXPECT_NE(errs[0].find(std::string("scenes/bad.json: ") + GetParam().where), std::string::npos) << errs[0];
  EXPECT_NE(errs[0].find(GetParam().what), std::string::npos) << errs[0];
  EXPECT_TRUE(hw.obj("Keep").alive());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SceneFileErrors,
    ::testing::Values(
        BadScene{"NotJson",
                 R"({"objects": [)", "", "not valid JSON"},
        BadScene{"UnknownBehaviour",
                 R"({"objects": [{"name": "A", "behaviours": [{"type": "Nope"}]}]})", "/objects/0/behaviours/0/type",
                 "unknown behaviour \"Nope\""},
        BadScene{"FieldOfTheWrongType",
                 R"({"objects": [{"name": "A", "behaviours": [{"type": "Demo", "fields": {"spinSpeed": "fast"}}]}]})",
                 "/objects/0/behaviours/0/fields/spinSpeed", "expected a number"},
        BadScene{"UnknownField",
                 R"({"objects": [{"name": "A", "behaviours": [{"type": "Demo", "fields": {"speed": 1}}]}]})",
                 "/objects/0/behaviours/0/fields/speed", "unknown field of Demo"},
        BadScene{"UnknownComponent",
                 R"({"objects": [{"name": "A", "components": {"rigidbody": {}}}]})", "/objects/0/components/rigidbody",
                 "unknown field"},
        BadScene{"PathLeavingAssets",
                 R"({"objects": [{"name": "A", "children": [{"name": "B", "components": {"sprite": {"image": "../secret.svg"}}}]}]})",
                 "/objects/0/children/0/components/sprite/image", "leaves assets/"},
        BadScene{"MissingSound",
                 R"({"objects": [{"name": "A", "components": {"sound": {"clip": "sounds/none.wav"}}}]})",
                 "/objects/0/components/sound/clip", "does not exist"},
        BadScene{"PositionWithAString",
                 R"({"objects": [{"name": "A", "position": [1, "x"]}]})", "/objects/0/position", "numbers"},
        BadScene{"NumberTooLargeForADouble",
                 R"({"objects": [{"name": "A", "position": [1e999, 0, 0]}]})", "", "not valid JSON"},
        BadScene{"NestingTooDeep", nested(70), "/objects/0/children/0/children/0", "nest deeper than 64 levels"},
        BadScene{"UnknownBodyKind",
                 R"({"objects": [{"name": "A", "components": {"collider2D": {"box": [1, 1], "body": "floating"}}}]})",
                 "/objects/0/components/collider2D/body", "expected \"static\", \"moving\" or \"simulated\""},
        BadScene{"ButtonPressedToNothing",
                 R"({"objects": [{"name": "A", "components": {"button": {"handler": "H", "pressedScale": 0}}}]})",
                 "/objects/0/components/button/pressedScale", "above 0"},
        BadScene{"ButtonHoldBelowZero",
                 R"({"objects": [{"name": "A", "components": {"button": {"handler": "H", "hold": -1}}}]})",
                 "/objects/0/components/button/hold", "seconds from 0 to 10"},
        BadScene{"ButtonClickMissing",
                 R"({"objects": [{"name": "A", "components": {"button": {"handler": "H", "click": "sounds/no.wav"}}}]})",
                 "/objects/0/components/button/click", "does not exist"},
        BadScene{"RigidBodyWithoutABox", R"({"objects": [{"name": "A", "components": {"rigidBody": {"mass": 2}}}]})",
                 "/objects/0/components/rigidBody", "needs a box collider3D"},
        BadScene{"RigidBodyWithoutMass",
                 R"({"objects": [{"name": "A", "components": {"collider3D": {"size": [1, 1, 1]}, "rigidBody": {"mass": 0}}}]})",
                 "/objects/0/components/rigidBody/mass", "above 0"},
        BadScene{"UnknownColliderShape", R"({"objects": [{"name": "A", "components": {"collider3D": {"shape": "ball"}}}]})",
                 "/objects/0/components/collider3D/shape", "expected \"box\" or \"plane\""},
        BadScene{"UnknownFieldOfARecord",
                 R"({"objects": [{"name": "A", "behaviours": [{"type": "Fire", "fields": {"particles": [{"maxAlpha": 1}, {"maxAlfa": 1}]}}]}]})",
                 "/objects/0/behaviours/0/fields/particles/1/maxAlfa", "unknown field of an entry of Fire.particles"},
        BadScene{"WrongTypeInARecord",
                 R"({"objects": [{"name": "A", "behaviours": [{"type": "Fire", "fields": {"particles": [{"varyAlpha": 1}]}}]}]})",
                 "/objects/0/behaviours/0/fields/particles/0/varyAlpha", "expected true or false"},
        BadScene{"MissingClipInAList",
                 R"({"objects": [{"name": "A", "behaviours": [{"type": "DropletImpactAudio", "fields": {"waterHits": ["sounds/none.wav"]}}]}]})",
                 "/objects/0/behaviours/0/fields/waterHits/0", "does not exist"},
        BadScene{"SprinklerSoundWithoutASource",
                 R"({"objects": [{"name": "A", "behaviours": [{"type": "SprinklerAudio", "fields": {"audioStart": "A"}}]}]})",
                 "/objects/0/behaviours/0/fields/audioStart", "has no sound source"},
        BadScene{"CameraWithoutSize", R"({"objects": [{"name": "A"}], "camera": {"orthoSize": -1}})", "/camera/orthoSize", "above 0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BuildList, RejectsADuplicateIndex) {
  auto dir = test::tempPath("build_test");
  std::filesystem::create_directories(dir / "scenes");
  std::ofstream(dir / "scenes/a.json") << R"({"objects": []})";
  std::ofstream(dir / "scenes/build.json")
      << R"({"scenes": [{"index": 0, "file": "scenes/a.json"}, {"index": 0, "file": "scenes/a.json"}]})";
  try {
    eng::BuildList::load(dir.string());
    FAIL() << "a duplicate index was accepted";
  } catch (const eng::SceneError& e) {
    EXPECT_NE(std::string(e.what()).find("/scenes/1/index: duplicate build index 0"), std::string::npos) << e.what();
  }
}

TEST_F(Fixture, APressGoesToTheNearestColliderThenTheHighestSortingOrder) {
  // All overlap at the origin; z is depth from the camera at z = -10.
  load(R"([
    {"name": "Far", "position": [0, 0, 2], "components": {"collider2D": {"box": [2, 2]},
     "sprite": {"image": "images/star.svg", "sortingOrder": 50}}, "behaviours": [{"type": "Probe", "fields": {"label": "far"}}]},
    {"name": "LowOrder", "position": [0, 0, 0], "components": {"collider2D": {"circle": 1},
     "sprite": {"image": "images/star.svg", "sortingOrder": 1}}, "behaviours": [{"type": "Probe", "fields": {"label": "low"}}]},
    {"name": "HighOrder", "position": [0, 0, 0], "components": {"collider2D": {"box": [2, 2]},
     "sprite": {"image": "images/star.svg", "sortingOrder": 7}}, "behaviours": [{"type": "Probe", "fields": {"label": "high"}}]},
    {"name": "Box3D", "position": [3, 0, 0], "rotation": [0, 0, 45],
     "components": {"collider3D": {"size": [1, 1, 1]}}, "behaviours": [{"type": "Probe", "fields": {"label": "box"}}]}
  ])");
  hw.step();
  auto pickAt = [&](eng::Vec3 p) {
    auto o = hw.world().pick(hw.world().camera().worldToScreen(p));
    return o.alive() ? o.name() : std::string("none");
  };
  EXPECT_EQ(pickAt({0, 0, 0}), "HighOrder");
  hw.obj("HighOrder").setActive(false);
  EXPECT_EQ(pickAt({0, 0, 0}), "LowOrder");
  EXPECT_EQ(pickAt({0.95f, 0.95f, 0}), "Far");  // outside the circle, inside the far box
  EXPECT_EQ(pickAt({3, 0.65f, 0}), "Box3D");     // the turned box reaches 0.707 up its diagonal
  EXPECT_EQ(pickAt({3.45f, 0.45f, 0}), "none");
  hw.press({0, 0, 0});
  hw.step();
  EXPECT_TRUE(hw.log().contains("pressBegan low"));
}

TEST_F(Fixture, LookAtTurnsTheForwardAxisToTheTargetWithWorldUp) {
  load(R"([{"name": "Moon", "position": [1, 2, 0]}])");
  auto moon = hw.obj("Moon");
  moon.lookAt({1, 2, -10});  // face the camera
  eng::Vec3 f = moon.forward(), u = moon.up();
  EXPECT_NEAR(f.z, -1, 1e-5);
  EXPECT_NEAR(u.y, 1, 1e-5);
  moon.lookAt({4, 2, 0});
  EXPECT_NEAR(moon.forward().x, 1, 1e-5);
  EXPECT_NEAR(moon.up().y, 1, 1e-5);
}

TEST_F(Fixture, AWaitOfNoTimeResumesOnTheNextFrameInTheOrderTheWaitsWereMade) {
  load(kTwoProbes);
  hw.step();
  std::vector<std::pair<char, uint64_t>> seen;
  auto loop = [](std::vector<std::pair<char, uint64_t>>& out, char who) -> eng::Task {
    for (int i = 0; i < 3; ++i) {
      out.push_back({who, eng::World::current().frameCount()});
      co_await eng::nextFrame();
    }
  };
  auto* a = hw.obj("A").behaviour<test::Probe>();
  uint64_t f = hw.world().frameCount();
  hw.world().startSequence(*a, "x", loop(seen, 'x'));
  hw.world().startSequence(*a, "y", loop(seen, 'y'));
  hw.step(3);
  EXPECT_EQ(seen, (std::vector<std::pair<char, uint64_t>>{
                      {'x', f}, {'y', f}, {'x', f + 1}, {'y', f + 1}, {'x', f + 2}, {'y', f + 2}}));
}

TEST_F(Fixture, ASpriteKnowsItsLocalAndWorldBounds) {
  load(R"([{"name": "P", "position": [1, 1, 0], "scale": [2, 2, 1], "children": [
    {"name": "S", "position": [0.5, 0, 0], "rotation": 90,
     "components": {"sprite": {"image": "images/star.svg", "size": [2, 1], "pivot": [0, 0.5]}}}]}])");
  auto s = hw.obj("S");
  EXPECT_EQ(s.sprite().boundsMin(), (eng::Vec2{0, -0.5f}));
  EXPECT_EQ(s.sprite().boundsMax(), (eng::Vec2{2, 0.5f}));
  // Turned a quarter to the left and doubled: the sprite stands 4 up and 2 across from (2, 1).
  eng::Bounds b = s.spriteWorldBounds();
  EXPECT_NEAR(b.min.x, 1, 1e-5);
  EXPECT_NEAR(b.max.x, 3, 1e-5);
  EXPECT_NEAR(b.min.y, 1, 1e-5);
  EXPECT_NEAR(b.max.y, 5, 1e-5);
}

TEST_F(Fixture, StoppingAnEmitterStopsItsChildrenAndLetsLiveParticlesFinish) {
  load(R"([{"name": "Fx", "components": {"particles": {"emissionRate": 30, "lifetime": 1, "lifetimeJitter": 0}},
            "children": [{"name": "Sub", "components": {"particles": {"emissionRate": 30, "lifetime": 1,
                                                                       "lifetimeJitter": 0}}}]}])");
  auto fx = hw.obj("Fx"), sub = hw.obj("Sub");
  fx.particles().play();
  EXPECT_TRUE(sub.particles().isPlaying());
  hw.runFor(0.5);
  size_t live = fx.particles().live().size();
  EXPECT_GT(live, 10u);
  fx.particles().stop();
  EXPECT_FALSE(fx.particles().isPlaying());
  EXPECT_FALSE(sub.particles().isPlaying());
  hw.step();
  EXPECT_GT(fx.particles().live().size(), 0u);
  EXPECT_LE(fx.particles().live().size(), live);  // none new
  hw.runFor(1.05);
  EXPECT_EQ(fx.particles().live().size(), 0u);
  EXPECT_EQ(sub.particles().live().size(), 0u);
}
