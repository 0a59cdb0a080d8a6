// The 3D world over Bullet: rays with every hit, bodies pushed at a point, particle paths that
// strike colliders, and the turned camera that looks down at a floor.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/physics/physics3d.h"
#include "tests/support/probe.h"
#include "tests/support/headless_world.h"

namespace {

using eng::GameObject;
using eng::Vec2;
using eng::Vec3;
using test::HeadlessWorld;

std::string scene(const std::string& objects, const std::string& camera = "") {
  return R"({"objects": [)" + objects + "]" + (camera.empty() ? "" : R"(, "camera": )" + camera) + "}";
}

using test::errors;

// Writes every particleHit it gets as "frame:name".
class HitLog : public eng::Behaviour {
 public:
  std::vector<std::string> seen;
  void particleHit(GameObject other) override {
    seen.push_back(std::to_string(world().clocks().frame()) + ":" + other.name());
  }
  ENG_REFLECT(HitLog)
};

class Physics3DTest : public ::testing::Test {
 protected:
  Physics3DTest() { hw.registry().add<HitLog>(); }
  HeadlessWorld hw;
  eng::Physics3D& physics() { return hw.world().physics3d(); }
};

// A floor, and three crates at different distances down the same line of sight; the nearest
// was made last, so that Bullet's own order (not by distance) would show.
constexpr const char* kCrates = R"(
  {"name": "ground", "components": {"collider3D": {"shape": "plane"}}},
  {"name": "Far", "position": [0, 1, 6], "components": {"collider3D": {"size": [1, 1, 1]}}},
  {"name": "Middle", "position": [0, 1, 3], "components": {"collider3D": {"size": [1, 1, 1]}}},
  {"name": "Near", "position": [0, 1, 0], "components": {"collider3D": {"size": [1, 1, 1]}}},
  {"name": "Aside", "position": [3, 1, 3], "components": {"collider3D": {"size": [1, 1, 1]}}})";

TEST_F(Physics3DTest, ARayReturnsEveryHitAtAnyDistanceNearestFirstWithPointAndDistance) {
  hw.loadJson(scene(kCrates));
  // Level with the crates' middle, from z = -10 along +z: the floor runs parallel, under it.
  auto hits = physics().raycastAll({{0, 1, -10}, {0, 0, 1}});
  std::vector<std::string> names;
  for (auto& h : hits) names.push_back(h.object.name());
  EXPECT_EQ(names, (std::vector<std::string>{"Near", "Middle", "Far"}));
  ASSERT_EQ(hits.size(), 3u);
  const float faces[] = {-0.5f, 2.5f, 5.5f};
  for (size_t i = 0; i < hits.size(); ++i) {
    EXPECT_NEAR(hits[i].point.z, faces[i], 1e-3) << names[i];
    EXPECT_NEAR(hits[i].distance, faces[i] + 10, 1e-3) << names[i];
    EXPECT_NEAR(hits[i].normal.z, -1, 1e-3) << names[i];
  }
  // Downwards through two crates onto the floor, far below the camera's usual depth.
  auto down = physics().raycastAll({{0, 500, 3}, {0, -1, 0}});
  ASSERT_EQ(down.size(), 2u);
  EXPECT_EQ(down[0].object.name(), "Middle");
  EXPECT_EQ(down[1].object.name(), "ground");
  EXPECT_NEAR(down[1].point.y, 0, 1e-3);
  EXPECT_NEAR(down[1].distance, 500, 1e-2);
}

TEST_F(Physics3DTest, CollidersFollowTheirObjectsAndHiddenOrInactiveOnesAreNotThere) {
  hw.loadJson(scene(kCrates));
  hw.step();
  auto namesAlong = [&] {
    std::vector<std::string> out;
    for (auto& h : physics().raycastAll({{0, 1, -10}, {0, 0, 1}})) out.push_back(h.object.name());
    return out;
  };
  hw.obj("Aside").setPosition({0, 1, 4.5f});  // moved by code, no step between
  hw.obj("Middle").setLocalScale({0, 0, 0});  // how the screens hide things
  hw.obj("Near").setActive(false);
  EXPECT_EQ(namesAlong(), (std::vector<std::string>{"Aside", "Far"}));
  hw.obj("Middle").setLocalScale({2, 2, 2});  // a bigger box: its face comes nearer
  auto hits = physics().raycastAll({{0, 1, -10}, {0, 0, 1}});
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits[0].object.name(), "Middle");
  EXPECT_NEAR(hits[0].point.z, 2, 1e-3);
  hw.world().graph().destroy(hw.obj("Middle"));
  hw.step();
  EXPECT_EQ(namesAlong(), (std::vector<std::string>{"Aside", "Far"}));
}

// A 1 kg box in free fall, pushed for one step with 6 N at a point of its top face.
struct Push {
  const char* name;
  Vec3 at;          // offset from the centre, world axes
  float spinAboutZ; // expected sign of the turn about z (0: none)
  float spinAboutX;
};

void PrintTo(const Push& p, std::ostream* os) { *os << p.name; }

class ForceAtAPoint : public Physics3DTest, public ::testing::WithParamInterface<Push> {};

