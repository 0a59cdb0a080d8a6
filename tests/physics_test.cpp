// 2D physics on Box2D: trigger entries from tools moved by the pointer, the pair rule, hidden and
// removed colliders, and simulated bodies.
#include <gtest/gtest.h>

#include "engine/physics/physics2d.h"
#include "engine/tween/tween.h"
#include "tests/support/headless_world.h"

using eng::Vec3;
using test::HeadlessWorld;

namespace {

// Logs every entry into its trigger; may destroy what entered, or its own object, when told.
class Zone : public eng::Behaviour {
 public:
  bool destroyEntering = false;
  bool destroySelf = false;
  void triggerEntered(eng::GameObject other) override {
    log("entered " + gameObject().name() + " by " + other.name());
    if (destroyEntering) destroy(other);
    if (destroySelf) destroy(gameObject());
  }
  ENG_REFLECT(Zone, ENG_FIELD(destroyEntering), ENG_FIELD(destroySelf))
};

std::vector<std::string> entries(const eng::Log& log) {
  std::vector<std::string> out;
  for (auto& l : log.lines())
    if (l.text.rfind("entered ", 0) == 0) out.push_back(l.text);
  return out;
}

using test::errorCount;

struct Physics : ::testing::Test {
  HeadlessWorld hw;
  Physics() { hw.registry().add<Zone>(); }
  void load(const std::string& objects) {
    hw.loadJson(R"({"objects": )" + objects + "}");
    hw.step();
  }
};

// A zone at the origin and a tool that the workshop's Drag moves with the finger.
const char* kZoneAndTool = R"([
  {"name": "Zone", "components": {"collider2D": {"box": [1, 1], "trigger": true}}, "behaviours": [{"type": "Zone"}]},
  {"name": "Tool", "position": [3, 0, 0],
   "components": {"sprite": {"image": "images/towel.svg"}, "collider2D": {"box": [0.5, 0.5], "body": "moving"}},
   "behaviours": [{"type": "Drag"}]}
])";

}  // namespace

TEST_F(Physics, AToolDraggedIntoATriggerIsReportedOnceUntilItLeavesAndComesBack) {
  load(kZoneAndTool);
  hw.press({3, 0, 0});
  hw.step();
  hw.moveTo({0.2f, 0.1f, 0});
  hw.step();  // the drag frame moves the tool; the entry comes with the next physics step
  EXPECT_TRUE(entries(hw.log()).empty());
  hw.step();
  ASSERT_EQ(entries(hw.log()), std::vector<std::string>{"entered Zone by Tool"});
  double enteredAt = hw.log().lines().back().time;
  EXPECT_DOUBLE_EQ(enteredAt, hw.time());

  hw.step(120);  // held still inside for two seconds: Box2D must not put it to sleep, nor report again
  EXPECT_EQ(entries(hw.log()).size(), 1u);

  hw.moveTo({3, 0, 0});
  hw.step(3);
  hw.moveTo({-0.1f, -0.2f, 0});
  hw.step(3);
  EXPECT_EQ(entries(hw.log()).size(), 2u);
  hw.release();
  hw.step(60);
  EXPECT_EQ(entries(hw.log()).size(), 2u);
  EXPECT_EQ(errorCount(hw.log()), 0);
}

TEST(PhysicsPairs, OnlyAPairWithAMovingOrSimulatedBodyReports) {
  struct Case {
    const char* body;
    size_t reports;
  };
  for (Case c : {Case{"static", 0}, Case{"moving", 1}, Case{"simulated", 1}}) {
    HeadlessWorld w;
    w.registry().add<Zone>();
    w.loadJson(std::string(R"({"objects": [
      {"name": "Zone", "components": {"collider2D": {"box": [1, 1], "trigger": true}}, "behaviours": [{"type": "Zone"}]},
      {"name": "Thing", "position": [4, 0, 0], "components": {"collider2D": {"circle": 0.3, "body": ")") +
               c.body + R"("}}}]})");
    w.step();
    // Moved by game code into the zone, as a tween or a hook would move it.
    w.obj("Thing").setPosition({0.1f, 0, 0});
    w.step(2);
    EXPECT_EQ(entries(w.log()).size(), c.reports) << c.body;
  }
}

