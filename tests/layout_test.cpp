// Every screen at every phone shape from 4:3 to 21:9, by positions and the camera's visible area:
// what a screen moves into view is wholly on screen, what waits is wholly off it, and scenery
// covers the whole view at every moment (no flat band of the clear colour), each part of it once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdio>
#include <string>
#include <vector>

#include "adnet/test_ads.h"
#include "engine/world/world.h"
#include "tests/support/headless_world.h"
#include "tests/support/shapes.h"

using eng::GameObject;
using eng::Vec3;
using test::HeadlessWorld;

namespace {

using test::Shape;
using test::kShapes;
using test::Rect;


std::string show(const Rect& r) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "[%.3f, %.3f] x [%.3f, %.3f]", r.x0, r.x1, r.y0, r.y1);
  return buf;
}

Rect visibleArea(const eng::Camera& cam) {
  Vec3 a = cam.screenToWorld({0, 0});
  Vec3 b = cam.screenToWorld({float(cam.screenWidth()), float(cam.screenHeight())});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

Rect spriteRect(GameObject o) {
  eng::Bounds b = o.spriteWorldBounds();
  return {b.min.x, b.min.y, b.max.x, b.max.y};
}

// The object's sprite and, with `tree`, the sprites of everything under it; hidden ones count not.
bool drawnRect(GameObject o, bool tree, Rect& out, bool& any) {
  if (o.hasSprite() && o.sprite().visible && o.lossyScale().x != 0 && o.lossyScale().y != 0) {
    Rect r = spriteRect(o);
    out = any ? Rect{std::min(out.x0, r.x0), std::min(out.y0, r.y0), std::max(out.x1, r.x1), std::max(out.y1, r.y1)} : r;
    any = true;
  }
  if (tree)
    for (int i = 0; i < o.childCount(); ++i) drawnRect(o.child(i), true, out, any);
  return any;
}

enum class Want { Whole, Off };

struct Watch {
  const char* object;
  bool tree;  // with its children
  double from, to;
  Want want;
};

struct Screen {
  const char* scene;
  double seconds;
  std::vector<Watch> watches;
  // Every button the scene holds, found in it, is whole from `buttonsFrom` on (none when negative).
  double buttonsFrom = -1;
};

// Times are game seconds from the scene's start; each is checked on every frame in the range.
const Screen kScreens[] = {
    {"menu",
     10,
     {{"Title", false, 0, 0, Want::Off},
      {"Title", false, 1, 10, Want::Whole},
      {"Tracter", true, 0, 0, Want::Off},
      {"Tracter", true, 8, 10, Want::Whole}},
     0},
    {"story",
     16,
     {{"Tracter", true, 0, 0, Want::Off},
      {"Tracter", false, 3, 16, Want::Whole},
      // Hidden until the crash; once it has first arrived (the bounce's first touch, 3 + 5 / 2.75 s)
      // it stays whole through both hops and the pulse.
      {"Next_Buttton", false, 0, 3, Want::Off},
      {"Next_Buttton", false, 4.85, 16, Want::Whole},
      {"Trala", true, 15, 16, Want::Off},
      {"Back_button", false, 0, 16, Want::Whole},
      {"Previous_Button", false, 0, 16, Want::Whole},
      {"Next_Button", false, 0, 16, Want::Whole}}},
    {"parents",
     2,
     {{"Panel", false, 0, 2, Want::Whole}},
     0},
    {"final",
     20,
     {{"CleanTractor", true, 0, 20, Want::Whole},
      {"Home_button", false, 3, 20, Want::Whole},
      {"Replay_button", false, 3, 20, Want::Whole}}},
};

// Scenery: every sprite drawn under the scene's objects (sorting order -10 and below).
std::vector<Rect> sceneryRects(HeadlessWorld& hw) {
  std::vector<Rect> out;
  for (GameObject o : hw.world().graph().objectsInOrder())
    if (o.hasSprite() && o.sprite().sortingOrder <= -10 && o.sprite().visible && o.activeInHierarchy())
      out.push_back(spriteRect(o));
  return out;
}

// How many scenery pictures a point of the view lies in: 0 shows the clear colour, 2 is drawn twice.
// Neighbouring tiles overlap by a seam (0.005 to 0.025 units, a few pixels) so none shows a gap; a point
// within a seam of a tile's edge is not counted against it.
int sceneryLayers(const std::vector<Rect>& scenery, float x, float y, float seam) {
  int n = 0;
  for (const Rect& r : scenery)
    if (x >= r.x0 + seam && x <= r.x1 - seam && y >= r.y0 && y <= r.y1) ++n;
  return n;
}

bool bgRestsAtKickOffEnd(HeadlessWorld& hw) {
  for (GameObject o : hw.world().graph().objectsInOrder())
    if (o.name() == "BG") return std::abs(o.position().x - -9.170314f) < 1e-4f;
  return false;
}

}  // namespace

