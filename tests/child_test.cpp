// The workshop as a child meets it with no script: each hint's tip points into the zone where its
// tool counts, every tool is big enough for a finger at every shape, and a child who only taps what
// moves and takes each tool to where its arrow points gets from the title to the final screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/world/world.h"
#include "game/workshop/Drag.h"
#include "tests/support/headless_world.h"
#include "tests/support/shapes.h"

using eng::GameObject;
using eng::Vec3;
using test::HeadlessWorld;

namespace {

// The hint arrow's drawn tip, at rest: arrow.svg has it at 150 of its 160 high, under its centre.
// The bob (DownArrowEffect) takes it 0.2 lower and back.
Vec3 arrowTip(GameObject arrow) { return arrow.position() - Vec3{0, arrow.sprite().size.y * (150 - 80) / 160.0f, 0}; }
constexpr float kBob = 0.2f;

struct Box {
  float x0, y0, x1, y1;
};

Box colliderBox(GameObject o) {
  Vec3 p = o.position();
  eng::Vec2 s = eng::editCollider2D(o).size;
  return {p.x - s.x / 2, p.y - s.y / 2, p.x + s.x / 2, p.y + s.y / 2};
}

Box spriteBox(GameObject o) {
  eng::Bounds b = o.spriteWorldBounds();
  return {b.min.x, b.min.y, b.max.x, b.max.y};
}

using test::Shape;
using test::kShapes;

// 48 dp (0.3 inch) in world units on a 6-inch phone of this shape, whose view height the camera sets.
float fingerUnits(const eng::Camera& cam) {
  double w = cam.screenWidth(), h = cam.screenHeight();
  double inchesTall = 6.0 * h / std::hypot(w, h);
  double viewHeight = std::abs(cam.screenToWorld({0, 0}).y - cam.screenToWorld({0, float(h)}).y);
  return float(0.3 / inchesTall * viewHeight);
}

}  // namespace

// Where each task counts, and where its hint's tip points, at rest and at the low end of its bob:
// inside, with at least a quarter of the tool's drawn size to spare each way, so a tool dropped
// where the arrow shows counts.
TEST(ChildHints, EachArrowsTipPointsIntoItsTasksZoneWithAQuarterOfTheToolToSpare) {
  HeadlessWorld hw;
  hw.loadScene("workshop");
  hw.step();
  struct Task {
    const char* task;
    const char* arrow;
    const char* tool;
    Box zone;
  };
  const Task tasks[] = {
      {"wash", "arrow", "Towel", {0.61f, -2.11f, 1.72f, -1.21f}},
      {"weld", "arrow", "WeldingInstrument", colliderBox(hw.obj("WeldZone"))},
      {"pump", "Arrow", "Pump", spriteBox(hw.obj("Sprite"))},
      {"oil", "Arrrow", "bottle", {-0.88f, -0.557f, -0.149f, 0.878f}},
  };
  for (const Task& t : tasks) {
    Vec3 rest = arrowTip(hw.obj(t.arrow));
    eng::Vec2 size = hw.obj(t.tool).sprite().size;
    float mx = size.x / 4, my = size.y / 4;
    for (float drop : {0.0f, kBob}) {
      float x = rest.x, y = rest.y - drop;
      EXPECT_GE(x - t.zone.x0, mx) << t.task << ": the tip (" << x << ", " << y << ") is too near the zone's left";
      EXPECT_GE(t.zone.x1 - x, mx) << t.task << ": the tip (" << x << ", " << y << ") is too near the zone's right";
      EXPECT_GE(y - t.zone.y0, my) << t.task << ": the tip (" << x << ", " << y << ") is too near the zone's bottom";
      EXPECT_GE(t.zone.y1 - y, my) << t.task << ": the tip (" << x << ", " << y << ") is too near the zone's top";
    }
  }
  // The mud the child is asked to wash lies inside the wash window.
  for (const char* mud : {"Mud1", "Mud2", "Mud3"}) {
    Box b = spriteBox(hw.obj(mud));
    EXPECT_TRUE(b.x0 > 0.61f && b.x1 < 1.72f && b.y0 > -2.11f && b.y1 < -1.21f)
        << mud << " is drawn outside the wash window: [" << b.x0 << ", " << b.x1 << "] x [" << b.y0 << ", " << b.y1 << "]";
  }
}