TEST_F(Physics, AHiddenTriggerIsOutOfPlayAndReportsWhatItFindsWhenShownAgain) {
  load(kZoneAndTool);
  hw.obj("Zone").setLocalScale({0, 0, 0});
  hw.obj("Tool").setPosition({0, 0, 0});
  hw.step(3);
  EXPECT_TRUE(entries(hw.log()).empty());
  hw.obj("Zone").setLocalScale({1, 1, 1});
  hw.step();
  EXPECT_EQ(entries(hw.log()).size(), 1u);
  // Scaled, the trigger grows with its object: a tool beside the small zone is inside the big one.
  hw.obj("Tool").setPosition({1.2f, 0, 0});
  hw.step(2);
  hw.obj("Zone").setLocalScale({3, 3, 1});
  hw.step();
  EXPECT_EQ(entries(hw.log()).size(), 2u);
  // Growing on round a tool already inside is no new entry.
  hw.obj("Zone").setLocalScale({4, 4, 1});
  hw.step(2);
  EXPECT_EQ(entries(hw.log()).size(), 2u);
}

TEST_F(Physics, AHookMayDestroyItsTriggerWhileMoreEntriesAreDueInTheSameStep) {
  // Two tools arrive together; the zone goes at its first entry, so the second is not reported.
  load(R"([
    {"name": "A", "components": {"collider2D": {"box": [1, 1], "trigger": true}},
     "behaviours": [{"type": "Zone", "fields": {"destroySelf": true}}]},
    {"name": "T1", "position": [5, 0, 0], "components": {"collider2D": {"box": [0.4, 0.4], "body": "moving"}}},
    {"name": "T2", "position": [5, 2, 0], "components": {"collider2D": {"box": [0.4, 0.4], "body": "moving"}}}
  ])");
  hw.obj("T1").setPosition({0, 0, 0});
  hw.obj("T2").setPosition({0.1f, 0, 0});
  hw.step();
  EXPECT_EQ(entries(hw.log()).size(), 1u);
  EXPECT_FALSE(hw.obj("A").alive());
  hw.step();
  EXPECT_EQ(hw.world().physics2d().bodyCount(), 2u);
  EXPECT_EQ(errorCount(hw.log()), 0);
}

TEST_F(Physics, AHookMayDestroyWhatEnteredAndItsBodyGoesWithIt) {
  load(R"([
    {"name": "B", "components": {"collider2D": {"box": [1, 1], "trigger": true}},
     "behaviours": [{"type": "Zone", "fields": {"destroyEntering": true}}]},
    {"name": "T", "position": [5, 0, 0], "components": {"collider2D": {"box": [0.4, 0.4], "body": "moving"}}}
  ])");
  hw.obj("T").setPosition({0, 0, 0});
  hw.step();
  EXPECT_EQ(entries(hw.log()), std::vector<std::string>{"entered B by T"});
  EXPECT_FALSE(hw.obj("T").alive());
  hw.step(3);
  EXPECT_EQ(hw.world().physics2d().bodyCount(), 1u);
  EXPECT_EQ(entries(hw.log()).size(), 1u);
  EXPECT_EQ(errorCount(hw.log()), 0);
}

TEST_F(Physics, RemovingAColliderRemovesItsBodyAndASceneLoadStartsAFreshWorld) {
  load(kZoneAndTool);
  EXPECT_EQ(hw.world().physics2d().bodyCount(), 2u);
  hw.obj("Tool").data().collider2D.reset();
  hw.step();
  EXPECT_EQ(hw.world().physics2d().bodyCount(), 1u);
  hw.loadJson(R"({"objects": [{"name": "Only", "components": {"collider2D": {"circle": 1, "body": "moving"}}}]})");
  hw.step();
  EXPECT_EQ(hw.world().physics2d().bodyCount(), 1u);
}

TEST_F(Physics, AStaticZoneMovedWhileNothingMovesIsWhereItStandsOnceSomethingDoes) {
  // Static colliders are left alone while no body can meet them; the first moving one must still
  // find the zone where code has put it meanwhile.
  load(R"([
    {"name": "Zone", "components": {"collider2D": {"box": [1, 1], "trigger": true}}, "behaviours": [{"type": "Zone"}]},
    {"name": "Tool", "position": [5, 0, 0]}
  ])");
  hw.obj("Zone").setPosition({5, 0, 0});
  hw.step(3);
  auto& tool = hw.obj("Tool").data().collider2D;
  tool = std::make_unique<eng::Collider2D>();
  tool->body = eng::Collider2D::Body::Moving;
  hw.step();
  EXPECT_EQ(entries(hw.log()), std::vector<std::string>{"entered Zone by Tool"});
}

