// What a tool still has to work on can be seen: at every screen shape each slot a tool counts on
// lies wholly in view, and nothing that stays drawn is over the place where it counts. What may
// lie over a slot is what goes when its own job is done: mud and rust of the same or an earlier
// job, or the job's own look coming in (the workshop's clean body over the sill's mud).
// The sticker board, too, keeps every place whole in view and clear of Home.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/components.h"
#include "tests/support/headless_world.h"
#include "tests/support/shapes.h"

using eng::GameObject;
using test::HeadlessWorld;

namespace {

using test::Shape;
using test::kShapes;
using test::Rect;

Rect drawn(GameObject o) {
  eng::Bounds b = o.spriteWorldBounds();
  return {b.min.x, b.min.y, b.max.x, b.max.y};
}
// Where a tool counts on a slot: the middle half of its picture about its object.
Rect counting(GameObject o) {
  eng::Vec3 p = o.position();
  eng::Vec2 s = o.sprite().size;
  return {p.x - s.x / 4, p.y - s.y / 4, p.x + s.x / 4, p.y + s.y / 4};
}
// A wheel is round: it covers a box only where its disc reaches.
bool covers(GameObject c, const Rect& r) {
  Rect d = drawn(c);
  if (!d.overlaps(r)) return false;
  const std::string& image = c.sprite().image;
  if (image.find("wheel") == std::string::npos && image.find("tyre") == std::string::npos) return true;
  float cx = (d.x0 + d.x1) / 2, cy = (d.y0 + d.y1) / 2, radius = (d.x1 - d.x0) / 2;
  float nx = std::clamp(cx, r.x0, r.x1), ny = std::clamp(cy, r.y0, r.y1);
  return std::hypot(nx - cx, ny - cy) < radius;
}

struct Slot {
  std::string name;
  int job;
  bool fadesOut;  // goes when done (mud, rust); else comes in (paint)
};

struct ScreenCase {
  const char* name;
  const char* scene;
  std::vector<Slot> slots;
  // Drawn but never over a slot for long: the tools, the hand and what rides on them.
  std::vector<std::string> moving;
  // Each job's own look coming in, which is whole exactly when the job is done.
  std::vector<std::pair<int, std::string>> jobLooks;
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

std::vector<Slot> bathSlots() {
  std::vector<Slot> s;
  for (int i = 1; i <= 10; ++i) s.push_back({"Mud" + std::to_string(i), 0, true});
  s.push_back({"Wet", 2, true});  // the towel's, over the whole body: a cover here, never a spot
  for (int i = 1; i <= 3; ++i) s.push_back({"Paint" + std::to_string(i), 3, false});
  for (int i = 1; i <= 6; ++i) s.push_back({"Rust" + std::to_string(i), 3, true});
  return s;
}

const ScreenCase kScreens[] = {
    {"Bath", "bath", bathSlots(), {"soap", "Sponge", "Towel", "Brush", "Hint"}, {}},
    {"Workshop",
     "",
     {{"Mud1", 0, true}, {"Mud2", 0, true}, {"Mud3", 0, true}},
     {"Towel", "WeldingInstrument", "Pump", "bottle", "Hint", "arrow"},
     {{0, "CleanTractor"}}},
};

class SlotsInSight : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(SlotsInSight, EverySlotIsWhollyInViewAndNothingThatStaysIsDrawnOverIt) {
  const ScreenCase& c = GetParam();
  HeadlessWorld hw;
  if (*c.scene) hw.loadScene(c.scene);
  else hw.loadScene(2);
  hw.step();
  eng::World& w = hw.world();
  auto under = [&](GameObject o, const std::string& top) {
    for (GameObject up = o; up.alive(); up = up.parent())
      if (up.name() == top) return true;
    return false;
  };
  auto slotOf = [&](GameObject o) -> const Slot* {
    for (const Slot& s : c.slots)
      if (o.name() == s.name) return &s;
    return nullptr;
  };
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    w.camera().setScreen(shape.width, shape.height);
    hw.step();  // furniture at the edges takes its place for the shape
    eng::Vec3 a = w.camera().screenToWorld({0, 0}), b = w.camera().screenToWorld({float(shape.width), float(shape.height)});
    Rect view{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    std::vector<GameObject> order = w.graph().objectsInOrder();
    for (size_t si = 0; si < order.size(); ++si) {
      GameObject slotObj = order[si];
      const Slot* slot = slotOf(slotObj);
      if (!slot || slot->name == "Wet") continue;
      EXPECT_TRUE(view.contains(drawn(slotObj))) << slot->name << " " << drawn(slotObj) << " out of " << view;
      Rect where = counting(slotObj);
      int order0 = slotObj.sprite().sortingOrder;
      for (size_t ci = 0; ci < order.size(); ++ci) {
        GameObject cover = order[ci];
        if (ci == si || !cover.hasSprite() || !cover.sprite().visible || cover.lossyScale().x == 0) continue;
        int o = cover.sprite().sortingOrder;
        if (o < order0 || (o == order0 && ci < si)) continue;  // drawn before it
        if (std::any_of(c.moving.begin(), c.moving.end(), [&](const std::string& m) { return under(cover, m); })) continue;
        if (!covers(cover, where)) continue;
        const Slot* other = slotOf(cover);
        if (other && other->fadesOut && other->job <= slot->job) continue;
        // A later job's look that is not drawn yet (the towel's drops come with the sponge).
        if (other && other->job > slot->job && cover.sprite().color.a == 0) continue;
        bool ownLook = std::any_of(c.jobLooks.begin(), c.jobLooks.end(),
                                   [&](const auto& l) { return l.first == slot->job && under(cover, l.second); });
        if (ownLook) continue;
        ADD_FAILURE() << cover.name() << " " << drawn(cover) << " is drawn over where " << slot->name << " counts "
                      << where;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, SlotsInSight, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

#include "game/screens/Sticker_board.h"

namespace {

TEST(StickerBoard, EveryPlaceAndHomeStandWhollyInViewAtEveryShapeAndAnEarnedStickerPopsOntoItsPlace) {
  HeadlessWorld hw;
  hw.loadScene("stickers");
  hw.step();
  eng::World& w = hw.world();
  const char* keys[] = {"wash", "weld", "pump", "oil", "repair", "bath", "garden"};
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    w.camera().setScreen(shape.width, shape.height);
    eng::Vec3 a = w.camera().screenToWorld({0, 0}), b = w.camera().screenToWorld({float(shape.width), float(shape.height)});
    Rect view{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    Rect home = drawn(hw.obj("Home_button")), board = drawn(hw.obj("Board"));
    EXPECT_TRUE(view.contains(board)) << board;
    EXPECT_TRUE(view.contains(home)) << home;
    for (const char* k : keys) {
      Rect place = drawn(hw.obj(std::string("Place_") + k));
      EXPECT_TRUE(board.contains(place)) << k << " " << place;
      EXPECT_FALSE(place.overlaps(home)) << k;
    }
  }
  for (const char* k : keys) EXPECT_EQ(hw.obj(std::string("Sticker_") + k).localScale().x, 0) << "none earned yet";
  hw.obj("Stickers").behaviour<Sticker_board>()->earn("pump");
  hw.runFor(0.6);
  EXPECT_EQ(hw.obj("Sticker_pump").localScale(), (eng::Vec3{1, 1, 1}));
  EXPECT_EQ(hw.obj("Sticker_oil").localScale().x, 0);
  hw.tap("Home_button");
  hw.step();
  EXPECT_EQ(w.scenes().sceneIndex(), 0);
  EXPECT_EQ(test::errorCount(hw.log()), 0);
}

}  // namespace