// A finger of 48 dp pressed anywhere within that square round a tool's press point catches the
// tool, at every shape on a 6-inch phone; the torch's trigger-entering body stays its thin one.
TEST(ChildHints, EveryToolIsCaughtByA48DpFingerAtEveryShape) {
  for (const Shape& shape : kShapes) {
    HeadlessWorld hw;
    hw.world().camera().setScreen(shape.width, shape.height);
    hw.loadScene("workshop");
    hw.step();
    const float half = fingerUnits(hw.world().camera()) / 2;
    for (const char* tool : {"Towel", "WeldingInstrument", "Pump", "bottle"}) {
      GameObject o = hw.obj(tool);
      o.setPosition({-3, 0.5f, 0});  // clear of every other collider
      Vec3 c = hw.world().presses().pressPoint(o);
      for (float dx : {-half, half})
        for (float dy : {-half, half}) {
          GameObject picked = hw.world().presses().pick(hw.world().camera().worldToScreen({c.x + dx, c.y + dy, 0}));
          EXPECT_TRUE(picked.alive() && picked.name() == tool)
              << tool << " at " << shape.name << " misses a press " << dx << ", " << dy << " from its press point ("
              << 2 * half << " units is 48 dp)";
        }
      o.setPosition({30, 30, 0});
    }
    const eng::Collider2D& torch = eng::editCollider2D(hw.obj("WeldingInstrument"));
    EXPECT_LE(torch.size.y, 0.66f + 1e-6f) << "the torch's body, which enters the weld trigger, grew";
  }
}

namespace {

// A child with no script: taps the biggest enabled button that moves (for attention) once it is
// wholly on screen; when a tool it has not tried comes to rest in view with its arrow shown, grabs
// it, takes it to where the arrow's tip points at rest and rubs there, a finger's width either
// side, for 6 s.
struct Child {
  Child(HeadlessWorld& w, float fingerWidth) : hw(w), finger(fingerWidth) {}
  HeadlessWorld& hw;
  float finger;
  std::map<std::string, Vec3> lastPose;
  std::map<std::string, Vec3> restTip;
  std::map<std::string, double> grabbedAt;
  std::vector<std::string> tried;
  enum class Doing { Looking, Tapping, Reaching, Rubbing } doing = Doing::Looking;
  GameObject tool;
  Vec3 from, to;
  double since = 0;
  int lastScene = -1;

  struct Task {
    const char* tool;
    const char* arrow;
  };
  static constexpr Task kTasks[] = {{"Towel", "arrow"}, {"WeldingInstrument", "arrow"}, {"Pump", "Arrow"}, {"bottle", "Arrrow"}};

  eng::Camera& cam() { return hw.world().camera(); }
  Box view() {
    Vec3 a = cam().screenToWorld({0, 0}), b = cam().screenToWorld({float(cam().screenWidth()), float(cam().screenHeight())});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  }
  bool wholeInView(GameObject o) {
    Box v = view(), b = spriteBox(o);
    return o.lossyScale().x != 0 && b.x0 >= v.x0 && b.x1 <= v.x1 && b.y0 >= v.y0 && b.y1 <= v.y1;
  }
  bool moved(GameObject o) {
    Vec3 pose = o.position() + o.localScale() * 10 + o.eulerAngles() * 0.01f;
    auto it = lastPose.find(o.name());
    bool m = it != lastPose.end() && (std::abs(it->second.x - pose.x) + std::abs(it->second.y - pose.y) +
                                      std::abs(it->second.z - pose.z)) > 1e-5f;
    lastPose[o.name()] = pose;
    return m;
  }