TEST_F(Physics, ASimulatedBodyFallsOntoStaticGroundAndStaysThere) {
  load(R"([
    {"name": "Ground", "position": [0, -2, 0], "components": {"collider2D": {"box": [10, 1]}}},
    {"name": "Crate", "position": [0, 1, 0], "components": {"collider2D": {"box": [0.5, 0.5], "body": "simulated"}}}
  ])");
  hw.step(30);
  float falling = hw.obj("Crate").position().y;
  EXPECT_LT(falling, 1.0f);
  EXPECT_GT(falling, -1.25f);
  hw.step(180);
  // Resting on the ground's top face (-1.5) with its half height above it.
  EXPECT_NEAR(hw.obj("Crate").position().y, -1.25f, 0.02f);
  // Game code may still place it: the body follows, then falls again from there.
  hw.obj("Crate").setPosition({2, 0, 0});
  hw.step();
  EXPECT_NEAR(hw.obj("Crate").position().x, 2.0f, 1e-3f);
  EXPECT_LT(hw.obj("Crate").position().y, 0.0f);
}

// Box2D's sweeps for fast bodies run only while a simulated body is in play: one falling fast
// still lands on thin ground instead of passing through it between two steps.
TEST_F(Physics, AFastSimulatedBodyLandsOnThinGround) {
  load(R"([
    {"name": "Ground", "position": [0, -2, 0], "components": {"collider2D": {"box": [10, 0.05]}}},
    {"name": "Crate", "position": [0, 6, 0], "components": {"collider2D": {"box": [0.2, 0.2], "body": "simulated"}}}
  ])");
  hw.world().physics2d().setGravity({0, -4000});
  hw.step(20);
  EXPECT_NEAR(hw.obj("Crate").position().y, -1.875f, 0.05f) << "on the ground's top face";
}

// A thin tool with a finger-sized press area: a press beside its body grabs it, but only the body
// itself meets a trigger (the area round it never does).
TEST_F(Physics, APressAreaCatchesTheFingerButOnlyTheColliderEntersATrigger) {
  load(R"([
    {"name": "Zone", "position": [0, 2, 0], "components": {"collider2D": {"box": [1, 1], "trigger": true}},
     "behaviours": [{"type": "Zone"}]},
    {"name": "Tool", "position": [3, 0, 0],
     "components": {"sprite": {"image": "images/towel.svg", "size": [1, 0.2]},
                    "collider2D": {"box": [1, 0.2], "press": [1, 0.9], "body": "moving"}},
     "behaviours": [{"type": "Drag"}]}
  ])");
  struct Case {
    Vec3 at;
    bool picks;
  };
  const Case cases[] = {{{3, 0.4f, 0}, true},  {{3.45f, -0.4f, 0}, true}, {{3, 0.5f, 0}, false},
                        {{3.6f, 0, 0}, false}, {{3, 0, 0}, true}};
  for (const Case& c : cases) {
    eng::GameObject picked = hw.world().presses().pick(hw.world().camera().worldToScreen(c.at));
    EXPECT_EQ(picked.alive() && picked.name() == "Tool", c.picks) << "a press at " << c.at;
  }

  // Grabbed by the edge of its press area and brought up until that area, not the body, overlaps
  // the zone: nothing enters; a little further, the body does.
  hw.press({3, 0.4f, 0});
  hw.step();
  hw.moveTo({0, 1.75f, 0});  // the body's top at 1.45, the area's top at 1.8
  hw.step(3);
  EXPECT_NEAR(hw.obj("Tool").position().y, 1.35f, 1e-4);
  EXPECT_TRUE(entries(hw.log()).empty());
  hw.moveTo({0, 1.5f + 0.4f, 0});
  hw.step(3);
  EXPECT_EQ(entries(hw.log()), std::vector<std::string>{"entered Zone by Tool"});
  EXPECT_EQ(errorCount(hw.log()), 0);
}

