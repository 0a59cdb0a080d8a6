// The alpha-reveal tools: frame-exact fades, strict boxes, completions, return points, bubbles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/tools/DragAlphaDEC.h"
#include "game/tools/DragAlphaDECMulti.h"
#include "game/tools/DragAlphaIN.h"
#include "game/tools/DragAlphaINCMulti.h"
#include "tests/support/headless_world.h"
#include "tests/support/probe.h"

namespace {

using eng::GameObject;
using eng::Vec3;
using json = nlohmann::json;

// Dragged positions come back through screen pixels, so they match to a float's rounding.
float gap(Vec3 a, Vec3 b) { return std::max({std::abs(a.x - b.x), std::abs(a.y - b.y), std::abs(a.z - b.z)}); }

// Receives completion messages and keeps the names of the sprites they carried ("" for none).
class Receiver : public eng::Behaviour {
 public:
  // Grows by one entry per message in arrival order, so its size counts the messages and its
  // contents show their order.
  std::vector<std::string> got;

 private:
  void Done() { got.push_back(""); }
  // An unset reference is stored as the empty string, so a DoneWith without a sprite looks the
  // same here as a plain Done.
  void DoneWith(eng::SpriteRef s) { got.push_back(s ? s.gameObject().name() : ""); }
  // Scenes refer to these handlers by the strings "Done" and "DoneWith" in actionName, so renaming
  // a handler means changing those strings too.
  ENG_REFLECT(Receiver, ENG_HANDLER(Done), ENG_HANDLER(DoneWith))
};

// A sprite to be rubbed. It starts red with alpha 0.3, values that a first fading step doesn't
// produce here, so a test can tell an untouched sprite (0.3) from one that has just been stepped
// (such as 0.995 or 0.005).
json sprite(const std::string& name, Vec3 at, float w = 1, float h = 1) {
  // In nlohmann json a braced list becomes an object when its elements are pairs starting with a
  // string, and an array otherwise. The brace depth therefore matters: the outer lists are
  // objects, while position, size and color stay arrays.
  return {{"name", name},
          {"position", {at.x, at.y, at.z}},
          {"components", {{"sprite", {{"image", "images/star.svg"}, {"size", {w, h}}, {"color", {1, 0, 0, 0.3}}}}}}};
}

// A draggable object with one behaviour of the given type. The collider is what lets a press reach
// it, and the sorting order of 10 is the resting value that the press and release tests compare
// with.
json tool(const std::string& name, const std::string& type, Vec3 at, json fields) {
  return {{"name", name},
          {"position", {at.x, at.y, at.z}},
          {"components",
           {{"sprite", {{"image", "images/towel.svg"}, {"size", {1, 1}}, {"sortingOrder", 10}}},
            {"collider3D", {{"size", {1, 1, 1}}}}}},
          {"behaviours", {{{"type", type}, {"fields", std::move(fields)}}}}};
}

// What every scene here shares: the receiver, a looping rubbing sound and a stars emitter.
json common() {
  // Built with json::array so that load() can append the objects of a case to it. Tools find these
  // three by name, so a case must not reuse Target, Rub or Stars for its own objects.
  return json::array({{{"name", "Target"}, {"behaviours", {{{"type", "Receiver"}}}}},
                      {{"name", "Rub"}, {"components", {{"sound", {{"clip", "sounds/rub.wav"}, {"loop", true}}}}}},
                      {{"name", "Stars"}, {"components", {{"particles", {{"looping", false}}}}}}});
}

// Adds the shared references to a tool's own fields. The argument is a copy, so the caller's json
// is unchanged. With {} it arrives as null, and the first assignment by key turns it into an
// object.
json wired(json fields, const std::string& action = "Done") {
  fields["sound"] = "Rub";
  fields["stars"] = "Stars";
  fields["targetObject"] = "Target";
  fields["actionName"] = action;
  return fields;
}

// A case runs load(), then grab(), then hold() or dragTo(), then letGo(). The frame that starts a
// press and the one that ends it are stepped inside grab() and letGo(), so the counts given to
// hold() and dragTo() are frames of dragging only.
class Tools : public ::testing::Test {
 protected:
  // The types are registered before the first load because scenes name their behaviours by type.
  Tools() {
    hw.registry().add<Receiver>();
    hw.registry().add<test::Probe>();
  }

