// Engine pieces the drag tools stand on: component references as fields and message arguments,
// the camera's point at a depth, the cursor flag in the dump, listener lists.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/event.h"
#include "engine/platform/dump.h"
#include "engine/world/scene_file.h"
#include "tests/support/headless_world.h"

namespace {

using eng::Vec2;
using eng::Vec3;

// The reference tests load a small inline scene, let the engine fill this behaviour's fields or
// call its handler, then compare what it holds with the scene's own objects and with the log's
// error lines. Their fixture registers the behaviour first, because a scene names it by type, and
// a scene must be loaded before the behaviour is looked up. The camera and event tests need no
// world and work on local objects.
class Holder : public eng::Behaviour {
 public:
  eng::SpriteRef spr;
  eng::SoundRef sound;
  eng::EmitterRef stars;
  eng::SpriteRef received;
  int calls = 0;

 private:
  // Counts the call and stores the reference before touching the sprite, so both stay recorded
  // when the last line throws.
  void Take(eng::SpriteRef s) {
    ++calls;
    received = s;
    s->color.a = 0.5f;  // throws for an object without a sprite
  }
  ENG_REFLECT(Holder, ENG_FIELD(spr), ENG_FIELD(sound), ENG_FIELD(stars), ENG_HANDLER(Take))
};

// The order matters: these take indices 0 to 3, so H, appended after them, is index 4, as the
// expected error pointers spell out.
const char* kObjects = R"(
  {"name": "Pic", "components": {"sprite": {"image": "images/star.svg"}}},
  {"name": "Noise", "components": {"sound": {"clip": "sounds/rub.wav"}}},
  {"name": "Sparks", "components": {"particles": {}}},
  {"name": "Bare"})";

// The argument is JSON object text pasted in as it stands; "{}" sets no field.
std::string withHolder(const std::string& fields) {
  return std::string(R"({"objects": [)") + kObjects + R"(, {"name": "H", "behaviours": [{"type": "Holder", "fields": )" +
         fields + "}]}]}";
}

class Refs : public ::testing::Test {
 protected:
  Refs() { hw.registry().add<Holder>(); }
  Holder& holder() { return *hw.obj("H").behaviour<Holder>(); }
  // Error lines only, in log order, so comparing the whole vector also proves that no further
  // error was logged.
  std::vector<std::string> errors() {
    std::vector<std::string> out;
    for (auto& l : hw.log().lines())
      if (l.level == eng::LogLevel::Error) out.push_back(l.text);
    return out;
  }
  test::HeadlessWorld hw;
};

TEST_F(Refs, ASceneSetsSpriteSoundAndEmitterFieldsByObjectName) {
  hw.loadJson(withHolder(R"({"spr": "Pic", "sound": "Noise", "stars": "Sparks"})"));
  ASSERT_TRUE(errors().empty()) << errors().front();
  EXPECT_EQ(&holder().spr.get(), &hw.obj("Pic").sprite());
  EXPECT_EQ(&holder().sound.get(), &hw.obj("Noise").sound());
  EXPECT_EQ(&holder().stars.get(), &hw.obj("Sparks").particles());
  hw.world().graph().destroy(hw.obj("Pic"));
  hw.step();
  EXPECT_FALSE(holder().spr) << "a reference to a destroyed object is unset";
}

TEST_F(Refs, AFieldNamingAnObjectWithoutThatComponentIsOneErrorWithItsPlace) {
  struct Case {
    const char* fields;
    const char* error;
  };
  // Each name exists but its object lacks the component, or the value is no name at all; either
  // way the whole scene is refused with the pointer to the field.
  for (Case c : {Case{R"({"spr": "Noise"})", "inline: /objects/4/behaviours/0/fields/spr: object \"Noise\" has no sprite"},
                 Case{R"({"sound": "Pic"})", "inline: /objects/4/behaviours/0/fields/sound: object \"Pic\" has no sound source"},
                 Case{R"({"stars": "Bare"})",
                      "inline: /objects/4/behaviours/0/fields/stars: object \"Bare\" has no particle emitter"},
                 Case{R"({"spr": 3})", "inline: /objects/4/behaviours/0/fields/spr: expected the name of an object with a sprite"}}) {
    SCOPED_TRACE(c.fields);
    if (auto r = eng::parseScene("inline", withHolder(c.fields), hw.registry(), test::assetRoot()); r) {
      ADD_FAILURE() << "loaded";
    } else {
      EXPECT_EQ(r.error, c.error);
    }
  }
}

TEST_F(Refs, ANameTheSceneDoesNotHoldLeavesTheFieldUnsetWithOneErrorLine) {
  // Unlike a wrong component, an unknown name does not stop the load: H exists afterwards and can
  // be asked for its field.
  hw.loadJson(withHolder(R"({"spr": "Ghost"})"));
  EXPECT_EQ(errors(), std::vector<std::string>{"inline: field spr of Holder names no object \"Ghost\""});
  EXPECT_FALSE(holder().spr);
}