// Static colliders standing still are not read again while something moves: each way a zone can
// come to where the tool stands, after several steady steps, must still bring its entry.
TEST(PhysicsStill, AStaticZoneThatStoodStillIsFoundWhereverItComesToWhileSomethingMoves) {
  using Change = void (*)(HeadlessWorld&);
  struct Case {
    const char* what;
    Change before;  // ahead of the steady steps
    Change change;
  };
  auto zone = [](HeadlessWorld& w) { return w.world().graph().findAny("Zone"); };
  static const Case cases[] = {
      {"its parent moves", nullptr, [](HeadlessWorld& w) { w.world().graph().findAny("Holder").setPosition({3, 0, 0}); }},
      {"it moves", nullptr, [](HeadlessWorld& w) { w.world().graph().findAny("Zone").setPosition({3, 0, 0}); }},
      {"it grows", nullptr, [](HeadlessWorld& w) { w.world().graph().findAny("Zone").setLocalScale({7, 7, 1}); }},
      {"its parent grows", nullptr, [](HeadlessWorld& w) { w.world().graph().findAny("Holder").setLocalScale({7, 7, 1}); }},
      {"its collider grows", nullptr, [](HeadlessWorld& w) { eng::editCollider2D(w.world().graph().findAny("Zone")).size = {7, 7}; }},
      {"it is shown again", [](HeadlessWorld& w) { w.world().graph().findAny("Zone").setActive(false); },
       [](HeadlessWorld& w) { w.world().graph().findAny("Zone").setActive(true); }},
      {"its parent is shown again", [](HeadlessWorld& w) { w.world().graph().findAny("Holder").setActive(false); },
       [](HeadlessWorld& w) { w.world().graph().findAny("Holder").setActive(true); }},
      {"a tween grows it", nullptr,
       [](HeadlessWorld& w) {
         w.world().tweens().start(w.world().graph().findAny("Zone"), eng::tween::Kind::ScaleTo,
                                  eng::tween::Args().x(7).y(7).time(0.01f));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessWorld w;
    w.registry().add<Zone>();
    w.loadJson(R"({"objects": [
      {"name": "Holder", "children": [
        {"name": "Zone", "components": {"collider2D": {"box": [1, 1], "trigger": true}}, "behaviours": [{"type": "Zone"}]}]},
      {"name": "Tool", "position": [3, 0, 0], "components": {"collider2D": {"box": [0.5, 0.5], "body": "moving"}}}]})");
    w.step();
    ASSERT_TRUE(zone(w).alive());
    if (c.before) {
      c.before(w);
      zone(w).setPosition({3, 0, 0});  // hidden on the tool: shown again, it finds it there
    }
    w.step(5);
    EXPECT_TRUE(entries(w.log()).empty());
    c.change(w);
    w.step(2);
    EXPECT_EQ(entries(w.log()), std::vector<std::string>{"entered Zone by Tool"});
    EXPECT_EQ(errorCount(w.log()), 0);
  }
}

// While nothing moves, static colliders are not read either: one made moving by game code after
// several such steps starts to move and meets the zone it stands on.
TEST_F(Physics, AStaticColliderMadeMovingWhileNothingMovesMeetsTheZoneItStandsOn) {
  load(R"([
    {"name": "Zone", "components": {"collider2D": {"box": [1, 1], "trigger": true}}, "behaviours": [{"type": "Zone"}]},
    {"name": "Tool", "components": {"collider2D": {"box": [0.5, 0.5]}}}
  ])");
  hw.step(5);
  EXPECT_TRUE(entries(hw.log()).empty());  // two static colliders never meet
  eng::editCollider2D(hw.obj("Tool")).body = eng::Collider2D::Body::Moving;
  hw.step(2);
  EXPECT_EQ(entries(hw.log()), std::vector<std::string>{"entered Zone by Tool"});
}

// Static colliders are fixtures of one ground body, and one that moves is made again where it
// now stands: a tool that stays inside a zone moved under it has not entered it again, one the
// zone moves onto has, and one it moves away from enters when the zone comes back.
TEST_F(Physics, AStaticZoneMovedUnderAToolThatStaysInsideDoesNotReportItAgain) {
  load(kZoneAndTool);
  hw.obj("Tool").setPosition({0, 0, 0});
  hw.step(2);
  ASSERT_EQ(entries(hw.log()).size(), 1u);
  for (float x : {0.1f, 0.2f, 0.3f}) {
    hw.obj("Zone").setPosition({x, 0, 0});
    hw.step();
  }
  EXPECT_EQ(entries(hw.log()).size(), 1u);
  hw.obj("Zone").setPosition({5, 0, 0});
  hw.step(2);
  hw.obj("Zone").setPosition({0, 0, 0});
  hw.step(2);
  EXPECT_EQ(entries(hw.log()).size(), 2u);
  EXPECT_EQ(hw.world().physics2d().bodyCount(), 2u);
  EXPECT_EQ(errorCount(hw.log()), 0);
}