TEST_P(ForceAtAPoint, ActsForOneStepAndTurnsTheBodyWhenOffCentre) {
  const Push& c = GetParam();
  hw.loadJson(scene(R"({"name": "Lid", "position": [0, 10, 0],
      "components": {"collider3D": {"size": [1, 0.2, 1]}, "rigidBody": {"mass": 1, "linearDamping": 0, "angularDamping": 0}}})"));
  hw.step(2);
  GameObject lid = hw.obj("Lid");
  Vec3 before = physics().velocity(lid);
  physics().addForceAtPosition(lid, {0, -6, 0}, lid.position() + c.at);
  hw.step();
  float dt = static_cast<float>(HeadlessWorld::kStep);
  Vec3 after = physics().velocity(lid);
  EXPECT_NEAR(after.y - before.y, (-6 - 9.81f) * dt, 1e-4);  // F/m and gravity, for one step
  Vec3 w = physics().angularVelocity(lid);
  auto sign = [](float v) { return std::abs(v) < 1e-4f ? 0.0f : (v > 0 ? 1.0f : -1.0f); };
  EXPECT_EQ(sign(w.z), c.spinAboutZ) << w;
  EXPECT_EQ(sign(w.x), c.spinAboutX) << w;
  hw.step();
  EXPECT_NEAR(physics().velocity(lid).y - after.y, -9.81f * dt, 1e-4);  // the force is gone
  // The object follows the body: falling, and tipped when pushed off centre.
  EXPECT_LT(lid.position().y, 10);
  EXPECT_EQ(lid.eulerAngles() != Vec3{}, c.spinAboutZ != 0 || c.spinAboutX != 0) << lid.eulerAngles();
}

INSTANTIATE_TEST_SUITE_P(Cases, ForceAtAPoint,
                         ::testing::Values(Push{"AtTheCentre", {0, 0.1f, 0}, 0, 0},
                                           Push{"OnTheRightEdge", {0.5f, 0.1f, 0}, -1, 0},
                                           Push{"OnTheLeftEdge", {-0.5f, 0.1f, 0}, 1, 0},
                                           Push{"OnTheFarEdge", {0, 0.1f, 0.5f}, 0, 1}));

