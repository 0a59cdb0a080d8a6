// Scenery motion, the fire and the sprinkler, and their sounds, run on the real 3D world at a
// fixed step; the garden scene played by its shipped script.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/input/script.h"
#include "engine/physics/physics3d.h"
#include "engine/tween/tween.h"
#include "game/effects/Fire.h"
#include "game/effects/ParticleHelper.h"
#include "game/effects/Sprinkler.h"
#include "tests/support/headless_world.h"

namespace {

using eng::GameObject;
using eng::Vec3;
using test::HeadlessWorld;

constexpr float kDt = static_cast<float>(HeadlessWorld::kStep);

std::string scene(const std::string& objects, const std::string& camera = "") {
  return R"({"objects": [)" + objects + "]" + (camera.empty() ? "" : R"(, "camera": )" + camera) + "}";
}

// Looking straight down from high up: a pointer's ray falls vertically onto the x-z plane.
constexpr const char* kTopDown = R"({"position": [0, 20, 0], "rotation": [90, 0, 0]})";
// Looking down at 50 degrees, as the garden does.
constexpr const char* kTilted = R"({"position": [0, 15.32, -12.06], "rotation": [50, 0, 0]})";

std::vector<std::string> problems(const eng::Log& log) {
  std::vector<std::string> out;
  for (auto& l : log.lines())
    if (l.level != eng::LogLevel::Info) out.push_back(l.text);
  return out;
}

float gap(Vec3 a, Vec3 b) { return std::max({std::abs(a.x - b.x), std::abs(a.y - b.y), std::abs(a.z - b.z)}); }

// --- ParticleHelper ---------------------------------------------------------------------------

// One quantity of a record: where it lives and which limits and rates govern it.
struct Quantity {
  const char* name;
  std::function<float&(GameObject part, GameObject light)> value;
  float ParticleHelper::*min;
  float ParticleHelper::*max;
  float ParticleHelper::*increaseRate;
  float ParticleHelper::*decreaseRate;
  float ParticleHelper::*variation;
  void (ParticleHelper::*increase)();
  void (ParticleHelper::*decrease)();
};

void PrintTo(const Quantity& q, std::ostream* os) { *os << q.name; }

const Quantity kQuantities[] = {
    {"alpha", [](GameObject p, GameObject) -> float& { return p.particles().startColor.a; }, &ParticleHelper::minAlpha,
     &ParticleHelper::maxAlpha, &ParticleHelper::alphaIncreaseRate, &ParticleHelper::alphaDecreaseRate,
     &ParticleHelper::alphaVariation, &ParticleHelper::IncreaseAlpha, &ParticleHelper::DecreaseAlpha},
    {"emission", [](GameObject p, GameObject) -> float& { return p.particles().emissionRate; }, &ParticleHelper::minEmission,
     &ParticleHelper::maxEmission, &ParticleHelper::emissionIncreaseRate, &ParticleHelper::emissionDecreaseRate,
     &ParticleHelper::emissionVariation, &ParticleHelper::IncreaseEmission, &ParticleHelper::DecreaseEmission},
    {"intensity", [](GameObject, GameObject l) -> float& { return l.light().intensity; }, &ParticleHelper::minIntensity,
     &ParticleHelper::maxIntensity, &ParticleHelper::intensityIncreaseRate, &ParticleHelper::intensityDecreaseRate,
     &ParticleHelper::intensityVariation, &ParticleHelper::IncreaseIntensity, &ParticleHelper::DecreaseIntensity},
    {"range", [](GameObject, GameObject l) -> float& { return l.light().range; }, &ParticleHelper::minRange,
     &ParticleHelper::maxRange, &ParticleHelper::rangeIncreaseRate, &ParticleHelper::rangeDecreaseRate,
     &ParticleHelper::rangeVariation, &ParticleHelper::IncreaseRange, &ParticleHelper::DecreaseRange},
};

class ParticleHelperLimits : public ::testing::TestWithParam<Quantity> {
 protected:
  void SetUp() override {
    hw.loadJson(scene(R"({"name": "P", "components": {"particles": {}}}, {"name": "L", "components": {"light": {}}})"));
    hw.step(2);  // the frame step is 1/60 s from here
    rec.part = eng::EmitterRef(hw.obj("P"));
    rec.light = hw.obj("L");
    const Quantity& q = GetParam();
    rec.*q.min = 0.2f;
    rec.*q.max = 0.8f;
    rec.*q.increaseRate = 3;
    rec.*q.decreaseRate = 6;
  }
  float& value() { return GetParam().value(rec.part.gameObject(), rec.light); }
  void increase() { (rec.*GetParam().increase)(); }
  void decrease() { (rec.*GetParam().decrease)(); }
  HeadlessWorld hw;
  ParticleHelper rec;
};

TEST_P(ParticleHelperLimits, StrictLimitsAndOneStepOfOvershoot) {
  const Quantity& q = GetParam();
  // Exactly at a limit, the step towards it does nothing.
  value() = 0.8f;
  increase();
  EXPECT_EQ(value(), 0.8f);
  value() = 0.2f;
  decrease();
  EXPECT_EQ(value(), 0.2f);
  // From just inside, one step passes the limit, unclamped; the next does nothing.
  value() = 0.79f;
  increase();
  EXPECT_NEAR(value(), 0.79f + 3 * kDt, 1e-6);
  increase();
  EXPECT_NEAR(value(), 0.79f + 3 * kDt, 1e-6);
  value() = 0.21f;
  decrease();
  EXPECT_NEAR(value(), 0.21f - 6 * kDt, 1e-6);
  decrease();
  EXPECT_NEAR(value(), 0.21f - 6 * kDt, 1e-6);
  // Growth adds a random extra of at most the variation; shrinking never does.
  rec.*q.variation = 0.05f;
  float lowest = 1, highest = 0;
  for (int i = 0; i < 200; ++i) {
    value() = 0.5f;
    increase();
    lowest = std::min(lowest, value() - (0.5f + 3 * kDt));
    highest = std::max(highest, value() - (0.5f + 3 * kDt));
    value() = 0.5f;
    decrease();
    EXPECT_NEAR(value(), 0.5f - 6 * kDt, 1e-6);
  }
  EXPECT_GE(lowest, -1e-6f);
  EXPECT_LE(highest, 0.05f + 1e-6f);
  EXPECT_GT(highest - lowest, 0.03f);  // the extra is drawn, not fixed
}

INSTANTIATE_TEST_SUITE_P(EachQuantity, ParticleHelperLimits, ::testing::ValuesIn(kQuantities),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Fire -------------------------------------------------------------------------------------

TEST(Fire, GrowsEveryFrameAndARecordWithAllFlagsOffIsNeverTouched) {
  HeadlessWorld hw;
  // The second record names nothing at all: touching it would be an error.
  hw.loadJson(scene(R"(
    {"name": "Flames", "components": {"particles": {"emissionRate": 10, "startColor": [1, 1, 1, 0.5]}}},
    {"name": "Glow", "components": {"light": {"intensity": 0.5, "range": 1}}},
    {"name": "Barrel", "behaviours": [{"type": "Fire", "fields": {"particles": [
      {"part": "Flames", "light": "Glow", "varyAlpha": true, "varyIntensity": true, "maxAlpha": 1, "alphaIncreaseRate": 0.6,
       "maxIntensity": 1, "intensityIncreaseRate": 1.2, "maxEmission": 100, "emissionIncreaseRate": 50, "maxRange": 9, "rangeIncreaseRate": 5},
      {"maxAlpha": 1, "alphaIncreaseRate": 1, "alphaDecreaseRate": 1}]}}]},
    {"name": "Empty", "behaviours": [{"type": "Fire"}]})"));
  hw.step(11);  // 10 frames with a step of 1/60 s (the first has none)
  EXPECT_NEAR(hw.obj("Flames").particles().startColor.a, 0.5f + 10 * 0.6f * kDt, 1e-5);
  EXPECT_NEAR(hw.obj("Glow").light().intensity, 0.5f + 10 * 1.2f * kDt, 1e-5);
  EXPECT_EQ(hw.obj("Flames").particles().emissionRate, 10);  // not varied
  EXPECT_EQ(hw.obj("Glow").light().range, 1);
  hw.obj("Barrel").behaviour<Fire>()->turnDown();
  hw.obj("Empty").behaviour<Fire>()->turnDown();
  EXPECT_TRUE(problems(hw.log()).empty()) << problems(hw.log())[0];
}

// --- Sprinkler ----------------------------------------------------------------------------------

// A lawn box named "ground" (top at y = 0), one named "Ground" beyond it that must not count, and
// a sprinkler 2 over the lawn.
constexpr const char* kLawn = R"(
  {"name": "ground", "position": [0, -0.05, 0], "components": {"collider3D": {"size": [10, 0.1, 10]}}},
  {"name": "Ground", "position": [20, -0.05, 0], "components": {"collider3D": {"size": [10, 0.1, 10]}}},
  {"name": "Sprinkler", "position": [0, 2, 0], "behaviours": [{"type": "Sprinkler"}],
   "components": {"particles": {"emissionRate": 120, "coneAxis": [0, -1, 0], "spread": 10, "speed": 1, "gravity": [0, 0, 0]}},
   "children": [{"name": "Mist", "components": {"particles": {"emissionRate": 30}}}]})";

TEST(Sprinkler, SpraysExactlyWhileHeldAndMovesToTheGroundPointBeforeSpraying) {
  HeadlessWorld hw;
  hw.loadJson(scene(kLawn, kTopDown));
  GameObject s = hw.obj("Sprinkler");
  auto& spray = s.particles();
  auto& mist = hw.obj("Mist").particles();
  hw.step(3);
  EXPECT_FALSE(spray.isPlaying());
  EXPECT_EQ(s.position(), (Vec3{0, 2, 0}));

  hw.press({1, 0, 1});
  hw.step();
  EXPECT_TRUE(spray.isPlaying());
  EXPECT_TRUE(mist.isPlaying());
  EXPECT_LT(gap(s.position(), {1, 2, 1}), 1e-4f) << s.position();
  hw.moveTo({2, 0, -1});
  hw.step();
  EXPECT_LT(gap(s.position(), {2, 2, -1}), 1e-4f) << s.position();

  hw.release();
  hw.step();
  EXPECT_FALSE(spray.isPlaying());
  EXPECT_FALSE(mist.isPlaying());
  EXPECT_FALSE(spray.live().empty());  // what was sprayed runs out by itself
  hw.step(5);
  EXPECT_LT(gap(s.position(), {2, 2, -1}), 1e-4f) << s.position();

  // A new touch: moved first, so the first new drops leave from the new place.
  size_t before = spray.live().size();
  hw.press({-3, 0, 2});
  hw.step();
  EXPECT_LT(gap(s.position(), {-3, 2, 2}), 1e-4f) << s.position();
  hw.step();
  ASSERT_GT(spray.live().size(), 0u);
  int fresh = 0;
  for (const auto& p : spray.live())
    if (p.age <= 2 * kDt + 1e-6f) {
      ++fresh;
      EXPECT_LT(std::hypot(p.position.x + 3, p.position.z - 2), 0.2f) << p.position;
    }
  EXPECT_GT(fresh, 0);
  (void)before;

  // Off the lawn (over "Ground", which is not "ground"): it stays, and sprays all the same.
  hw.moveTo({20, 0, 0});
  hw.step();
  EXPECT_LT(gap(s.position(), {-3, 2, 2}), 1e-4f) << s.position();
  EXPECT_TRUE(spray.isPlaying());
  hw.release();
  hw.step();
  hw.press({20, 0, 0});
  hw.step();
  EXPECT_TRUE(spray.isPlaying());
  EXPECT_LT(gap(s.position(), {-3, 2, 2}), 1e-4f) << s.position();
  EXPECT_TRUE(problems(hw.log()).empty()) << problems(hw.log())[0];
}

TEST(Sprinkler, TakesTheActiveEmittersOfItsObjectAndDescendantsInHierarchyOrderOwnFirst) {
  HeadlessWorld hw;
  hw.loadJson(scene(R"({"name": "Head", "components": {"particles": {}}, "behaviours": [{"type": "Sprinkler"}], "children": [
      {"name": "A", "components": {"particles": {}}, "children": [{"name": "A1", "components": {"particles": {}}}]},
      {"name": "Plain", "children": [{"name": "P1", "components": {"particles": {}}}]},
      {"name": "Off", "active": false, "components": {"particles": {}}},
      {"name": "B", "components": {"particles": {}}}]})"));
  std::vector<std::string> names;
  for (GameObject e : hw.obj("Head").behaviour<Sprinkler>()->sprinklers) names.push_back(e.name());
  EXPECT_EQ(names, (std::vector<std::string>{"Head", "A", "A1", "P1", "B"}));
  hw.step();
  EXPECT_EQ(hw.obj("Head").behaviour<Sprinkler>()->collisionEvents.size(), 5u);  // one empty buffer each
}

// Water on a fire barrel from two emitters: every report of a struck "FireBarrel" turns the fire
// down once per collision slot, the slots being every event of both emitters in that step.
TEST(Sprinkler, TurnsTheFireDownOncePerCollisionSlotSummedOverItsEmitters) {
  HeadlessWorld hw;
  hw.loadJson(scene(R"(
    {"name": "ground", "components": {"collider3D": {"shape": "plane"}}},
    {"name": "Flames", "components": {"particles": {"startColor": [1, 1, 1, 1]}}},
    {"name": "Barrel", "tag": "FireBarrel", "position": [0, 0.5, 0], "components": {"collider3D": {"size": [1, 1, 1]}},
     "behaviours": [{"type": "Fire", "fields": {"particles": [
       {"part": "Flames", "varyAlpha": true, "minAlpha": -1000, "maxAlpha": -1000, "alphaDecreaseRate": 0.06}]}}]},
    {"name": "Crate", "position": [0.9, 0.5, 0], "components": {"collider3D": {"size": [0.6, 1, 0.6]}}},
    {"name": "Sprinkler", "position": [0.3, 2, 0], "behaviours": [{"type": "Sprinkler"}],
     "components": {"particles": {"emissionRate": 300, "coneAxis": [0, -1, 0], "spread": 35, "speed": 3,
                                  "collides": true, "lifetime": 2}},
     "children": [{"name": "Mist", "components": {"particles": {"emissionRate": 200, "coneAxis": [0, -1, 0],
                                   "spread": 50, "speed": 2, "collides": true, "lifetime": 2}}}]})",
                    kTopDown));
  GameObject s = hw.obj("Sprinkler");
  hw.step();
  hw.press({0.3f, 0, 0});
  auto& spray = s.particles();
  auto& mist = hw.obj("Mist").particles();
  float& alpha = hw.obj("Flames").particles().startColor.a;
  int reported = 0, mixedSteps = 0;
  for (int f = 0; f < 90; ++f) {
    float before = alpha;
    hw.step();
    std::vector<eng::ParticleCollisionEvent> onBarrel;
    bool barrelStruck = spray.collisionEvents(hw.obj("Barrel"), onBarrel) > 0;
    size_t slots = spray.collisionEvents().size() + mist.collisionEvents().size();
    float expected = barrelStruck ? before - static_cast<float>(slots) * 0.06f * kDt : before;
    ASSERT_NEAR(alpha, expected, 1e-4) << "frame " << f << ", " << slots << " slots";
    reported += barrelStruck;
    mixedSteps += barrelStruck && slots > onBarrel.size();  // ground, crate and mist count too
  }
  EXPECT_GT(reported, 20);
  EXPECT_GT(mixedSteps, 10);
}