// A collider that stays inside a zone for 30 steps while the zone, its parent or the collider
// itself turns or grows is one entry: a rebuilt fixture keeps the pairs that still touch, and a
// turning matrix's slightly different scale is no new shape.
TEST(PhysicsReshaped, ACollider30StepsInsideAZoneThatTurnsOrGrowsIsOneEntry) {
  using Change = void (*)(HeadlessWorld&, int);
  struct Case {
    const char* what;
    Change change;
  };
  auto find = [](HeadlessWorld& w, const char* name) { return w.world().graph().findAny(name); };
  static const Case cases[] = {
      {"the zone turns", [](HeadlessWorld& w, int i) { w.world().graph().findAny("Zone").setLocalEulerAngles({0, 0, 3.0f * i}); }},
      {"its parent turns",
       [](HeadlessWorld& w, int i) { w.world().graph().findAny("Holder").setLocalEulerAngles({0, 0, 3.0f * i}); }},
      {"the zone grows",
       [](HeadlessWorld& w, int i) { w.world().graph().findAny("Zone").setLocalScale({1 + 0.02f * i, 1 + 0.02f * i, 1}); }},
      {"its collider grows",
       [](HeadlessWorld& w, int i) { eng::editCollider2D(w.world().graph().findAny("Zone")).size = {2 + 0.04f * i, 2 + 0.04f * i}; }},
      {"the tool turns", [](HeadlessWorld& w, int i) { w.world().graph().findAny("Tool").setLocalEulerAngles({0, 0, 3.0f * i}); }},
      {"the tool grows",
       [](HeadlessWorld& w, int i) { w.world().graph().findAny("Tool").setLocalScale({1 + 0.02f * i, 1 + 0.02f * i, 1}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessWorld w;
    w.registry().add<Zone>();
    w.loadJson(R"({"objects": [
      {"name": "Holder", "children": [
        {"name": "Zone", "components": {"collider2D": {"box": [2, 2], "trigger": true}}, "behaviours": [{"type": "Zone"}]}]},
      {"name": "Tool", "components": {"collider2D": {"box": [0.5, 0.5], "body": "moving"}}}]})");
    w.step();
    ASSERT_TRUE(find(w, "Zone").alive());
    ASSERT_EQ(entries(w.log()).size(), 1u);
    for (int i = 1; i <= 30; ++i) {
      c.change(w, i);
      w.step();
    }
    EXPECT_EQ(entries(w.log()).size(), 1u);
    // Still one pair: once the tool leaves and comes back, it enters again.
    find(w, "Tool").setPosition({8, 0, 0});
    w.step(2);
    find(w, "Tool").setPosition({0, 0, 0});
    w.step(2);
    EXPECT_EQ(entries(w.log()).size(), 2u);
    EXPECT_EQ(errorCount(w.log()), 0);
  }
}

// A crate that fell asleep on static ground is still met by a static zone brought over it, or
// shown again there: a remade or re-enabled ground fixture wakes what lies under it.
TEST(PhysicsAsleep, AZoneBroughtOverASleepingCrateReportsIt) {
  using Change = void (*)(HeadlessWorld&);
  struct Case {
    const char* what;
    Change before;  // while the crate falls
    Change change;  // once it sleeps
  };
  static const Case cases[] = {
      {"the zone moves onto it", nullptr,
       [](HeadlessWorld& w) { w.world().graph().findAny("Zone").setPosition({0, -1.25f, 0}); }},
      {"the zone is shown again over it",
       [](HeadlessWorld& w) {
         auto zone = w.world().graph().findAny("Zone");
         zone.setActive(false);
         zone.setPosition({0, -1.25f, 0});
       },
       [](HeadlessWorld& w) { w.world().graph().findAny("Zone").setActive(true); }},
      {"the zone grows over it", nullptr,
       [](HeadlessWorld& w) { w.world().graph().findAny("Zone").setLocalScale({8, 8, 1}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessWorld w;
    w.registry().add<Zone>();
    w.loadJson(R"({"objects": [
      {"name": "Ground", "position": [0, -2, 0], "components": {"collider2D": {"box": [10, 1]}}},
      {"name": "Zone", "position": [3, -1.25, 0], "components": {"collider2D": {"box": [1, 1], "trigger": true}},
       "behaviours": [{"type": "Zone"}]},
      {"name": "Crate", "position": [0, 0, 0], "components": {"collider2D": {"box": [0.5, 0.5], "body": "simulated"}}}]})");
    w.step();
    if (c.before) c.before(w);
    w.step(240);  // landed, and asleep for well over Box2D's half second
    ASSERT_NEAR(w.obj("Crate").position().y, -1.25f, 0.02f);
    EXPECT_TRUE(entries(w.log()).empty());
    c.change(w);
    w.step(2);
    EXPECT_EQ(entries(w.log()), std::vector<std::string>{"entered Zone by Crate"});
    EXPECT_EQ(errorCount(w.log()), 0);
  }
}