TEST(Layout, TheLeastVisibleAreaIsTenBySixPointSixAndTheMostFifteenPointFourBySevenPointFive) {
  eng::Camera cam;
  float minW = 1e9f, minH = 1e9f, maxW = 0, maxH = 0;
  for (const Shape& s : kShapes) {
    cam.setScreen(s.width, s.height);
    Rect v = visibleArea(cam);
    EXPECT_NEAR(v.x0 + v.x1, 0, 1e-4) << s.name << ": centred";
    EXPECT_NEAR(v.y0 + v.y1, 0, 1e-4) << s.name << ": centred";
    EXPECT_NEAR((v.x1 - v.x0) / (v.y1 - v.y0), float(s.width) / float(s.height), 1e-4) << s.name << ": the screen's shape";
    minW = std::min(minW, v.x1 - v.x0), minH = std::min(minH, v.y1 - v.y0);
    maxW = std::max(maxW, v.x1 - v.x0), maxH = std::max(maxH, v.y1 - v.y0);
  }
  EXPECT_NEAR(minW, 10, 1e-3);
  EXPECT_NEAR(minH, 6.6, 1e-3);
  EXPECT_NEAR(maxW, 15.4, 1e-3) << "at 21:9";
  EXPECT_NEAR(maxH, 7.5, 1e-3) << "at 4:3";
}

TEST(Layout, AtEveryShapeWhatComesIntoViewIsWholeWhatWaitsIsOffAndSceneryFillsTheViewOnce) {
  for (const Screen& screen : kScreens) {
    for (const Shape& shape : kShapes) {
      SCOPED_TRACE(std::string(screen.scene) + " at " + shape.name);
      HeadlessWorld hw;
      hw.world().camera().setScreen(shape.width, shape.height);
      hw.loadScene(screen.scene);
      const Rect view = visibleArea(hw.world().camera());
      std::vector<Watch> watches = screen.watches;
      std::vector<std::string> buttons;  // kept for the watches' names
      if (screen.buttonsFrom >= 0) {
        for (GameObject o : hw.world().graph().objectsInOrder())
          if (o.hasButton()) buttons.push_back(o.name());
        EXPECT_FALSE(buttons.empty()) << "no button found in the scene";
        for (const std::string& b : buttons) watches.push_back({b.c_str(), false, screen.buttonsFrom, screen.seconds, Want::Whole});
      }
      std::vector<int> failures(watches.size(), 0);
      double nextCover = 0;
      int uncovered = 0, twice = 0;
      while (true) {
        hw.step();
        double t = hw.time();
        for (size_t i = 0; i < watches.size(); ++i) {
          const Watch& w = watches[i];
          if (t + 1e-9 < w.from || t > w.to + 1e-9 || failures[i] > 0) continue;
          Rect r{};
          bool any = false;
          if (!drawnRect(hw.obj(w.object), w.tree, r, any)) continue;
          bool ok = w.want == Want::Whole ? view.contains(r) : !view.overlaps(r);
          if (!ok) {
            ++failures[i];
            ADD_FAILURE() << w.object << (w.want == Want::Whole ? " is not wholly on screen" : " shows") << " at "
                          << t << " s: " << show(r) << " in view " << show(view);
          }
        }
        if (t + 1e-9 >= nextCover && uncovered == 0 && twice == 0) {
          nextCover += 0.25;
          const int n = 24;
          const std::vector<Rect> scenery = sceneryRects(hw);
          // The kick-off stops "BG" at -9.170314 a moment (0.43 s) before "BG1" reaches the centre:
          // for that moment the rules themselves lay the copies up to 0.44 units over each other.
          const float seam = bgRestsAtKickOffEnd(hw) ? 0.23f : 0.03f;
          for (int ix = 0; ix <= n && uncovered == 0 && twice == 0; ++ix)
            for (int iy = 0; iy <= n && uncovered == 0 && twice == 0; ++iy) {
              float x = view.x0 + (view.x1 - view.x0) * ix / n, y = view.y0 + (view.y1 - view.y0) * iy / n;
              if (sceneryLayers(scenery, x, y, 0) == 0) {
                ++uncovered;
                ADD_FAILURE() << "no scenery at (" << x << ", " << y << ") at " << t << " s, view " << show(view);
              }
              if (sceneryLayers(scenery, x, y, seam) > 1) {
                ++twice;
                ADD_FAILURE() << "scenery drawn twice at (" << x << ", " << y << ") at " << t << " s, view " << show(view);
              }
            }
        }
        if (t + 1e-9 >= screen.seconds) break;
      }
    }
  }
}