TEST_F(Physics3DTest, ASleepingBodyWakesForAForceAndAnObjectWithoutABodyIsAnError) {
  hw.loadJson(scene(R"({"name": "ground", "components": {"collider3D": {"shape": "plane"}}},
      {"name": "Box", "position": [0, 0.5, 0], "components": {"collider3D": {"size": [1, 1, 1]}, "rigidBody": {}}})"));
  hw.runFor(5);  // settles and falls asleep
  GameObject box = hw.obj("Box");
  Vec3 rest = box.position();
  EXPECT_NEAR(rest.y, 0.5f, 0.05f);
  physics().addForceAtPosition(box, {0, 600, 0}, box.position());
  hw.step();
  EXPECT_GT(physics().velocity(box).y, 1);
  hw.step(3);
  EXPECT_GT(box.position().y, rest.y + 0.01f);
  hw.world().behaviours().guarded("test", [&] { physics().addForceAtPosition(hw.obj("ground"), {0, 1, 0}, {}); });
  auto errs = errors(hw.log());
  ASSERT_EQ(errs.size(), 1u);
  EXPECT_NE(errs[0].find("\"ground\" has no rigid body"), std::string::npos) << errs[0];
}

// A shower straight down over a crate standing on the floor.
std::string shower(bool dies) {
  return scene(std::string(R"(
    {"name": "ground", "components": {"collider3D": {"shape": "plane"}}},
    {"name": "Crate", "position": [0, 0.5, 0], "components": {"collider3D": {"size": [1, 1, 1]}}},
    {"name": "Shower", "position": [0, 3, 0], "behaviours": [{"type": "HitLog"}],
     "components": {"particles": {"playOnLoad": true, "emissionRate": 600, "lifetime": 3, "lifetimeJitter": 0,
       "speed": 4, "speedJitter": 0, "coneAxis": [0, -1, 0], "spread": 25, "gravity": [0, -9.81, 0],
       "collides": true, "dieOnCollision": )") + (dies ? "true" : "false") + R"(, "bounce": 0.5}}})");
}

TEST_F(Physics3DTest, ParticlesThatStrikeDieOrBounceAndTheEmitterHearsOncePerStruckObjectPerStep) {
  for (bool dies : {true, false}) {
    SCOPED_TRACE(dies ? "die" : "bounce");
    HeadlessWorld& w = hw;
    w.loadJson(shower(dies));
    w.runFor(1.5);
    const auto& e = w.obj("Shower").particles();
    for (const auto& p : e.live()) {
      // Nothing passes through: above the floor, and not inside the crate.
      EXPECT_GT(p.position.y, -1e-3f);
      bool inCrate = std::abs(p.position.x) < 0.49f && std::abs(p.position.z) < 0.49f && p.position.y < 0.99f;
      EXPECT_FALSE(inCrate) << p.position;
    }
    size_t struck = 0, onCrate = 0;
    std::vector<std::string> perStep;
    for (int f = 0; f < 30; ++f) {
      w.step();
      std::vector<eng::ParticleCollisionEvent> crate;
      onCrate += e.collisionEvents(w.obj("Crate"), crate);
      for (auto& ev : crate) {  // on the crate's surface
        Vec3 q = ev.intersection;
        EXPECT_NEAR(std::max({std::abs(q.x), std::abs(q.y - 0.5f), std::abs(q.z)}), 0.5f, 2e-3) << q;
      }
      struck += e.collisionEvents().size();
    }
    EXPECT_GT(onCrate, 0u);
    EXPECT_GT(struck, onCrate);  // the floor gets its share
    // One report per struck object per step, however many droplets struck it.
    auto& seen = w.obj("Shower").behaviour<HitLog>()->seen;
    std::set<std::string> unique(seen.begin(), seen.end());
    EXPECT_EQ(unique.size(), seen.size());
    std::string now = std::to_string(w.world().clocks().frame());
    EXPECT_TRUE(unique.count(now + ":Crate") && unique.count(now + ":ground"));
    if (!dies) {
      // Bouncing keeps particles alive: some are on their way up again.
      bool rising = false;
      for (const auto& p : e.live()) rising |= p.velocity.y > 0;
      EXPECT_TRUE(rising);
    }
  }
}

TEST_F(Physics3DTest, WithCollisionsOffParticlesFallThroughAndNothingIsReported) {
  hw.loadJson(shower(true));
  physics().setParticleCollisions(false);
  hw.runFor(1.5);
  const auto& e = hw.obj("Shower").particles();
  bool below = false;
  for (const auto& p : e.live()) below |= p.position.y < -0.1f;
  EXPECT_TRUE(below);
  EXPECT_TRUE(e.collisionEvents().empty());
  EXPECT_TRUE(hw.obj("Shower").behaviour<HitLog>()->seen.empty());
}

// A camera turned 50 degrees down at a floor: pixels and world points meet both ways.
TEST_F(Physics3DTest, ATurnedCameraCastsThroughThePixelAndProjectsBack) {
  hw.loadJson(scene(R"({"name": "ground", "components": {"collider3D": {"shape": "plane"}}})",
                    R"({"position": [0, 8, -6], "rotation": [50, 0, 0]})"));
  eng::Camera& cam = hw.world().camera();
  cam.setScreen(1280, 720);
  for (Vec3 ground : {Vec3{0, 0, 0}, Vec3{2.5f, 0, 1.5f}, Vec3{-3, 0, -1}}) {
    Vec2 px = cam.worldToScreen(ground);
    auto hits = physics().raycastAll(cam.ray(px));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].point.x, ground.x, 1e-3);
    EXPECT_NEAR(hits[0].point.z, ground.z, 1e-3);
    // The depth-0 point under the pixel projects to the same pixel.
    Vec2 back = cam.worldToScreen(cam.screenToWorld(px));
    EXPECT_NEAR(back.x, px.x, 1e-2);
    EXPECT_NEAR(back.y, px.y, 1e-2);
    EXPECT_NEAR(cam.screenToWorld(px).z, 0, 1e-4);
  }
  // Farther up the screen is farther away on the floor.
  EXPECT_LT(cam.worldToScreen({0, 0, 3}).y, cam.worldToScreen({0, 0, 0}).y);
  // The next scene, without a camera of its own, gets the plain 2D camera back.
  hw.loadJson(scene(R"({"name": "A"})"));
  EXPECT_FALSE(cam.turned());
  EXPECT_EQ(cam.position, (Vec3{0, 0, -10}));
}

// Presses under a turned camera go to the 3D collider the pointer's slanted ray meets first.
TEST_F(Physics3DTest, UnderATurnedCameraAPressGoesToTheNearest3DColliderOnTheRay) {
  hw.registry().add<test::Probe>();
  hw.loadJson(scene(R"({"name": "ground", "components": {"collider3D": {"shape": "plane"}},
      "behaviours": [{"type": "Probe", "fields": {"label": "ground"}}]},
    {"name": "Crate", "position": [2, 0.5, 1], "components": {"collider3D": {"size": [1, 1, 1]}},
      "behaviours": [{"type": "Probe", "fields": {"label": "crate"}}]})",
                    R"({"position": [0, 8, -6], "rotation": [50, 0, 0]})"));
  eng::Camera& cam = hw.world().camera();
  auto pickAt = [&](Vec3 p) {
    GameObject o = hw.world().presses().pick(cam.worldToScreen(p));
    return o.alive() ? o.name() : std::string("none");
  };
  hw.step();
  EXPECT_EQ(pickAt({2, 1, 1}), "Crate");      // its top
  EXPECT_EQ(pickAt({2, 0, 1.8f}), "Crate");   // the floor just behind it is hidden by it
  EXPECT_EQ(pickAt({-3, 0, 2}), "ground");    // a plane reaches everywhere
  EXPECT_EQ(pickAt({0.8f, 0, 1}), "ground");
  hw.press({2, 1, 1});
  hw.step();
  EXPECT_TRUE(hw.log().contains("pressBegan crate"));
}

}  // namespace