TEST_F(Refs, AMessageArgumentReachesAHandlerAsASpriteReference) {
  hw.loadJson(withHolder("{}"));
  hw.world().behaviours().sendMessage(hw.obj("H"), "Take", hw.obj("Pic"));
  EXPECT_EQ(holder().received.gameObject(), hw.obj("Pic"));
  // The handler wrote through the reference into Pic's own sprite, not into a copy.
  EXPECT_EQ(hw.obj("Pic").sprite().color.a, 0.5f);
  // An object without a sprite arrives as an unset reference; using it is the usual error.
  hw.world().behaviours().guarded("test", [&] { hw.world().behaviours().sendMessage(hw.obj("H"), "Take", hw.obj("Bare")); });
  // Pic was the first call and Bare the second, which was counted and had replaced the stored
  // reference before it threw.
  EXPECT_EQ(holder().calls, 2);
  EXPECT_FALSE(holder().received);
  EXPECT_EQ(errors(), std::vector<std::string>{"test: \"Bare\" has no sprite"});
}

TEST(Camera, TheDepthFormGivesTheSamePointOnAPlaneThatManyUnitsBeforeTheCamera) {
  struct Case {
    int w, h;
    Vec2 px;
    Vec3 camera;
    float depth;
  };
  for (Case c : {Case{1280, 720, {0, 0}, {0, 0, -10}, 0}, Case{2340, 1080, {2340, 1080}, {0, 0, -10}, 10},
                 Case{1024, 768, {300, 500}, {1.5f, -2, -10}, 4.5f}, Case{1280, 720, {640, 360}, {3, 1, -5}, -1}}) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " depth " << c.depth);
    eng::Camera cam;
    cam.setScreen(c.w, c.h);
    cam.position = c.camera;
    Vec3 flat = cam.screenToWorld(c.px);
    Vec3 deep = cam.screenToWorld(c.px, c.depth);
    // Depth changes only z: a camera at z -10 with depth 4.5 gives z -5.5, while x and y match the
    // form without depth.
    EXPECT_EQ(deep, (Vec3{flat.x, flat.y, c.camera.z + c.depth}));
    Vec2 back = cam.worldToScreen(deep);
    EXPECT_NEAR(back.x, c.px.x, 1e-3f);
    EXPECT_NEAR(back.y, c.px.y, 1e-3f);
  }
  eng::Camera cam;
  EXPECT_EQ(cam.screenToWorld({0, 0}).z, 0) << "the old form keeps its plane z = 0";
}

TEST(Dump, ShowsWhetherTheCursorIsVisible) {
  test::HeadlessWorld hw;
  hw.loadScene("demo");
  // Going back to true shows that the flag follows each change.
  for (bool visible : {true, false, true}) {
    hw.world().pointer().setCursorVisible(visible);
    auto j = nlohmann::json::parse(eng::dumpWorld(hw.world()));
    EXPECT_EQ(j["cursorVisible"].get<bool>(), visible);
  }
}

TEST(Event, CallsInOrderAndToleratesLeavingAndJoiningWhileRaised) {
  eng::Event e;
  std::string seen;
  // Captured by reference, so the first handler sees the ticket assigned after it was subscribed.
  eng::Event::Ticket b = 0;
  e.subscribe([&] {
    seen += "a";
    e.unsubscribe(b);                        // b leaves before its turn
    e.subscribe([&] { seen += "n"; });       // joins from the next raise on
  });
  b = e.subscribe([&] { seen += "b"; });
  e.subscribe([&] { seen += "c"; });
  e.raise();
  EXPECT_EQ(seen, "ac");
  // Left are a, c and one n.
  EXPECT_EQ(e.size(), 3u);
  seen.clear();
  e.raise();
  EXPECT_EQ(seen, "acn");
  e.unsubscribe(12345);  // an unknown ticket changes nothing
  // The second raise ran a again, which added another n: a, c, n, n.
  EXPECT_EQ(e.size(), 4u);
}

// The ad networks' events are the same class with an argument, raised from their worker threads.
TEST(Event, PassesItsArgumentAndRaisesFromAnotherThreadWhileHandlersLeave) {
  eng::EventOf<int> e;
  std::atomic<int> sum{0};
  eng::EventOf<int>::Ticket leaver = 0;
  e += [&](const int& v) {
    sum += v;
    e.unsubscribe(leaver);
  };
  // Weighted by 100 so that a wrong call shows: raising 2 would give 202 instead of 2.
  leaver = e.subscribe([&](const int& v) { sum += 100 * v; });
  std::thread network([&] { e.raise(2); });
  // Joining first keeps the two raises from overlapping and makes the sum final before it is read.
  network.join();
  EXPECT_EQ(sum, 2) << "the second handler left before its turn";
  e.raise(3);
  EXPECT_EQ(sum, 5);
  EXPECT_EQ(e.size(), 1u);
}

}  // namespace