// The workshop played through by its script at every shape, up to the Next button at rest: the task
// buttons and Next (wobbling) are wholly on screen, Next waits off it, and each tool is wholly on
// screen where it slides in. The buttons are found in the scene, so a new task's is checked too.
TEST(Layout, AtEveryShapeTheWorkshopsButtonsNextAndToolsAreWholeWhereTheyComeToRest) {
  struct Stop {
    std::string object;
    Vec3 at;      // where it comes to rest (its slide-in target)
    bool always;  // or checked on every frame
    bool whole;   // else within reach
  };
  std::vector<Stop> stops = {
      {"Towel", {1.22338f, 0.8433165f, 0}, false, true},
      {"WeldingInstrument", {4.406555f, -3.000018f, 0}, false, true},
      {"Pump", {-2.093933f, -1.530887f, 0}, false, true},
      {"bottle", {-0.3570611f, 0.2720469f, 0}, false, true},
      {"Next_button", {4.043655f, -2.539344f, 0}, false, true},
  };
  {
    HeadlessWorld probe;
    probe.loadScene(2);
    for (GameObject o : probe.world().graph().objectsInOrder())
      if (o.hasButton() && o.name() != "Next_button") stops.push_back({o.name(), {}, true, true});
  }
  ASSERT_GE(stops.size(), 6u) << "the workshop's buttons were not found";
  constexpr float kReach = 0.25f;
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    HeadlessWorld hw;
    hw.world().camera().setScreen(shape.width, shape.height);
    hw.loadScene(0);
    const Rect view = visibleArea(hw.world().camera());
    const Rect reach{view.x0 + kReach, view.y0 + kReach, view.x1 - kReach, view.y1 - kReach};
    std::vector<int> seen(std::size(stops), 0);
    std::vector<bool> reported(std::size(stops), false);
    bool nextShowedEarly = false;
    double enteredAt = -1;
    auto check = [&] {
      if (hw.world().scenes().sceneIndex() != 2) return;
      if (enteredAt < 0) enteredAt = hw.time();
      for (size_t i = 0; i < std::size(stops); ++i) {
        const Stop& st = stops[i];
        GameObject o = hw.obj(st.object);
        Vec3 p = o.position();
        if (!st.always && (std::abs(p.x - st.at.x) > 1e-3f || std::abs(p.y - st.at.y) > 1e-3f)) continue;
        Rect r{};
        bool any = false;
        if (!drawnRect(o, true, r, any)) continue;
        ++seen[i];
        Vec3 press = hw.world().presses().pressPoint(o);
        bool ok = st.whole ? view.contains(r) : reach.contains({press.x, press.y, press.x, press.y});
        if (!ok && !reported[i]) {
          reported[i] = true;
          ADD_FAILURE() << st.object << (st.whole ? " is not wholly on screen" : " is out of reach") << " at "
                        << hw.time() << " s: " << show(r) << ", pressed at (" << press.x << ", " << press.y
                        << ") in view " << show(view);
        }
      }
      Rect r{};
      bool any = false;
      if (hw.time() < enteredAt + 10 && drawnRect(hw.obj("Next_button"), false, r, any) && view.overlaps(r) &&
          !nextShowedEarly) {
        nextShowedEarly = true;
        ADD_FAILURE() << "Next_button shows before the repair is done: " << show(r) << " in view " << show(view);
      }
    };
    // The script taps Next at 59.5 s; stop before, and let Next come to rest.
    hw.play("scripts/playthrough.txt", 59.4, check);
    while (hw.time() < 66) {
      hw.step();
      check();
    }
    ASSERT_EQ(hw.world().scenes().sceneIndex(), 2) << "the script reached the end of the repair";
    for (size_t i = 0; i < std::size(stops); ++i)
      EXPECT_GT(seen[i], 0) << stops[i].object << " never came to rest where it slides in";
  }
}

// --- The side games from the title ----------------------------------------------------------------

namespace {

// Where an object's drawing lands on the screen, in pixels: its sprite's corners through the camera,
// so it holds for the garden's turned camera too.
Rect screenRect(HeadlessWorld& hw, GameObject o) {
  eng::Bounds b = o.spriteWorldBounds();
  Rect r{1e9f, 1e9f, -1e9f, -1e9f};
  for (int i = 0; i < 8; ++i) {
    Vec3 p{i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y, i & 4 ? b.max.z : b.min.z};
    eng::Vec2 s = hw.world().camera().worldToScreen(p);
    r = {std::min(r.x0, s.x), std::min(r.y0, s.y), std::max(r.x1, s.x), std::max(r.y1, s.y)};
  }
  return r;
}

struct Side {
  std::string button, scene;
};

// The title's buttons, found in its scene: those whose tap opens a side screen (a scene the build
// list names but gives no build index) and the rest.
void titleButtons(std::vector<Side>& sides, std::vector<std::string>& others) {
  std::vector<std::string> buttons;
  {
    HeadlessWorld hw;
    hw.loadScene(0);
    for (GameObject o : hw.world().graph().objectsInOrder())
      if (o.hasButton()) buttons.push_back(o.name());
  }
  for (const std::string& b : buttons) {
    HeadlessWorld hw;
    hw.loadScene(0);
    hw.runFor(1);
    hw.tap(b);
    hw.step();
    const eng::SceneLoader& scenes = hw.world().scenes();
    if (scenes.sceneIndex() < 0) sides.push_back({b, scenes.sceneName()});
    else others.push_back(b);
  }
}

}  // namespace