  // Builds the scene from the shared objects plus those of the case and steps once, so the tools
  // have started before a press. The ASSERT leaves only this helper when it fails; the calling
  // test carries on.
  void load(json objects) {
    if (hw.world().pointer().held()) letGo();  // each case begins with a fresh press
    json all = common();
    for (auto& o : objects) all.push_back(o);
    hw.loadJson(json{{"objects", all}}.dump());
    hw.step();  // started
    ASSERT_TRUE(errors().empty()) << errors().front();
  }
  // Press on the tool's centre: pressBegan runs on this frame.
  void grab(const std::string& name) {
    // Pressing exactly on the object's position means that a later dragTo(p) brings the object
    // itself to p in x and y.
    hw.press(hw.obj(name).position());
    hw.step();
  }
  void hold(int frames) { hw.step(frames); }
  // The pointer moves before the first step, so the given number of frames all run at the new
  // place. One frame at a target inside a box is one rubbing frame.
  void dragTo(Vec3 p, int frames = 1) {
    hw.moveTo(p);
    hw.step(frames);
  }
  void letGo() {
    hw.release();
    hw.step();
  }
  // Looks the receiver up afresh, since a load brings a new one with an empty list. A reference
  // kept across a load or after destroying Target would dangle.
  std::vector<std::string>& got() { return hw.obj("Target").behaviour<Receiver>()->got; }
  float alpha(const std::string& name) { return hw.obj(name).sprite().color.a; }
  bool soundPlaying() { return hw.obj("Rub").sound().isPlaying(); }
  bool starsPlaying() { return hw.obj("Stars").particles().isPlaying(); }
  std::vector<std::string> errors() {
    std::vector<std::string> out;
    for (auto& l : hw.log().lines())
      if (l.level == eng::LogLevel::Error) out.push_back(l.text);
    return out;
  }