// --- Tag filters, across the three behaviours that hear particle hits ---------------------------

struct TagCase {
  const char* name;
  const char* behaviour;  // on the spraying object
  const char* tag;        // of the struck lid
  bool fireDown, lidTurns, splashes;
};

void PrintTo(const TagCase& c, std::ostream* os) { *os << c.name; }

class TagFilter : public ::testing::TestWithParam<TagCase> {};

TEST_P(TagFilter, OnlyTheRightTagsAct) {
  const TagCase& c = GetParam();
  HeadlessWorld hw;
  // A lid balanced on a thin post, sprayed on its +x half; the fire that Sprinkler would turn down
  // sits far away (found by its tag, never struck).
  std::string fields = std::string(c.behaviour) == "BarrelLid" ? R"({"dropletForce": 0.4, "lid": "Lid"})"
                       : std::string(c.behaviour) == "DropletImpactAudio"
                           ? R"({"waterHits": ["sounds/splash_1.wav"], "playOneIn": 2})"
                           : "{}";
  hw.loadJson(scene(std::string(R"(
    {"name": "FireHolder", "tag": "FireBarrel", "position": [30, 0, 0], "behaviours": [{"type": "Fire", "fields": {"particles": [
       {"part": "Flames", "varyAlpha": true, "minAlpha": -1000, "maxAlpha": -1000, "alphaDecreaseRate": 1}]}}]},
    {"name": "Flames", "components": {"particles": {"startColor": [1, 1, 1, 1]}}},
    {"name": "Post", "position": [0, 0.5, 0], "components": {"collider3D": {"size": [0.1, 1, 0.1]}}},
    {"name": "Lid", "tag": ")") + c.tag + R"(", "position": [0, 1.05, 0],
     "components": {"collider3D": {"size": [1, 0.1, 1]}, "rigidBody": {"mass": 0.5}}},
    {"name": "Spray", "position": [0.3, 3, 0], "behaviours": [{"type": ")" + c.behaviour + R"(", "fields": )" + fields + R"(}],
     "components": {"particles": {"playOnLoad": true, "emissionRate": 200, "coneAxis": [0, -1, 0], "spread": 8, "speed": 3,
                                  "collides": true, "lifetime": 3}}})",
                    kTopDown));
  hw.step();
  hw.press({30, 0, 30});  // held, over nothing: a sprinkler sprays and stays
  hw.runFor(1.5);
  EXPECT_EQ(hw.obj("Flames").particles().startColor.a < 1, c.fireDown);
  Vec3 tilt = hw.obj("Lid").eulerAngles();
  bool turned = std::min(tilt.z, 360 - tilt.z) > 1;
  EXPECT_EQ(turned, c.lidTurns) << tilt;
  if (c.lidTurns) {
    EXPECT_GT(hw.obj("Lid").up().x, 0.02f);  // the sprayed +x side goes down
  }
  EXPECT_EQ(hw.world().audio().oneShotsPlayed() > 0, c.splashes);
  EXPECT_TRUE(problems(hw.log()).empty()) << problems(hw.log())[0];
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TagFilter,
    ::testing::Values(TagCase{"SprinklerOnFireBarrel", "Sprinkler", "FireBarrel", true, false, false},
                      TagCase{"SprinklerOnBarrel", "Sprinkler", "Barrel", false, false, false},
                      TagCase{"LidOnBarrel", "BarrelLid", "Barrel", false, true, false},
                      TagCase{"LidOnFireBarrel", "BarrelLid", "FireBarrel", false, false, false},
                      TagCase{"SplashOnFireBarrel", "DropletImpactAudio", "FireBarrel", false, false, true},
                      TagCase{"SplashOnBarrel", "DropletImpactAudio", "Barrel", false, false, true},
                      TagCase{"SplashOnUntagged", "DropletImpactAudio", "Untagged", false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- DropletImpactAudio -------------------------------------------------------------------------

struct SplashCase {
  const char* name;
  int playOneIn;
  const char* waterHits;
  bool everySlot;  // otherwise never
};

void PrintTo(const SplashCase& c, std::ostream* os) { *os << c.name; }

class Splashes : public ::testing::TestWithParam<SplashCase> {};

TEST_P(Splashes, PlayOneInTwoSoundsEverySlotAndBelowTwoOrWithNoClipsNever) {
  const SplashCase& c = GetParam();
  HeadlessWorld hw;
  hw.loadJson(scene(std::string(R"(
    {"name": "ground", "components": {"collider3D": {"shape": "plane"}}},
    {"name": "Barrel", "tag": "FireBarrel", "position": [0, 0.5, 0], "components": {"collider3D": {"size": [1, 1, 1]}}},
    {"name": "Lid", "tag": "Barrel", "position": [0.9, 0.5, 0], "components": {"collider3D": {"size": [0.6, 1, 0.6]}}},
    {"name": "Spray", "position": [0.5, 3, 0],
     "behaviours": [{"type": "DropletImpactAudio", "fields": {"playOneIn": )") + std::to_string(c.playOneIn) +
                        R"(, "waterHits": )" + c.waterHits + R"(}}],
     "components": {"particles": {"playOnLoad": true, "emissionRate": 200, "coneAxis": [0, -1, 0], "spread": 30, "speed": 3,
                                  "collides": true}},
     "children": [{"name": "Mist", "components": {"particles": {"playOnLoad": true, "emissionRate": 100, "coneAxis": [0, -1, 0],
                                   "spread": 30, "speed": 3, "collides": true}}}]})"));
  auto& spray = hw.obj("Spray").particles();
  auto& mist = hw.obj("Mist").particles();
  int expected = 0;
  for (int f = 0; f < 90; ++f) {
    hw.step();
    std::vector<eng::ParticleCollisionEvent> buf;
    int reports = (spray.collisionEvents(hw.obj("Barrel"), buf) > 0) + (spray.collisionEvents(hw.obj("Lid"), buf) > 0);
    expected += reports * static_cast<int>(spray.collisionEvents().size() + mist.collisionEvents().size());
  }
  ASSERT_GT(expected, 50);
  EXPECT_EQ(hw.world().audio().oneShotsPlayed(), c.everySlot ? expected : 0);
  EXPECT_TRUE(problems(hw.log()).empty()) << problems(hw.log())[0];
}

INSTANTIATE_TEST_SUITE_P(Cases, Splashes,
                         ::testing::Values(SplashCase{"Two", 2, R"(["sounds/splash_1.wav", "sounds/splash_2.wav"])", true},
                                           SplashCase{"One", 1, R"(["sounds/splash_1.wav"])", false},
                                           SplashCase{"Zero", 0, R"(["sounds/splash_1.wav"])", false},
                                           SplashCase{"Negative", -4, R"(["sounds/splash_1.wav"])", false},
                                           SplashCase{"TwoWithNoClips", 2, "[]", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DropletImpactAudio, TheDefaultSoundsAboutOneSlotInFour) {
  HeadlessWorld hw;
  hw.loadJson(scene(R"(
    {"name": "Barrel", "tag": "FireBarrel", "position": [0, 0.5, 0], "components": {"collider3D": {"size": [3, 1, 3]}}},
    {"name": "Spray", "position": [0, 3, 0], "behaviours": [{"type": "DropletImpactAudio", "fields": {"waterHits": ["sounds/splash_3.wav"]}}],
     "components": {"particles": {"playOnLoad": true, "emissionRate": 600, "coneAxis": [0, -1, 0], "spread": 20, "speed": 3,
                                  "collides": true}}})"));
  auto& spray = hw.obj("Spray").particles();
  int slots = 0;
  for (int f = 0; f < 240; ++f) {
    hw.step();
    slots += static_cast<int>(spray.collisionEvents().size());
  }
  ASSERT_GT(slots, 1000);
  double share = static_cast<double>(hw.world().audio().oneShotsPlayed()) / slots;
  EXPECT_NEAR(share, 0.25, 0.04);
}

// --- SprinklerAudio ---------------------------------------------------------------------------

std::string sprinklerAudio(float fadeSpeed) {
  return scene(R"(
    {"name": "Start", "components": {"sound": {"clip": "sounds/sprinkler_start.wav"}}},
    {"name": "Loop", "components": {"sound": {"clip": "sounds/sprinkler_loop.wav", "loop": true}}},
    {"name": "Audio", "behaviours": [{"type": "SprinklerAudio", "fields": {"fadeSpeed": )" +
               std::to_string(fadeSpeed) + R"(, "audioStart": "Start", "audioLoop": "Loop"}}]})");
}

TEST(SprinklerAudio, StartsThenLoopsAndFadesOutFrameByFrameLeavingTheLoopPlayingSilent) {
  for (float speed : {2.3f, 0.9f}) {
    SCOPED_TRACE(speed);
    HeadlessWorld hw;
    hw.loadJson(sprinklerAudio(speed));
    auto& start = hw.obj("Start").sound();
    auto& loop = hw.obj("Loop").sound();
    auto* audio = hw.obj("Audio").behaviour<eng::Behaviour>();
    hw.step();
    hw.press({0, 0, 0});
    hw.step();
    double pressedAt = hw.time();
    EXPECT_TRUE(start.isPlaying());
    EXPECT_FALSE(loop.isPlaying());
    float startLength = start.length();
    ASSERT_NEAR(startLength, 0.6f, 0.01f);
    hw.runUntil(pressedAt + startLength - 0.02);
    EXPECT_FALSE(loop.isPlaying());  // waits out the start clip
    hw.runUntil(pressedAt + startLength + 0.02);
    EXPECT_TRUE(loop.isPlaying());
    EXPECT_EQ(loop.volume(), 1);
    hw.runFor(1);

    hw.release();
    hw.step();
    EXPECT_FALSE(start.isPlaying());
    // The first fade step comes in the frame of the release, then one a frame.
    int frames = 1;
    EXPECT_NEAR(loop.volume(), 1 - speed * kDt, 1e-5);
    while (loop.volume() > 0 && frames < 1000) {
      hw.step();
      ++frames;
      EXPECT_NEAR(loop.volume(), std::max(0.0f, 1 - frames * speed * kDt), 1e-4);
    }
    EXPECT_EQ(frames, static_cast<int>(std::ceil(1 / (speed * kDt) - 1e-4)));
    hw.step();
    EXPECT_FALSE(hw.world().behaviours().sequenceRunning(*audio, "FadeOut"));
    EXPECT_TRUE(loop.isPlaying());  // silent, not stopped
    EXPECT_EQ(loop.volume(), 0);

    // The next press brings the loop back at full volume after the start clip.
    hw.press({0, 0, 0});
    hw.step();
    EXPECT_EQ(loop.volume(), 1);
    EXPECT_FALSE(loop.isPlaying());
    hw.runFor(startLength + 0.05);
    EXPECT_TRUE(loop.isPlaying());
  }
}

TEST(SprinklerAudio, ReleasedDuringTheStartClipTheLoopStillStartsAtTheFadedVolume) {
  HeadlessWorld hw;
  hw.loadJson(sprinklerAudio(10));
  auto& start = hw.obj("Start").sound();
  auto& loop = hw.obj("Loop").sound();
  hw.step();
  hw.press({0, 0, 0});
  hw.step();
  double pressedAt = hw.time();
  hw.runFor(0.2);
  hw.release();
  hw.step();
  EXPECT_FALSE(start.isPlaying());
  EXPECT_NEAR(loop.volume(), 1 - 10 * kDt, 1e-5);
  hw.runUntil(pressedAt + 0.65);
  EXPECT_TRUE(loop.isPlaying());
  EXPECT_EQ(loop.volume(), 0);
}

TEST(SprinklerAudio, WithNoFadeSpeedTheLoopNeverFadesAndTheFadeRunsUntilTheNextPress) {
  HeadlessWorld hw;
  hw.loadJson(sprinklerAudio(0));
  auto* audio = hw.obj("Audio").behaviour<eng::Behaviour>();
  hw.step();
  hw.press({0, 0, 0});
  hw.step();
  hw.runFor(1);
  hw.release();
  hw.runFor(3);
  EXPECT_EQ(hw.obj("Loop").sound().volume(), 1);
  EXPECT_TRUE(hw.world().behaviours().sequenceRunning(*audio, "FadeOut"));
  hw.press({0, 0, 0});
  hw.step();
  EXPECT_FALSE(hw.world().behaviours().sequenceRunning(*audio, "FadeOut"));
}

// --- FireAudio and FadeInAudio --------------------------------------------------------------------

TEST(FireAudio, FollowsTwiceTheFiresAlphaAndStaysPlayingWhenSilent) {
  HeadlessWorld hw;
  hw.loadJson(scene(R"({"name": "Fire", "behaviours": [{"type": "FireAudio"}],
    "components": {"particles": {}, "sound": {"clip": "sounds/fire_crackle.wav", "loop": true, "playOnLoad": true}}})"));
  GameObject fire = hw.obj("Fire");
  const std::pair<float, float> cases[] = {{0, 0}, {0.2f, 0.4f}, {0.5f, 1}, {0.9f, 1}, {0, 0}};
  for (auto [alpha, volume] : cases) {
    fire.particles().startColor.a = alpha;
    hw.step();
    EXPECT_NEAR(fire.sound().volume(), volume, 1e-6) << "alpha " << alpha;
    EXPECT_TRUE(fire.sound().isPlaying());
  }
}

TEST(FadeInAudio, SilencesTheGameWhenCreatedThenHoldsTheMasterVolumeAtFade) {
  for (float fade : {0.0f, 0.7f}) {
    HeadlessWorld hw;
    hw.world().audio().setMasterVolume(1);
    hw.loadJson(scene(R"({"name": "Audio", "behaviours": [{"type": "FadeInAudio", "fields": {"fade": )" +
                      std::to_string(fade) + "}}]}"));
    EXPECT_EQ(hw.world().audio().masterVolume(), 0);  // from `created`, before any frame
    hw.runFor(1);
    EXPECT_NEAR(hw.world().audio().masterVolume(), fade, 1e-6);
  }
  // Driven by an animation of the field, the game's sound fades in.
  HeadlessWorld hw;
  hw.loadJson(scene(R"({"name": "Audio", "behaviours": [{"type": "FadeInAudio"},
    {"type": "FieldAnimation", "fields": {"behaviour": "FadeInAudio", "field": "fade", "from": 0, "to": 1, "time": 2}}]})"));
  hw.runUntil(1);
  EXPECT_NEAR(hw.world().audio().masterVolume(), 0.5f, 0.01f);
  hw.runUntil(2.5);
  EXPECT_EQ(hw.world().audio().masterVolume(), 1);
}

// --- Scenery motion -----------------------------------------------------------------------------

TEST(CloudEffect, GlidesForItsTimeThenJumpsBackToZeroDepthAndGlidesAgain) {
  HeadlessWorld hw;
  hw.loadJson(scene(R"({"name": "Cloud", "position": [1, 2, 3], "behaviours": [{"type": "CloudEffect",
    "fields": {"finalx": -5, "finaly": 2.5, "initialx": 6, "initialy": 2, "time": 2}}]})"));
  GameObject c = hw.obj("Cloud");
  hw.step();
  hw.runUntil(1);
  // Half way along the first glide, at the z the scene gave.
  EXPECT_LT(gap(c.position(), {-2, 2.25f, 3}), 1e-3f) << c.position();
  hw.runUntil(2 - HeadlessWorld::kStep);
  // One frame short of the end point: 6 units in 2 s is 0.05 a frame.
  EXPECT_LT(gap(c.position(), {-5 + 0.05f, 2.5f - 0.5f / 120, 3}), 1e-4f) << c.position();
  hw.step();  // at 2 s: the glide ends and the cloud jumps back in the same frame
  EXPECT_NEAR(hw.time(), 2, 1e-9);
  EXPECT_LT(gap(c.position(), {6, 2, 0}), 1e-4f) << c.position();
  hw.runUntil(3);
  EXPECT_LT(gap(c.position(), {0.5f, 2.25f, 0}), 1e-3f) << c.position();
  hw.runUntil(4);
  EXPECT_LT(gap(c.position(), {6, 2, 0}), 1e-4f) << c.position();
  hw.step();
  EXPECT_LT(gap(c.position(), {6 - 11.0f / 120, 2 + 0.5f / 120, 0}), 1e-4f) << c.position();
}

TEST(CloudEffect, WithNoTimeItJumpsBackEveryFrame) {
  HeadlessWorld hw;
  hw.loadJson(scene(R"({"name": "Cloud", "position": [1, 2, 3], "behaviours": [{"type": "CloudEffect",
    "fields": {"finalx": -5, "finaly": 2.5, "initialx": 6, "initialy": 2, "time": 0}}]})"));
  GameObject c = hw.obj("Cloud");
  hw.step(2);
  for (int f = 0; f < 10; ++f) {
    hw.step();
    EXPECT_LT(gap(c.position(), {6, 2, 0}), 1e-4f) << "frame " << f << " " << c.position();
  }
  EXPECT_TRUE(problems(hw.log()).empty());
}

TEST(CloudMovement, DriftsToTheRightEdgeInThirtySecondsAndStays) {
  HeadlessWorld hw;
  hw.loadJson(scene(R"({"name": "Cloud", "position": [-3, 2, 1], "behaviours": [{"type": "CloudMovement"}]})"));
  GameObject c = hw.obj("Cloud");
  hw.runUntil(15);
  EXPECT_NEAR(c.position().x, (-3 + 12.78f) / 2, 1e-2);
  hw.runUntil(30);
  EXPECT_LT(gap(c.position(), {12.78f, 2, 1}), 1e-3f) << c.position();
  hw.runUntil(40);
  EXPECT_LT(gap(c.position(), {12.78f, 2, 1}), 1e-3f) << c.position();
}

TEST(MoonRotation, TurnsOneDegreeAFrameAndOneMoreWhenItStarts) {
  HeadlessWorld hw;
  hw.loadJson(scene(R"({"name": "Moon", "behaviours": [{"type": "MoonRotation"}]})"));
  hw.step();  // the first frame: started, then frame
  EXPECT_NEAR(hw.obj("Moon").eulerAngles().z, 358, 1e-3);
  hw.runFor(1);  // 60 more frames at 60 fps
  EXPECT_NEAR(hw.obj("Moon").eulerAngles().z, 298, 1e-3);
}

TEST(BillboardMoon, KeepsFacingItsCameraWithWorldUp) {
  HeadlessWorld hw;
  hw.loadJson(scene(R"({"name": "Eye", "position": [0, 0, -10]},
    {"name": "Moon", "position": [3, 2, 0], "behaviours": [{"type": "BillboardMoon", "fields": {"cam": "Eye"}}]})"));
  hw.step();
  for (Vec3 eye : {Vec3{0, 0, -10}, Vec3{8, 2, 0}, Vec3{3, 2, 9}}) {
    hw.obj("Eye").setPosition(eye);
    hw.step();
    Vec3 want = eng::normalized(eye - Vec3{3, 2, 0});
    GameObject moon = hw.obj("Moon");
    EXPECT_LT(gap(moon.forward(), want), 1e-4f) << eye;
    // World up stays up: the right axis is level and up leans only towards the camera.
    EXPECT_NEAR(moon.right().y, 0, 1e-4);
    EXPECT_NEAR(eng::dot(moon.up(), moon.forward()), 0, 1e-4);
    EXPECT_GT(moon.up().y, 0.7f);
  }
}

TEST(ReticleMovement, StandsFiveOverTheLastGroundHitAndStaysWithoutOne) {
  HeadlessWorld hw;
  // Two grounds one over the other: the lower one is hit last along a tilted ray.
  hw.loadJson(scene(R"(
    {"name": "ground", "position": [0, -0.1, 0], "components": {"collider3D": {"size": [6, 0.2, 6]}}},
    {"name": "ground", "position": [0, -3.1, 0], "components": {"collider3D": {"size": [40, 0.2, 40]}}},
    {"name": "Shed", "position": [25, 1, 0], "components": {"collider3D": {"size": [2, 2, 2]}}},
    {"name": "Reticle", "position": [0, 5, 0], "behaviours": [{"type": "ReticleMovement"}]})",
                    kTilted));
  eng::Camera& cam = hw.world().camera();
  GameObject r = hw.obj("Reticle");
  hw.step();
  // Not pressed: it follows all the same.
  hw.moveTo({1, 0, 1});
  hw.step();
  auto hits = hw.world().physics3d().raycastAll(cam.ray(cam.worldToScreen({1, 0, 1})));
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_LT(gap(r.position(), {hits[1].point.x, 5, hits[1].point.z}), 1e-3f) << r.position();
  EXPECT_GT(hits[1].point.z, 2);  // the lower ground, farther up the view
  Vec3 kept = r.position();
  // Over the shed only (past the grounds' edge), then over nothing at all: it stays.
  for (Vec3 at : {Vec3{25, 2, 0}, Vec3{0, -3, 100}}) {
    hw.moveTo(at);
    hw.step();
    auto over = hw.world().physics3d().raycastAll(cam.ray(cam.worldToScreen(at)));
    EXPECT_TRUE(std::none_of(over.begin(), over.end(), [](auto& h) { return h.object.name() == "ground"; }));
    EXPECT_EQ(r.position(), kept);
  }
}

// --- The sky of the real screens ------------------------------------------------------------------

class RealSky : public ::testing::TestWithParam<const char*> {};

TEST_P(RealSky, CloudsAreDrivenByTheCloudBehavioursAndMove) {
  HeadlessWorld hw;
  hw.loadScene(std::string(GetParam()));
  std::vector<GameObject> clouds;
  for (GameObject o : hw.world().graph().objectsInOrder())
    if (o.name() == "Cloud") clouds.push_back(o);
  ASSERT_GE(clouds.size(), 2u);
  std::vector<Vec3> start;
  for (GameObject c : clouds) {
    const std::string& type = c.data().behaviours.at(0)->typeInfo().name;
    EXPECT_TRUE(type == "CloudEffect" || type == "CloudMovement") << type;
    EXPECT_EQ(c.data().behaviours.size(), 1u);
    start.push_back(c.position());
  }
  hw.runFor(3);
  for (size_t i = 0; i < clouds.size(); ++i) {
    EXPECT_GT(std::abs(clouds[i].position().x - start[i].x), 0.3f) << "cloud " << i;
    EXPECT_NEAR(clouds[i].position().y, start[i].y, 1e-4) << "cloud " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, RealSky, ::testing::Values("menu", "story", "final"),
                         [](const auto& info) { return std::string(info.param); });

// --- The garden, played by its script -------------------------------------------------------------

// The fire's quantities, all at their minimum: the flames, the smoke and the glow.
bool fireIsOut(HeadlessWorld& hw) {
  const eng::ParticleEmitter& flames = hw.obj("Flames").particles();
  const eng::ParticleEmitter& smoke = hw.obj("Smoke").particles();
  const eng::Light& glow = hw.obj("FireGlow").light();
  return flames.startColor.a <= 0 && flames.emissionRate <= 0 && smoke.startColor.a <= 0 && smoke.emissionRate <= 0 &&
         glow.intensity <= 0 && glow.range <= 0.2f;
}

// From the title, by its shipped script: the garden's button, a spray onto the flames, a rest in
// which the fire grows back, the lid, the flames again until the fire is out. Then the fire stays
// out for good, with the finger lifted, and Replay and Home have come up.
TEST(Garden, ItsScriptComesFromTheTitleAndPutsTheFireOutForGood) {
  HeadlessWorld hw;
  hw.loadScene(0);
  constexpr double kRelease = 19.5;  // the script's last release, once the fire is out
  float lowestBeforeRest = 1, atRestEnd = 0;
  bool handBeforeTouch = false, handWhileHeld = false, cheered = false;
  double outAt = -1, enteredAt = -1;
  Vec3 lidStart{};
  hw.play("scripts/garden.txt", kRelease + 0.1, [&] {
    if (hw.world().scenes().sceneName() != "garden") return;
    if (enteredAt < 0) enteredAt = hw.time(), lidStart = hw.obj("Lid").position();
    float alpha = hw.obj("Flames").particles().startColor.a;
    bool shown = hw.obj("Hint").localScale().x > 0;
    if (hw.time() < 3.5) handBeforeTouch |= shown;
    if (hw.world().pointer().held()) handWhileHeld |= shown;
    if (hw.time() < 6.5) lowestBeforeRest = std::min(lowestBeforeRest, alpha);
    if (std::abs(hw.time() - 8) < 1e-6) atRestEnd = alpha;
    if (outAt < 0 && fireIsOut(hw)) {
      outAt = hw.time();
      cheered = hw.obj("Cheer").sound().isPlaying();
    }
  });
  ASSERT_GT(enteredAt, 0) << "the garden's button on the title";
  EXPECT_LT(enteredAt, 1.1);
  ASSERT_GT(outAt, 0) << "alpha " << hw.obj("Flames").particles().startColor.a;
  // The hand shows what to do until the first touch and hides under a finger; the garden cheers
  // in the frame the fire goes out.
  EXPECT_TRUE(handBeforeTouch);
  EXPECT_FALSE(handWhileHeld);
  EXPECT_TRUE(cheered);
  EXPECT_GT(outAt, 10);        // it takes real spraying
  EXPECT_LT(outAt, kRelease);  // out while the finger is still on the flames
  EXPECT_GT(atRestEnd, lowestBeforeRest + 0.05f);  // the fire grew back during the rest
  EXPECT_GT(gap(hw.obj("Lid").position(), lidStart), 0.05f);  // the lid rattled off its place
  EXPECT_GT(hw.world().audio().oneShotsPlayed(), 0);

  // Released, and half a minute later the fire is still out; the celebration is on and the way
  // on is offered.
  ASSERT_FALSE(hw.world().pointer().held());
  hw.runUntil(kRelease + 30);
  EXPECT_TRUE(fireIsOut(hw)) << "alpha " << hw.obj("Flames").particles().startColor.a;
  EXPECT_FALSE(hw.obj("FireGlow").light().intensity > 0);
  EXPECT_EQ(hw.obj("Hint").localScale().x, 0) << "no hand once the fire is out";
  EXPECT_TRUE(hw.obj("Confetti").particles().isPlaying());
  for (const char* b : {"Replay_button", "BigHome_button"}) EXPECT_EQ(hw.obj(b).localScale().x, 1) << b;
  EXPECT_EQ(hw.world().audio().masterVolume(), 1);
  EXPECT_TRUE(problems(hw.log()).empty()) << problems(hw.log())[0];
  hw.tap("Replay_button");
  hw.step();
  EXPECT_EQ(hw.world().scenes().sceneName(), "garden");
  EXPECT_GE(hw.obj("Flames").particles().startColor.a, 0.99f) << "burning again";
}

TEST(Garden, ItsScriptEndsBackOnTheTitle) {
  HeadlessWorld hw;
  hw.loadScene(0);
  hw.play("scripts/garden.txt", 25);
  EXPECT_EQ(hw.world().scenes().sceneIndex(), 0);
  EXPECT_TRUE(problems(hw.log()).empty()) << problems(hw.log())[0];
}

// Where a child aims: the finger on the drawn flames. The water falls onto the lawn under the
// finger, which on the screen is the flames, and that turns the fire down.
TEST(Garden, TheFingerOnTheFlamesShrinksTheFire) {
  auto alphaAfter = [](bool spray) {
    HeadlessWorld hw;
    hw.loadScene(std::string("garden"));
    hw.step();
    eng::Camera& cam = hw.world().camera();
    // Half way up the flames as drawn: over the barrel's mouth.
    eng::Vec2 at = cam.worldToScreen(hw.obj("Flames").position() + Vec3{0, 0.3f, 0});
    if (spray) hw.world().pointer().press(at);
    hw.runFor(4);
    return hw.obj("Flames").particles().startColor.a;
  };
  float dry = alphaAfter(false), wet = alphaAfter(true);
  EXPECT_GE(dry, 0.99f);
  EXPECT_LT(wet, dry - 0.3f) << "four seconds of water on the flames";
}

// Out means every varied quantity at its minimum for the scene's while (half a second), not a dip.
TEST(Garden, TheFireCountsAsOutOnlyAfterStayingAtItsMinimumForAWhile) {
  HeadlessWorld hw;
  hw.loadScene(std::string("garden"));
  hw.step();
  Fire* fire = hw.obj("Barrel").behaviour<Fire>();
  ASSERT_TRUE(fire);
  auto drown = [&] {
    for (ParticleHelper& p : fire->particles) {
      p.part->startColor.a = p.minAlpha;
      p.part->emissionRate = p.minEmission;
      if (p.varyIntensity) p.light.light().intensity = p.minIntensity;
      if (p.varyRange) p.light.light().range = p.minRange;
    }
  };
  auto outFor = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      drown();
      hw.step();
    }
    return hw.obj("Cheer").sound().isPlaying();
  };
  EXPECT_FALSE(outFor(25));
  hw.obj("Flames").particles().startColor.a = 0.5f;  // flaring up for a frame starts the while again
  hw.step();
  EXPECT_FALSE(outFor(30));
  EXPECT_TRUE(outFor(1)) << "the 31st frame at the minimum is half a second on";
  for (const ParticleHelper& p : fire->particles)
    EXPECT_FALSE(p.varyAlpha || p.varyEmission || p.varyIntensity || p.varyRange) << "no growth any more";
}

TEST(Garden, TheHandComesBackAfterTheFingerHasRestedForItsDelay) {
  HeadlessWorld hw;
  hw.loadScene(std::string("garden"));
  auto shown = [&] { return hw.obj("Hint").localScale().x > 0; };
  hw.runUntil(1.5);
  EXPECT_TRUE(shown());
  EXPECT_FALSE(hw.world().tweens().running(hw.obj("Hint").id()).empty());  // it drags to the barrel
  hw.press({1, 0, 0});
  hw.step();
  EXPECT_FALSE(shown());
  hw.runFor(1);
  hw.release();
  hw.step();
  double releasedAt = hw.time();
  hw.runUntil(releasedAt + 2.4);
  EXPECT_FALSE(shown());
  hw.runUntil(releasedAt + 2.55);
  EXPECT_TRUE(shown());
}

}  // namespace