// The picture buttons (the side games and the sticker board) sit whole on the title, clear of
// Play, More, the arrow over Play, the parents' corner and the banner strip at the top, through
// every frame of their pulse and of the others' motion. Each loads its screen, whose buttons are
// whole and below the banner, and whose Home button leads back to the title. The buttons are
// found in the scenes, so a new one is checked as it is added.
TEST(Layout, AtEveryShapeTheSideGamesButtonsAreClearOfTheOthersAndTheBannerAndHomeLeadsBack) {
  std::vector<Side> sides;
  std::vector<std::string> others{"Arrow"};  // the hint over Play
  titleButtons(sides, others);
  ASSERT_FALSE(sides.empty()) << "no button of the title opens a side screen";
  for (const Shape& shape : kShapes) {
    for (const Side& side : sides) {
      SCOPED_TRACE(std::string(side.scene) + " at " + shape.name);
      HeadlessWorld hw;
      hw.world().camera().setScreen(shape.width, shape.height);
      hw.loadScene(0);
      const Rect screen{0, 0, float(shape.width), float(shape.height)};
      const Rect banner{0, 0, float(shape.width),
                        float(adnet::TestAdScreen::bannerHeight(shape.width, shape.height))};
      int reported = 0;
      auto clear = [&](const std::string& what, const Rect& mine) {
        if (!screen.contains(mine) && reported++ == 0)
          ADD_FAILURE() << what << " is not wholly on screen at " << hw.time() << " s: " << show(mine);
        if (banner.overlaps(mine) && reported++ == 0)
          ADD_FAILURE() << what << " is under the banner at " << hw.time() << " s: " << show(mine);
      };
      while (hw.time() < 10) {
        hw.step();
        Rect mine = screenRect(hw, hw.obj(side.button));
        clear(side.button, mine);
        std::vector<std::string> all = others;
        for (const Side& s : sides) all.push_back(s.button);
        for (const std::string& other : all) {
          if (other == side.button) continue;
          Rect theirs = screenRect(hw, hw.obj(other));
          if (theirs.overlaps(mine) && reported++ == 0)
            ADD_FAILURE() << side.button << " overlaps " << other << " at " << hw.time() << " s: " << show(mine)
                          << " and " << show(theirs);
        }
      }
      hw.tap(side.button);
      hw.step();
      ASSERT_EQ(hw.world().scenes().sceneName(), side.scene);
      hw.runFor(1);
      int buttons = 0;
      for (GameObject o : hw.world().graph().objectsInOrder())
        if (o.hasButton() && o.activeInHierarchy() && o.lossyScale().x != 0) {
          clear(o.name(), screenRect(hw, o));
          ++buttons;
        }
      EXPECT_GT(buttons, 0) << "no button on " << side.scene;
      hw.tap("Home_button");
      hw.step();
      EXPECT_EQ(hw.world().scenes().sceneIndex(), 0) << "Home leads back to the title";
    }
  }
}

// The story's Next, on every frame from its entry to its pulse, stays clear below the banner strip
// (the top of its first hop is the nearest it comes) and takes a press on its picture's middle.
TEST(Layout, AtEveryShapeTheStorysNextStaysClearOfTheBannerThroughItsHops) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    HeadlessWorld hw;
    hw.world().camera().setScreen(shape.width, shape.height);
    hw.loadScene("story");
    const float banner = float(adnet::TestAdScreen::bannerHeight(shape.width, shape.height));
    GameObject next = hw.obj("Next_Buttton");
    float nearest = 1e9f;
    double at = 0;
    while (hw.time() < 16) {
      hw.step();
      const Rect r = screenRect(hw, next);
      if (r.y0 - banner < nearest) nearest = r.y0 - banner, at = hw.time();
      eng::Bounds b = next.spriteWorldBounds();
      Vec3 press = hw.world().presses().pressPoint(next);
      EXPECT_NEAR(press.y, (b.min.y + b.max.y) / 2, 1e-3) << "a press is taken off the picture at " << hw.time() << " s";
    }
    EXPECT_GT(nearest, 0) << "Next reaches " << -nearest << " px under the banner at " << at << " s";
    std::printf("[ layout   ] %-6s Next comes within %.0f px of the banner, at %.2f s\n", shape.name, nearest, at);
  }
}