  test::HeadlessWorld hw;
};

// --- one sprite ------------------------------------------------------------------------------

struct SingleCase {
  // Alpha of the rubbed sprite after the first and after the 201st rubbing frame. The fade-out
  // tool shows 1 minus its counter and the fade-in tool the counter itself, so the last step
  // overshoots to about -0.005 or 1.005.
  const char* type;
  float firstAlpha, alpha201;
};

TEST_F(Tools, SingleToolsFadeFrameByFrameAndCompleteOnThe202ndRubbingFrame) {
  for (SingleCase c : {SingleCase{"DragAlphaDEC", 0.995f, -0.0049993f}, SingleCase{"DragAlphaIN", 0.005f, 1.0049993f}}) {
    SCOPED_TRACE(c.type);
    load({sprite("Mud", {3, 2, 0}),
          tool("Tool", c.type, {0, 0, 0}, wired({{"minX", -1}, {"minY", -1}, {"maxX", 1}, {"maxY", 1}, {"spr", "Mud"}}))});
    // Both types are read through their common base. The cast is unchecked and relies on tool()
    // putting its single behaviour at index 0.
    auto* t = static_cast<SingleAlphaTool*>(hw.obj("Tool").data().behaviours[0].get());
    grab("Tool");
    hold(1);  // a press held still inside the rectangle rubs
    eng::Color first = hw.obj("Mud").sprite().color;
    EXPECT_EQ((eng::Color{first.r, first.g, first.b, 1}), (eng::Color{1, 1, 1, 1})) << "the red tint gives way to white";
    EXPECT_FLOAT_EQ(first.a, c.firstAlpha);
    EXPECT_TRUE(soundPlaying());
    // Adding 0.005 as a float 200 times gives 0.9999992, just short of 1. That is why a 201st step
    // follows, and the tool notices the finished counter only on the frame after it.
    hold(199);
    EXPECT_NEAR(t->alphaVar, 0.9999992f, 1e-7f);
    hold(1);
    EXPECT_NEAR(t->alphaVar, 1.0049993f, 1e-7f);
    EXPECT_NEAR(alpha("Mud"), c.alpha201, 1e-7f);
    EXPECT_FALSE(t->chk);
    EXPECT_TRUE(got().empty());
    EXPECT_FALSE(starsPlaying());
    hold(1);  // the 202nd
    EXPECT_TRUE(t->chk);
    EXPECT_EQ(t->alphaVar, 1.0f);
    EXPECT_NEAR(alpha("Mud"), c.alpha201, 1e-7f) << "completion writes no colour";
    EXPECT_EQ(got(), std::vector<std::string>{""});
    EXPECT_FALSE(soundPlaying());
    EXPECT_TRUE(starsPlaying());
    // Neither holding on far past the end nor pressing again may send a second message, so both
    // are tried before the count is read.
    hold(300);
    letGo();
    grab("Tool");
    hold(100);
    EXPECT_EQ(got().size(), 1u) << "one message per tool per scene load";
    EXPECT_FALSE(soundPlaying()) << "done tools no longer sound";
    letGo();
    load({sprite("Mud", {3, 2, 0}),
          tool("Tool", c.type, {0, 0, 0}, wired({{"minX", -1}, {"minY", -1}, {"maxX", 1}, {"maxY", 1}, {"spr", "Mud"}}))});
    grab("Tool");
    // The tool is still held when this round ends. The letGo() at the top of load() releases it
    // before the next type is tried.
    hold(202);
    EXPECT_EQ(got().size(), 1u) << "a fresh load brings a fresh tool";
  }
}

// The rectangle spans -1 to 2 in x and -0.5 to 1.5 in y. One case sits on each of its four edges,
// and two sit 0.001 inside opposite corners, which shows that the comparison is strict.
TEST_F(Tools, APositionOnAnEdgeOfTheRectangleDoesNotRub) {
  struct Case {
    Vec3 at;
    bool rubs;
  };
  for (Case c : {Case{{-1, 0, 0}, false}, Case{{2, 0, 0}, false}, Case{{0, -0.5f, 0}, false}, Case{{0, 1.5f, 0}, false},
                 Case{{-0.999f, 1.499f, 0}, true}, Case{{1.999f, -0.499f, 0}, true}}) {
    SCOPED_TRACE(testing::Message() << c.at);
    load({sprite("Mud", {3, 2, 0}),
          tool("Tool", "DragAlphaDEC", c.at, wired({{"minX", -1}, {"minY", -0.5}, {"maxX", 2}, {"maxY", 1.5}, {"spr", "Mud"}}))});
    grab("Tool");
    hold(1);
    EXPECT_EQ(hw.obj("Tool").position(), c.at);
    // Exact comparison works because the counter is either untouched at 0 or holds one step of
    // 0.005.
    EXPECT_EQ(hw.obj("Tool").behaviour<DragAlphaDEC>()->alphaVar, c.rubs ? 0.005f : 0.0f);
    EXPECT_FLOAT_EQ(alpha("Mud"), c.rubs ? 0.995f : 0.3f);
    letGo();
  }
}

TEST_F(Tools, FadingPausesOutsideTheRectangleAndAcrossPressesAndTheSoundOutlastsTheRelease) {
  load({sprite("Mud", {3, 2, 0}),
        tool("Tool", "DragAlphaIN", {0, 0, 0}, wired({{"minX", -1}, {"minY", -1}, {"maxX", 1}, {"maxY", 1}, {"spr", "Mud"}}))});
  auto* t = hw.obj("Tool").behaviour<DragAlphaIN>();
  int moves = 0;
  // Counts the dragged frames independently of the fading counter, so the two can be compared at
  // the end.
  t->ActionMoveEvent.subscribe([&] { ++moves; });
  grab("Tool");
  hold(100);
  // The position is already outside on the first of these 50 frames. One stray rubbing frame would
  // add 0.005, far more than the tolerance of the next check.
  dragTo({3, 0, 0}, 50);  // outside: the counter waits
  EXPECT_NEAR(t->alphaVar, 0.5f, 1e-5f);
  EXPECT_LT(gap(hw.obj("Tool").position(), {3, 0, 0}), 1e-5f);
  letGo();
  EXPECT_TRUE(soundPlaying()) << "release does not stop the rubbing sound";
  EXPECT_LT(gap(hw.obj("Tool").position(), {3, 0, 0}), 1e-5f) << "DragAlphaIN stays where it was let go";
  EXPECT_TRUE(hw.world().pointer().cursorVisible());
  hw.press({3, 0, 0});
  hw.step();
  EXPECT_FALSE(hw.world().pointer().cursorVisible());
  dragTo({0, 0, 0}, 101);  // back inside at once: rubbing frames 101 to 201
  EXPECT_TRUE(got().empty());
  hold(1);
  EXPECT_EQ(got().size(), 1u);
  hold(20);
  // Gives 272 frames. The two press frames and the release frame add nothing, as they raise no
  // move event.
  EXPECT_EQ(moves, 100 + 50 + 102 + 20) << "every dragged frame raises ActionMoveEvent, inside or not, done or not";
}

// The fields name neither spr, sound nor stars. The counter alone decides completion, so the
// message still comes on frame 202.
TEST_F(Tools, UnsetSpriteSoundAndStarsAreSkippedAndTheToolStillCompletes) {
  load({tool("Tool", "DragAlphaDEC", {0, 0, 0},
             {{"minX", -1}, {"minY", -1}, {"maxX", 1}, {"maxY", 1}, {"targetObject", "Target"}, {"actionName", "Done"}})});
  grab("Tool");
  hold(202);
  EXPECT_EQ(got(), std::vector<std::string>{""});
  EXPECT_TRUE(errors().empty()) << errors().front();
}

// Covers two ways to have nobody to tell: the target was destroyed before the press, or the action
// name is empty. The tool still finishes and starts its stars, and no error is logged.
TEST_F(Tools, NoMessageWithoutALiveTargetOrAName) {
  for (bool destroyTarget : {true, false}) {
    json f = wired({{"minX", -1}, {"minY", -1}, {"maxX", 1}, {"maxY", 1}}, destroyTarget ? "Done" : "");
    load({tool("Tool", "DragAlphaDEC", {0, 0, 0}, f)});
    if (destroyTarget) hw.world().graph().destroy(hw.obj("Target"));
    grab("Tool");
    hold(202);
    EXPECT_TRUE(hw.obj("Tool").behaviour<DragAlphaDEC>()->chk);
    EXPECT_TRUE(starsPlaying());
    // got() looks up Target, which no longer exists in the round that destroyed it, so the list is
    // read only in the other round.
    if (!destroyTarget) {
      EXPECT_TRUE(got().empty());
    }
    EXPECT_TRUE(errors().empty()) << errors().front();
    letGo();
  }
}

// --- press and release -----------------------------------------------------------------------

TEST_F(Tools, EachToolReturnsToItsOwnPointWhenLetGo) {
  // Whether the type goes back on release, and if so whether it remembers its place relative to
  // the parent or in the world.
  struct Case {
    const char* type;
    bool returns, local;
  };
  for (Case c : {Case{"DragAlphaDEC", true, false}, Case{"DragAlphaIN", false, false}, Case{"DragAlphaDECMulti", true, false},
                 Case{"DragAlphaINCMulti", true, true}}) {
    SCOPED_TRACE(c.type);
    // The tool's local place is (0.5, 0.25, 0.3) under a parent at (1, 1, 2), so it starts at
    // (1.5, 1.25, 2.3) in the world. The nonzero z shows that a returning tool comes back with z
    // 0.
    json t = tool("Tool", c.type, {0.5f, 0.25f, 0.3f}, wired({}));
    json parent = {{"name", "Shelf"}, {"position", {1, 1, 2}}, {"children", {t}}};
    load({parent});
    GameObject obj = hw.obj("Tool");
    Vec3 world0 = obj.position();
    grab("Tool");
    // While held, three of the types raise their own sprite from 10 to 20; DragAlphaIN leaves it
    // at 10.
    EXPECT_EQ(obj.sprite().sortingOrder, std::string(c.type) == "DragAlphaIN" ? 10 : 20);
    bool raisesStars = std::string(c.type) == "DragAlphaDEC" || std::string(c.type) == "DragAlphaDECMulti";
    EXPECT_EQ(hw.obj("Stars").particles().sortingOrder, raisesStars ? 200 : 0);
    dragTo(world0 + Vec3{2, -1, 0}, 5);
    EXPECT_LT(gap(obj.position(), world0 + Vec3{2, -1, 0}), 1e-5f) << "x and y follow the finger, z stays";
    // Moving the parent separates the two ways of returning. A world return gives (1.5, 1.25, 0),
    // whereas a local return gives local (0.5, 0.25, 0), which is now (-0.5, 0.25, 2) in the
    // world.
    hw.obj("Shelf").setPosition({-1, 0, 2});  // the parent moves during the press
    // One more dragged frame puts the tool back under the finger after its parent moved, so the
    // place where DragAlphaIN stays is known.
    dragTo(world0 + Vec3{2.5f, -1, 0});
    letGo();
    EXPECT_EQ(obj.sprite().sortingOrder, 10);
    if (!c.returns) EXPECT_LT(gap(obj.position(), world0 + Vec3{2.5f, -1, 0}), 1e-5f);
    else if (c.local) EXPECT_EQ(obj.localPosition(), (Vec3{0.5f, 0.25f, 0}));
    else EXPECT_LT(gap(obj.position(), {world0.x, world0.y, 0}), 1e-6f);
  }
}

// setPosOnUP is a static that a press overwrites with the pressed tool's own place. That works
// because it is written before the release reads it. Pressing A again after B shows that B's value
// does not linger.
TEST_F(Tools, TwoDragAlphaDECToolsShareOneReturnPointAndEachStillGoesHome) {
  json f = wired({{"minX", -9}, {"minY", -9}, {"maxX", 9}, {"maxY", 9}});
  load({tool("A", "DragAlphaDEC", {-2, 1, 0}, f), tool("B", "DragAlphaDEC", {2, -1, 0}, f)});
  for (auto [name, home] : {std::pair{"A", Vec3{-2, 1, 0}}, std::pair{"B", Vec3{2, -1, 0}}, std::pair{"A", Vec3{-2, 1, 0}}}) {
    grab(name);
    EXPECT_EQ(DragAlphaDEC::setPosOnUP, (eng::Vec2{home.x, home.y}));
    dragTo({0, 0, 0}, 3);
    letGo();
    EXPECT_EQ(hw.obj(name).position(), home) << name;
  }
}

TEST_F(Tools, TheListenerListsAreRaisedInOrderAndTheCursorHidesOnlyWhileHeld) {
  load({tool("Tool", "DragAlphaDECMulti", {0, 0, 0}, wired({}))});
  auto* t = hw.obj("Tool").behaviour<DragAlphaDECMulti>();
  std::string seen;
  t->ActionDownEvent.subscribe([&] { seen += "d1 "; });
  // The ticket removes just the middle listener later on; the ones around it must keep their
  // order.
  auto ticket = t->ActionDownEvent.subscribe([&] { seen += "d2 "; });
  t->ActionDownEvent.subscribe([&] { seen += "d3 "; });
  t->ActionMoveEvent.subscribe([&] { seen += "m "; });
  t->ActionUpEvent.subscribe([&] { seen += "u "; });
  grab("Tool");
  EXPECT_FALSE(hw.world().pointer().cursorVisible());
  hold(2);
  letGo();
  EXPECT_TRUE(hw.world().pointer().cursorVisible());
  t->ActionDownEvent.unsubscribe(ticket);
  grab("Tool");
  letGo();
  // The frame of the press raises only down and that of the release only up. Two held frames give
  // two moves, and the second press, let go at once, gives none.
  EXPECT_EQ(seen, "d1 d2 d3 m m u d1 d3 u ");
}

// The release handling can't run on a tool that is gone, so the hidden cursor has to come back
// through the destruction itself, within one frame.
TEST_F(Tools, AToolDestroyedWhileHeldGivesTheCursorBack) {
  load({tool("Tool", "DragAlphaIN", {0, 0, 0}, wired({}))});
  grab("Tool");
  hold(3);
  hw.world().graph().destroy(hw.obj("Tool"));
  hold(1);
  EXPECT_TRUE(hw.world().pointer().cursorVisible());
}

// --- many sprites ----------------------------------------------------------------------------

// The marker rides on the tool, so both test points are the tool's position.
json multiTool(const std::string& name, const std::string& type, Vec3 at, json fields) {
  // The marker child has no position of its own, so it sits on the tool until a test moves it. Its
  // name is derived from the tool's, which keeps the rectSpr reference unique when two tools share
  // a scene.
  json t = tool(name, type, at, std::move(fields));
  t["children"] = {{{"name", name + "Tip"}, {"components", {{"sprite", {{"image", "images/star.svg"}, {"size", {0.1, 0.1}}}}}}}};
  t["behaviours"][0]["fields"]["rectSpr"] = name + "Tip";
  return t;
}

TEST_F(Tools, OnlyTheMiddleHalfOfASpriteCountsNeitherScaledNorRotated) {
  struct Case {
    Vec3 at;
    const char* more;  // "scale" or "rotation" of the sprite's object
    bool rubs;
  };
  // Spot: a 2 x 0.4 image centred at (1, 1): its box is 0.5 < x < 1.5, 0.9 < y < 1.1.
  for (Case c : {Case{{1.4f, 1.05f, 0}, "", true}, Case{{1.75f, 1, 0}, "", false}, Case{{1.5f, 1, 0}, "", false},
                 Case{{0.5f, 1, 0}, "", false}, Case{{1, 0.9f, 0}, "", false}, Case{{1, 1.1f, 0}, "", false},
                 Case{{1.75f, 1, 0}, "scale", false}, Case{{1, 1.5f, 0}, "rotation", false},
                 Case{{1.4f, 1.05f, 0}, "rotation", true}}) {
    // At x 1.75 the picture, which spans 0 to 2, is still under the tool, yet the box ends at 1.5.
    // Scaled by 3 the box would reach 2.5 and include that point. Turned by 90 degrees it would
    // exclude x 1.4. Both expectations show that the box ignores the transform.
    SCOPED_TRACE(testing::Message() << c.at << " " << c.more);
    json spot = sprite("Spot", {1, 1, 0}, 2, 0.4f);
    if (std::string(c.more) == "scale") spot["scale"] = {3, 3, 1};
    if (std::string(c.more) == "rotation") spot["rotation"] = 90;
    load({spot, multiTool("Soap", "DragAlphaDECMulti", c.at, wired({{"decreasingValue", 0.005}, {"spr1", "Spot"}}))});
    grab("Soap");
    hold(1);
    EXPECT_FLOAT_EQ(alpha("Spot"), c.rubs ? 0.995f : 0.3f);
    letGo();
  }
}

TEST_F(Tools, DecreasingValueSetsTheFrameOfCompletionAndNoneAtZeroOrBelow) {
  struct Case {
    float step;
    int completesOn;  // 0: never
  };
  // The counter must go above 1, not just reach it, and completion follows one frame later. With
  // 0.25 it is 1.0 after four frames and 1.25 after five, so the sixth completes. With 0 or a
  // negative step it does not get there.
  for (Case c : {Case{0.005f, 202}, Case{0.25f, 6}, Case{0.5f, 4}, Case{1, 3}, Case{0, 0}, Case{-0.1f, 0}}) {
    SCOPED_TRACE(c.step);
    load({sprite("Spot", {0, 0, 0}), multiTool("Soap", "DragAlphaDECMulti", {0, 0, 0},
                                               wired({{"decreasingValue", c.step}, {"spr1", "Spot"}}))});
    auto* t = hw.obj("Soap").behaviour<DragAlphaDECMulti>();
    grab("Soap");
    int frames = 0;
    // The cap ends the loop for the steps that don't complete; it lies well above the longest real
    // case of 202 frames.
    while (!t->chk1 && frames < 1000) {
      hold(1);
      ++frames;
    }
    EXPECT_EQ(t->chk1 ? frames : 0, c.completesOn);
    // With a step of 0 the tool still rubs: it writes 1 minus 0 as alpha and plays its sound, but
    // makes no progress.
    if (c.step == 0) {
      EXPECT_EQ(hw.obj("Spot").sprite().color, (eng::Color{1, 1, 1, 1})) << "opaque and white";
      EXPECT_TRUE(soundPlaying());
    }
    letGo();
  }
}

TEST_F(Tools, OverlappingSpritesStepTogetherEachWithItsOwnStepAndDirection) {
  // The sprites are 1 x 1, so their boxes reach 0.25 from the centre and (0.05, 0.05) lies in all
  // three. The brush waits at (3, 3), outside them, until it is dragged in.
  load({sprite("A", {0, 0, 0}), sprite("B", {0.1f, 0, 0}), sprite("C", {0, 0.1f, 0}),
        multiTool("Soap", "DragAlphaDECMulti", {0.05f, 0.05f, 0}, wired({{"decreasingValue", 0.02}, {"spr1", "A"}, {"spr7", "B"}})),
        multiTool("Brush", "DragAlphaINCMulti", {3, 3, 0}, wired({{"spr3", "C"}, {"spr4", "A"}}))});
  grab("Soap");
  hold(1);
  EXPECT_FLOAT_EQ(alpha("A"), 0.98f);
  EXPECT_FLOAT_EQ(alpha("B"), 0.98f);
  letGo();
  grab("Brush");
  dragTo({0.05f, 0.05f, 0});
  EXPECT_FLOAT_EQ(alpha("C"), 0.009f);
  // The brush writes 1 minus its own counter of 0.005 and does not go on from the 0.98 the soap
  // left. A slot's progress lives in the tool, not in the sprite.
  EXPECT_FLOAT_EQ(alpha("A"), 0.995f);
}

TEST_F(Tools, EverySlotOfTheBrushHasItsOwnTestPointStepDirectionAndMessage) {
  for (int slot = 1; slot <= DragAlphaINCMulti::kSlots; ++slot) {
    SCOPED_TRACE(slot);
    // Slots 1 and 2 test the marker's position and the others the tool's. Slots 1 to 3 fade in and
    // the rest fade out.
    bool atMarker = slot <= 2, fadesIn = slot <= 3;
    // Slot 3 steps by 0.009: 111 steps give 0.999 and 112 give 1.008, so it completes on frame
    // 113. The others step by 0.005 and take 202.
    int completesOn = slot == 3 ? 113 : 202;
    // The marker sits 1 to the right of the brush; the spot lies under one of the two.
    json brush = multiTool("Brush", "DragAlphaINCMulti", {0, 0, 0},
                           wired({{"spr" + std::to_string(slot), "Spot"}, {"sendObj", true}}, "DoneWith"));
    brush["children"][0]["position"] = {1, 0, 0};
    // The two test points are 1 apart and the box reaches only 0.25 from its centre, so a slot
    // that used the wrong point would not rub.
    load({sprite("Spot", {atMarker ? 1.0f : 0.0f, 0, 0}), brush});
    grab("Brush");
    hold(1);
    EXPECT_FLOAT_EQ(alpha("Spot"), fadesIn ? (slot == 3 ? 0.009f : 0.005f) : 0.995f);
    // Together with the frame already held this stops one short of completion, so the single frame
    // that follows has to bring the message.
    hold(completesOn - 2);
    EXPECT_TRUE(got().empty());
    hold(1);
    EXPECT_EQ(got(), std::vector<std::string>{slot == 1 ? "Spot" : ""}) << "only slot 1 passes its sprite";
    letGo();
  }
}

TEST_F(Tools, AnUnsetSlotChangesNothingForTheOthersAndTenSlotsSendTenMessagesOnce) {
  json f = wired({{"decreasingValue", 0.5}, {"sendObj", true}}, "DoneWith");
  json objects = json::array();
  for (int slot = 1; slot <= 10; ++slot) {
    objects.push_back(sprite("M" + std::to_string(slot), {0, 0, 0}));
    // M3 is in the scene but not wired to a slot, so its untouched alpha shows that an empty slot
    // does not reach for it.
    if (slot != 3) f["spr" + std::to_string(slot)] = "M" + std::to_string(slot);
  }
  objects.push_back(multiTool("Soap", "DragAlphaDECMulti", {0, 0, 0}, f));
  load(objects);
  grab("Soap");
  hold(50);
  // With a step of 0.5 the wired slots finish on the same frame, the fourth, and their messages
  // arrive in slot order.
  EXPECT_EQ(got(), (std::vector<std::string>{"M1", "M2", "M4", "M5", "M6", "M7", "M8", "M9", "M10"}));
  EXPECT_EQ(alpha("M3"), 0.3f);
  letGo();
  grab("Soap");
  hold(50);
  EXPECT_EQ(got().size(), 9u);

  f["spr3"] = "M3";
  // multiTool() took a copy of the fields, so the changed f reaches the scene only through a
  // rebuilt tool, which was pushed last.
  objects.back() = multiTool("Soap", "DragAlphaDECMulti", {0, 0, 0}, f);
  load(objects);
  grab("Soap");
  hold(4);
  EXPECT_EQ(got().size(), 10u);
}

TEST_F(Tools, WithoutAMarkerTheSlotsThatNeedItWaitAndTheOthersGoOn) {
  // Built with tool(), so rectSpr is not set. Slot 1 needs the marker and stays idle without an
  // error, while slot 4 tests the tool's own position and goes on.
  json brush = tool("Brush", "DragAlphaINCMulti", {0, 0, 0}, wired({{"spr1", "A"}, {"spr4", "B"}}));
  load({sprite("A", {0, 0, 0}), sprite("B", {0, 0, 0}), brush});
  grab("Brush");
  hold(1);
  EXPECT_EQ(alpha("A"), 0.3f);
  EXPECT_FLOAT_EQ(alpha("B"), 0.995f);
  EXPECT_TRUE(errors().empty()) << errors().front();
}

TEST_F(Tools, TheSoapMakesBubblesWhileHeldOnEveryPressAndNoOtherToolTouchesThem) {
  json bubbles = {{"name", "bubbles"}, {"components", {{"particles", {{"looping", true}}}}}};
  // The two names differ only in the case of their first letter; just the exact name "soap" drives
  // the bubbles.
  for (const char* name : {"soap", "Soap"}) {
    SCOPED_TRACE(name);
    load({bubbles, sprite("Spot", {0, 0, 0}), multiTool(name, "DragAlphaDECMulti", {0, 0, 0},
                                                        wired({{"decreasingValue", 0.5}, {"spr1", "Spot"}}))});
    bool soap = std::string(name) == "soap";
    for (int press = 0; press < 3; ++press) {  // the first press finishes the only slot
      grab(name);
      EXPECT_EQ(hw.obj("bubbles").particles().isPlaying(), soap);
      // Five frames outlast the slot, which completes on the fourth, so the bubbles are seen to
      // follow the press and not the rubbing.
      hold(5);
      EXPECT_EQ(hw.obj("bubbles").particles().isPlaying(), soap);
      letGo();
      EXPECT_FALSE(hw.obj("bubbles").particles().isPlaying());
    }
    EXPECT_TRUE(hw.obj(name).behaviour<DragAlphaDECMulti>()->chk1);
    if (!soap) {  // bubbles that the scene plays are left alone too
      hw.obj("bubbles").particles().play();
      grab(name);
      letGo();
      EXPECT_TRUE(hw.obj("bubbles").particles().isPlaying());
    }
  }
}

TEST_F(Tools, SoapWithoutBubblesIsOneErrorLinePerPressAndTheToolStillWorks) {
  load({sprite("Spot", {0, 0, 0}),
        multiTool("soap", "DragAlphaDECMulti", {0, 0, 0}, wired({{"decreasingValue", 0.5}, {"spr1", "Spot"}}))});
  auto* t = hw.obj("soap").behaviour<DragAlphaDECMulti>();
  int downs = 0;
  t->ActionDownEvent.subscribe([&] { ++downs; });
  for (int press = 1; press <= 2; ++press) {
    grab("soap");
    // Two frames outside the box come first. The four inside it then complete the slot during the
    // first press, although that press logged an error.
    dragTo({1, 1, 0}, 2);
    dragTo({0.01f, 0.01f, 0}, 4);
    letGo();
    EXPECT_EQ(errors().size(), static_cast<size_t>(press));
    // The error ends the search for the bubbles, not the press: the down listeners, the drag, the
    // release and the way home are checked below.
    EXPECT_EQ(errors().back(), "DragAlphaDECMulti.pressBegan: no scene object named \"bubbles\"");
  }
  EXPECT_EQ(downs, 2);
  EXPECT_TRUE(t->chk1);
  EXPECT_TRUE(hw.world().pointer().cursorVisible());
  EXPECT_EQ(hw.obj("soap").position(), (Vec3{0, 0, 0}));
}

TEST_F(Tools, AToolWithoutColliderOrSpriteSaysSoOnceWhenLoaded) {
  json t = tool("Towel", "DragAlphaDEC", {0, 0, 0}, wired({}));
  t["components"].erase("collider3D");
  t["components"].erase("sprite");
  // Loaded by hand because load() asserts that there are no errors. The lines are expected without
  // a single step, so they come from the loading itself.
  json all = common();
  all.push_back(t);
  hw.loadJson(json{{"objects", all}}.dump());
  EXPECT_EQ(errors(), (std::vector<std::string>{
                          "DragAlphaDEC on \"Towel\" has no collider, so no press reaches it",
                          "DragAlphaDEC on \"Towel\" has no sprite to raise while it is held"}));
}

TEST_F(Tools, AReceiverThatFailsCostsTheLaterSlotsNothing) {
  json f = wired({{"decreasingValue", 0.5}, {"spr1", "A"}, {"spr2", "B"}}, "Fail");
  f["targetObject"] = "Failing";
  load({sprite("A", {0, 0, 0}), sprite("B", {0, 0, 0}), {{"name", "Failing"}, {"behaviours", {{{"type", "Probe"}}}}},
        multiTool("Soap", "DragAlphaDECMulti", {0, 0, 0}, f)});
  auto* t = hw.obj("Soap").behaviour<DragAlphaDECMulti>();
  int moves = 0;
  t->ActionMoveEvent.subscribe([&] { ++moves; });
  grab("Soap");
  // The move event is raised on the fourth frame as well, although both messages fail on it, so
  // the count is four.
  hold(4);  // both slots complete on the fourth rubbing frame
  EXPECT_TRUE(t->chk1);
  EXPECT_TRUE(t->chk2) << "the second slot still completes";
  EXPECT_EQ(moves, 4);
  EXPECT_EQ(errors(), (std::vector<std::string>(2, "message Fail: no scene object named \"Missing\"")));
}

}  // namespace
