// Scene values inside every declared range that Box2D or Bullet cannot take (a box of almost no
// area, a scale nested past what a float holds, a mass too small for its size): the collider is
// out of play with one warning, as one scaled to nothing is, and the game goes on.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/physics3d.h"
#include "engine/world/scene_file.h"
#include "tests/support/headless_world.h"

using test::HeadlessWorld;

namespace {

class Entered : public eng::Behaviour {
 public:
  void triggerEntered(eng::GameObject other) override { log("entered by " + other.name()); }
  ENG_REFLECT(Entered)
};

// `leaf` under `depth` parents, each of scale `scale`.
std::string nested(int depth, const char* scale, const std::string& leaf) {
  std::string s = leaf;
  for (int i = depth - 1; i >= 0; --i)
    s = R"({"name": "P)" + std::to_string(i) + R"(", "scale": [)" + scale + "," + scale + "," + scale +
        R"(], "children": [)" + s + "]}";
  return s;
}

std::vector<std::string> linesWith(const eng::Log& log, eng::LogLevel level, const std::string& part) {
  std::vector<std::string> out;
  for (auto& l : log.lines())
    if (l.level == level && l.text.find(part) != std::string::npos) out.push_back(l.text);
  return out;
}

bool finite(eng::Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

struct Case {
  const char* what;
  std::string odd;   // the object "Odd" (maybe under parents)
  const char* says;  // in its warning
};

}  // namespace

TEST(PhysicsLimits, A2DColliderBox2DCannotTakeIsOutOfPlayWithOneWarning) {
  const Case cases[] = {
      {"a moving box of 2.5e-4", R"({"name": "Odd", "components": {"collider2D": {"box": [2.5e-4, 2.5e-4], "body": "moving"}}})",
       "its box is too small"},
      {"a simulated box under scale 2.5e-4",
       R"({"name": "Odd", "scale": [2.5e-4, 2.5e-4, 1], "components": {"collider2D": {"box": [1, 1], "body": "simulated"}}})",
       "its box is too small"},
      {"a static box of 2.5e-4", R"({"name": "Odd", "components": {"collider2D": {"box": [2.5e-4, 2.5e-4]}}})",
       "its box is too small"},
      {"a small simulated box far from its object",
       R"({"name": "Odd", "components": {"collider2D": {"box": [0.1, 0.1], "offset": [100, 100], "body": "simulated"}}})",
       "too small for the 2D physics, so far from its object"},
      {"a moving box under 14 parents of scale 1000",
       nested(14, "1000", R"({"name": "Odd", "components": {"collider2D": {"box": [1, 1], "body": "moving"}}})"),
       "its world transform is not finite"},
      {"a simulated circle under 14 parents of scale 1000",
       nested(14, "1000", R"({"name": "Odd", "components": {"collider2D": {"circle": 1, "body": "simulated"}}})"),
       "its world transform is not finite"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessWorld hw;
    hw.registry().add<Entered>();
    // A trigger over everything, and a tool in it that shows the world still reports.
    hw.loadJson(R"({"objects": [
      {"name": "Zone", "components": {"collider2D": {"box": [8, 8], "trigger": true}}, "behaviours": [{"type": "Entered"}]},
      {"name": "Tool", "components": {"collider2D": {"box": [0.5, 0.5], "body": "moving"}}}, )" +
                c.odd + "]}");
    hw.step(30);
    EXPECT_EQ(linesWith(hw.log(), eng::LogLevel::Info, "entered by "), std::vector<std::string>{"entered by Tool"});
    auto warned = linesWith(hw.log(), eng::LogLevel::Warning, "");
    EXPECT_EQ(warned.size(), 1u);
    for (const std::string& w : warned) {
      EXPECT_NE(w.find("\"Odd\": its 2D collider is out of play: "), std::string::npos) << w;
      EXPECT_NE(w.find(c.says), std::string::npos) << w;
    }
    EXPECT_EQ(test::errorCount(hw.log()), 0);
  }
}

TEST(PhysicsLimits, A3DColliderOrBodyBulletCannotTakeIsOutOfPlayAndNothingTurnsNaN) {
  const Case cases[] = {
      {"a body under 14 parents of scale 1000",
       nested(14, "1000", R"({"name": "Odd", "position": [0, 2, 0], "components": {"collider3D": {"size": [1, 1, 1]}, "rigidBody": {}}})"),
       "its world transform is not finite"},
      {"a collider under 14 parents of scale 1000",
       nested(14, "1000", R"({"name": "Odd", "position": [0, 2, 0], "components": {"collider3D": {"size": [1, 1, 1]}}})"),
       "its world transform is not finite"},
      {"a mass too small for its size",
       R"({"name": "Odd", "position": [3, 2, 0], "components": {"collider3D": {"size": [1e-4, 1e-4, 1e-4]}, "rigidBody": {"mass": 1e-33}}})",
       "its mass is too small"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessWorld hw;
    hw.loadJson(R"({"objects": [
      {"name": "ground", "components": {"collider3D": {"shape": "plane"}}},
      {"name": "Crate", "position": [-3, 2, 0], "components": {"collider3D": {"size": [1, 1, 1]}, "rigidBody": {}}}, )" +
                c.odd + "]}");
    hw.step(60);
    EXPECT_LT(hw.obj("Crate").position().y, 1.0f);  // the world still moves what it can
    // No pose Bullet made is written back as NaN (the nested matrix is not finite by itself).
    hw.world().graph().forEachObject([&](eng::SlotId id, eng::ObjectData& d) {
      EXPECT_TRUE(finite(hw.world().graph().transformAt(id.index).position)) << d.name;
      EXPECT_TRUE(finite(hw.world().graph().transformAt(id.index).euler)) << d.name;
    });
    EXPECT_EQ(hw.world().physics3d().raycastAll({{3, 5, 0}, {0, -1, 0}}).size(), 1u);  // the ground only
    auto warned = linesWith(hw.log(), eng::LogLevel::Warning, "");
    EXPECT_EQ(warned.size(), 1u);
    for (const std::string& w : warned) {
      EXPECT_NE(w.find("\"Odd\": its 3D collider is out of play: "), std::string::npos) << w;
      EXPECT_NE(w.find(c.says), std::string::npos) << w;
    }
  }
}

// A number is checked as it is kept, a float: 1e-39 passes "above 0" as a double and is a
// denormal as a float, which Bullet divides into infinity.
TEST(PhysicsLimits, AMassIsCheckedAsTheFloatItIsKeptAs) {
  struct Mass {
    const char* value;
    bool accepted;
  } masses[] = {{"1e-39", false}, {"1e-50", false}, {"0", false}, {"1e-30", true}, {"2.5", true}};
  eng::Registry registry;
  for (const Mass& m : masses) {
    SCOPED_TRACE(m.value);
    std::string scene = std::string(R"({"objects": [{"name": "A", "components": {"collider3D": {}, "rigidBody": {"mass": )") +
                        m.value + "}}}]}";
    if (auto r = eng::parseScene("scenes/mass.json", scene, registry, test::assetRoot()); r) {
      EXPECT_TRUE(m.accepted);
    } else {
      EXPECT_FALSE(m.accepted) << r.error;
      EXPECT_EQ(r.error,
                "scenes/mass.json: /objects/0/components/rigidBody/mass: expected a number above 0, at most 10000");
    }
  }
}