  void act() {
    eng::World& w = hw.world();
    if (w.scenes().sceneIndex() != lastScene) {
      lastScene = w.scenes().sceneIndex();
      lastPose.clear();
      restTip.clear();
    }
    if (w.scenes().sceneIndex() == 2 && restTip.empty())
      for (const char* a : {"arrow", "Arrow", "Arrrow"}) restTip[a] = arrowTip(w.graph().find(a));
    std::map<std::string, bool> toolMoved;
    if (w.scenes().sceneIndex() == 2)
      for (const Task& task : kTasks) toolMoved[task.tool] = moved(w.graph().find(task.tool));
    std::vector<GameObject> buttons;
    for (GameObject o : w.graph().objectsInOrder())
      if (o.hasButton() && o.activeInHierarchy() && o.hasSprite() && moved(o) && o.button().enabled && wholeInView(o))
        buttons.push_back(o);
    const double t = hw.time();
    switch (doing) {
      case Doing::Looking:
        if (w.scenes().sceneIndex() == 2)
          for (const Task& task : kTasks) {
            GameObject o = w.graph().find(task.tool), arrow = w.graph().find(task.arrow);
            bool done = std::find(tried.begin(), tried.end(), task.tool) != tried.end();
            if (done || !wholeInView(o) || arrow.localScale().x == 0 || toolMoved[task.tool]) continue;
            if (!o.behaviour<Drag>()) continue;  // not handed to the child yet
            tool = o;
            tried.push_back(task.tool);
            grabbedAt[task.tool] = t;
            from = w.presses().pressPoint(o);
            to = restTip[task.arrow] + (from - o.position());
            hw.press(from);
            doing = Doing::Reaching, since = t;
            return;
          }
        if (!buttons.empty()) {
          // Of what moves, the biggest catches the eye: Play rather than a side game or More.
          auto area = [](GameObject o) {
            Box b = spriteBox(o);
            return (b.x1 - b.x0) * (b.y1 - b.y0);
          };
          GameObject biggest = *std::max_element(buttons.begin(), buttons.end(),
                                                 [&](GameObject a, GameObject b) { return area(a) < area(b); });
          hw.press(w.presses().pressPoint(biggest));
          doing = Doing::Tapping;
        }
        return;
      case Doing::Tapping:
        hw.release();
        doing = Doing::Looking;
        return;
      case Doing::Reaching: {
        float k = float(std::min(1.0, (t - since) / 0.6));
        hw.moveTo(from + (to - from) * k);
        if (k >= 1) doing = Doing::Rubbing, since = t;
        return;
      }
      case Doing::Rubbing: {
        // To and fro, a finger's width either side, a stroke a second each way.
        double phase = std::fmod(t - since, 2.0);
        float s = float(phase < 1 ? phase * 2 - 1 : 3 - phase * 2);
        hw.moveTo(to + Vec3{s * finger, 0, 0});
        if (t - since >= 6) {
          hw.release();
          doing = Doing::Looking;
        }
        return;
      }
    }
  }
};

}  // namespace

// From the title, playing as above, one try per task: the final screen comes at every shape, and
// each task's first try is done within its 6 s of rubbing (the wash at least needs 202 frames in
// its window).
TEST(ChildPlays, FromTheTitleTappingWhatMovesAndTakingEachToolWhereItsArrowPointsReachesTheFinalScreen) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    HeadlessWorld hw;
    hw.world().camera().setScreen(shape.width, shape.height);
    hw.loadScene(0);
    Child child{hw, fingerUnits(hw.world().camera())};
    std::map<std::string, double> doneAt;
    auto note = [&](const char* task, bool done) {
      if (done && child.grabbedAt.count(task) && !doneAt.count(task)) doneAt[task] = hw.time();
    };
    while (hw.time() < 240 && hw.world().scenes().sceneIndex() != 3) {
      if (!hw.world().paused()) child.act();
      hw.step();
      if (hw.world().scenes().sceneIndex() != 2) continue;
      note("Towel", hw.obj("Weldingbutton").button().enabled);
      bool entered = false;
      for (auto& l : hw.log().lines()) entered |= l.text == "Trigger WeldingInstrument";
      note("WeldingInstrument", entered);
      note("Pump", !hw.obj("Pump").behaviour<Drag>());
      note("bottle", hw.obj("Oilbottle").localScale().x == 1);
    }
    ASSERT_EQ(hw.world().scenes().sceneIndex(), 3) << "the child is stuck in scene " << hw.world().scenes().sceneIndex() << " at "
                                          << hw.time() << " s, having tried " << child.tried.size() << " tools";
    for (const Child::Task& task : Child::kTasks) {
      ASSERT_TRUE(child.grabbedAt.count(task.tool) && doneAt.count(task.tool)) << task.tool;
      double took = doneAt[task.tool] - child.grabbedAt[task.tool];
      EXPECT_LT(took, 0.6 + 6) << task.tool << ": the first try is not done within its reach and 6 s of rubbing";
      std::printf("[ child    ] %-6s %-18s first try done %.2f s after the grab\n", shape.name, task.tool, took);
    }
    EXPECT_EQ(test::errorCount(hw.log()), 0);
  }
}

// Where the repair puts the tools away, at every shape once the repair is over, nothing is cut by
// the screen's edge: each tool, and the torch's toolbox, is out of view, or wholly in view with no
// cover in front (in its drawn place), or, where the edge falls in its corner, wholly behind the
// cupboard or chest that stands in front of it there. The covers keep out of the 10 x 6.6 area
// where play happens, and follow the screen when it changes shape.
TEST(ChildPlays, NothingPutAwayIsCutByTheScreensEdgeAtAnyShape) {
  enum Want { Off, Shown, Covered };
  struct Row {
    const char* shape;
    Want towel, pump, bottle, oilbottle, torch, toolbox;
  };
  const Row rows[] = {
      {"4:3", Off, Off, Off, Off, Off, Off},
      {"3:2", Off, Off, Off, Off, Off, Off},
      {"16:10", Off, Off, Off, Off, Off, Off},
      {"16:9", Off, Covered, Covered, Covered, Off, Off},
      {"18:9", Covered, Shown, Shown, Shown, Off, Covered},
      {"19.5:9", Shown, Shown, Shown, Shown, Covered, Covered},
      {"20:9", Shown, Shown, Shown, Shown, Covered, Covered},
      {"21:9", Shown, Shown, Shown, Shown, Covered, Covered},
  };
  const char* const kCovers[] = {"CupboardLeft", "CupboardRight", "ToolChest"};
  auto viewOf = [](const eng::Camera& cam) {
    eng::Vec3 a = cam.screenToWorld({0, 0});
    eng::Vec3 b = cam.screenToWorld({float(cam.screenWidth()), float(cam.screenHeight())});
    return Box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  };
  auto inside = [](Box in, Box out) { return in.x0 >= out.x0 && in.x1 <= out.x1 && in.y0 >= out.y0 && in.y1 <= out.y1; };
  auto meets = [](Box a, Box b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; };
  auto print = [](Box b) {
    char text[96];
    std::snprintf(text, sizeof text, "[%.3f, %.3f] x [%.3f, %.3f]", b.x0, b.x1, b.y0, b.y1);
    return std::string(text);
  };
  for (const Row& row : rows) {
    const Shape& shape = *std::find_if(std::begin(kShapes), std::end(kShapes),
                                       [&](const Shape& s) { return std::string(s.name) == row.shape; });
    SCOPED_TRACE(shape.name);
    HeadlessWorld hw;
    hw.world().camera().setScreen(shape.width, shape.height);
    hw.loadScene(0);
    hw.play("scripts/playthrough.txt", 59.4);
    hw.runUntil(66);
    ASSERT_EQ(hw.world().scenes().sceneIndex(), 2);
    const Box view = viewOf(hw.world().camera());
    const std::pair<const char*, Want> things[] = {{"Towel", row.towel},         {"Pump", row.pump},
                                                   {"bottle", row.bottle},       {"Oilbottle", row.oilbottle},
                                                   {"WeldingInstrument", row.torch}, {"ToolboxFront", row.toolbox}};
    for (auto [name, want] : things) {
      GameObject o = hw.obj(name);
      const Box r = spriteBox(o);
      const Box seen{std::max(r.x0, view.x0), std::max(r.y0, view.y0), std::min(r.x1, view.x1), std::min(r.y1, view.y1)};
      const bool off = !meets(r, view);
      std::string coveredBy, inFront;
      for (const char* cover : kCovers) {
        GameObject c = hw.obj(cover);
        if (c.sprite().sortingOrder <= o.sprite().sortingOrder) continue;  // drawn behind it
        if (!off && inside(seen, spriteBox(c))) coveredBy = cover;
        if (meets(r, spriteBox(c)) && meets(spriteBox(c), view)) inFront = cover;
      }
      const bool got = want == Off ? off : want == Shown ? inside(r, view) && inFront.empty() : !off && !coveredBy.empty();
      EXPECT_TRUE(got) << name << " at " << print(r) << " in the view " << print(view) << " should be "
                       << (want == Off ? "out of view" : want == Shown ? "wholly shown" : "behind a cover")
                       << (inFront.empty() ? "" : ", and " + inFront + " is in front of it");
      EXPECT_TRUE(off || inside(r, view) || !coveredBy.empty()) << name << " is cut by the screen's edge";
    }
    for (const char* cover : kCovers) {
      const Box c = spriteBox(hw.obj(cover));
      EXPECT_FALSE(meets(c, view) && meets(c, {-5, -3.3f, 5, 3.3f})) << cover << " at " << print(c) << " reaches into play";
    }
    Box torch = spriteBox(hw.obj("WeldingInstrument")), front = spriteBox(hw.obj("ToolboxFront"));
    EXPECT_TRUE(torch.x0 >= front.x0 && torch.x1 <= front.x1 && torch.y0 >= front.y0 && torch.y0 < front.y1)
        << "the torch is not in its toolbox";
    // A window made wider after the repair: the oil corner comes out from behind its cupboard.
    if (std::string(row.shape) == "16:9") {
      hw.world().camera().setScreen(2520, 1080);
      hw.step();
      const Box wide = viewOf(hw.world().camera());
      EXPECT_FALSE(meets(spriteBox(hw.obj("CupboardLeft")), wide)) << "the left cupboard stays in the wider view";
      EXPECT_TRUE(inside(spriteBox(hw.obj("Oilbottle")), wide));
    }
  }
}

namespace {

// What a child takes in from one showing of bath time's hand: where it took hold, where it came
// to rest, and the way it then rubbed until it went (positions only; the child never sees a slot).
struct Shown {
  Vec3 grab, rest;
  std::vector<Vec3> rub;
};

// Waits for the hand until it shows or `over` says there is nothing more to wait for.
template <class Over>
std::optional<Shown> watchTheHand(HeadlessWorld& hw, GameObject hand, Over over) {
  for (; hand.localScale().x < 1; hw.step())
    if (over()) return std::nullopt;
  std::vector<Vec3> path;
  for (; hand.localScale().x >= 1; hw.step()) path.push_back(hand.position());
  auto still = [&](size_t i) { return std::abs(path[i].x - path[i - 1].x) + std::abs(path[i].y - path[i - 1].y) < 1e-5f; };
  size_t i = 1;
  while (i < path.size() && still(i)) ++i;  // not yet under way
  while (i < path.size() && !still(i)) ++i;  // carrying the tool
  if (i >= path.size()) return std::nullopt;
  return Shown{path.front(), path[i], std::vector<Vec3>(path.begin() + long(i), path.end())};
}

}  // namespace

// Bath time as a child meets it, with no script and only the hand to copy: the child watches one
// showing, takes hold where the hand took hold, drags to where it came to rest in 0.3 s and rubs
// there as it rubbed, over and over, until the tool in its hand is put away (or 15 s, when it
// gives up), lets go and watches again. It never aims anywhere the hand did not go.
TEST(ChildPlays, BathTimeCopyingTheHandIsDoneWithinFortyFiveSecondsAtEveryShape) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    HeadlessWorld hw;
    hw.world().camera().setScreen(shape.width, shape.height);
    hw.loadScene(0);
    hw.runFor(9);
    hw.tap("Bath_Button");
    for (int i = 0; i < 600 && hw.world().scenes().sceneName() != "bath"; ++i) hw.step();
    ASSERT_EQ(hw.world().scenes().sceneName(), "bath");
    hw.step();
    const double began = hw.time();
    GameObject hand = hw.obj("Hint"), replay = hw.obj("Replay_button");
    int turns = 0;
    while (replay.localScale().x < 1 && hw.time() - began < 90) {
      std::optional<Shown> seen =
          watchTheHand(hw, hand, [&] { return replay.localScale().x >= 1 || hw.time() - began >= 90; });
      if (!seen) break;
      GameObject tool = hw.world().presses().pick(hw.world().camera().worldToScreen(seen->grab));
      ASSERT_TRUE(tool.alive()) << "the hand took hold of nothing at (" << seen->grab.x << ", " << seen->grab.y << ")";
      hw.press(seen->grab);
      hw.step();
      for (int f = 1; f <= 18; ++f) {
        hw.moveTo(seen->grab + (seen->rest - seen->grab) * (f / 18.0f));
        hw.step();
      }
      const double rubbing = hw.time();
      for (size_t f = 0; tool.localScale().x >= 1 && hw.time() - rubbing < 15; ++f) {
        hw.moveTo(seen->rub[f % seen->rub.size()]);
        hw.step();
      }
      hw.release();
      hw.step();
      ++turns;
      std::printf("[ child    ] %-6s turn %d: %-6s held %.1f s, %.1f s in\n", shape.name, turns, tool.name().c_str(),
                  hw.time() - rubbing, hw.time() - began);
    }
    const double took = hw.time() - began;
    std::printf("[ child    ] %-6s bath time done in %.1f s, %d turns\n", shape.name, took, turns);
    EXPECT_EQ(replay.localScale().x, 1) << "not done after " << took << " s";
    EXPECT_LE(took, 45) << turns << " turns";
    EXPECT_EQ(test::errorCount(hw.log()), 0);
  }
}
