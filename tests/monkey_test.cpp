// The monkey: seeded random taps, drags, press storms and taps on the buttons that load scenes,
// from every scene the build list holds, for a bounded number of frames. It fails on a crash or a
// sanitizer report (both stop the test binary; CI runs it in the sanitizer build too) and on an
// error line that is not one of the game's own rules.
#include <gtest/gtest.h>

#include <iostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/random.h"
#include "tests/support/headless_world.h"

namespace {

// The failure rule's lines: a step that asked for a missing object, child, component or behaviour
// fails with one line naming it and where, and a named message without a receiver is one line.
// Anything else at error level (an unexpected exception, a scene of the build list that does not
// load, an asset that does not open) is a fault the monkey reports.
bool isAGameRule(const std::string& line) {
  std::string_view text = line;
  if (text.starts_with("message ") && text.find(" has no receiver on \"") != text.npos) return true;
  size_t colon = text.find(": ");
  if (colon == text.npos) return false;
  std::string_view what = text.substr(colon + 2);  // after "<where>: "
  return what.starts_with("no scene object ") || what == "a scene object that was destroyed" ||
         (what.starts_with("\"") && what.find("\" has no ") != what.npos) ||
         (what.starts_with("no ") && what.find(" behaviour on \"") != what.npos);
}

struct Monkey {
  test::HeadlessWorld hw;
  eng::Random dice;
  uint64_t frames = 0;
  std::set<std::string> scenesSeen;
  std::vector<std::string> faults;

  explicit Monkey(uint64_t seed) : hw(seed), dice(seed * 7919 + 1) {
    hw.log().addSink([this](const eng::LogLine& l) {
      if (l.level == eng::LogLevel::Error && !isAGameRule(l.text)) faults.push_back(l.text);
    });
  }

  eng::World& world() { return hw.world(); }
  eng::Vec2 anywhere() {
    auto& cam = world().camera();
    return {dice.range(0.0f, float(cam.screenWidth())), dice.range(0.0f, float(cam.screenHeight()))};
  }
  // The centre of something pressable, buttons first half of the time (they load the scenes).
  eng::Vec2 somethingToPress() {
    std::vector<eng::GameObject> buttons, pressable;
    world().graph().forEachObject([&](eng::SlotId id, eng::ObjectData& d) {
      if (d.pendingDestroy || !(d.collider2D || d.collider3D) || !world().graph().activeInHierarchy(id)) return;
      pressable.emplace_back(id);
      if (d.button && d.button->enabled) buttons.emplace_back(id);
    });
    auto& from = !buttons.empty() && dice.value() < 0.5f ? buttons : pressable;
    if (from.empty()) return anywhere();
    return world().camera().worldToScreen(world().presses().pressPoint(from[dice.range(0, int(from.size()))]));
  }
  void frame() {
    hw.step();
    ++frames;
    scenesSeen.insert(world().scenes().sceneName());
  }
  void hold(int n) {
    for (int i = 0; i < n; ++i) frame();
  }

  void tap(eng::Vec2 at) {
    world().pointer().press(at);
    hold(dice.range(1, 4));
    world().pointer().release();
    frame();
  }
  void drag() {
    eng::Vec2 at = somethingToPress(), to = anywhere();
    world().pointer().press(at);
    int n = dice.range(5, 90);
    for (int i = 1; i <= n; ++i) {
      world().pointer().moveTo(at + (to - at) * (float(i) / float(n)));
      frame();
    }
    world().pointer().release();
    frame();
  }
  void storm() {
    eng::Vec2 at = somethingToPress();
    for (int i = dice.range(6, 40); i > 0; --i) {
      if (dice.value() < 0.3f) at = anywhere();
      if (world().pointer().held()) world().pointer().release();
      else world().pointer().press(at);
      frame();
    }
    world().pointer().release();
    frame();
  }

  void play(uint64_t budget) {
    while (frames < budget) {
      float roll = dice.value();
      if (roll < 0.30f) tap(somethingToPress());
      else if (roll < 0.45f) tap(anywhere());
      else if (roll < 0.65f) drag();
      else if (roll < 0.75f) storm();
      else hold(dice.range(1, 150));
    }
  }
};

// Every scene file of the build list, by index and by name, once.
std::vector<std::string> everyScene(const eng::BuildList& list) {
  std::vector<std::string> names;
  std::set<std::string> files;
  for (auto& [index, file] : list.byIndex)
    if (files.insert(file).second) names.push_back(std::to_string(index));
  for (auto& [name, file] : list.named)
    if (files.insert(file).second) names.push_back(name);
  return names;
}

}  // namespace

TEST(Monkey, PlaysEveryBuiltSceneWithoutACrashOrAnErrorThatIsNotAGameRule) {
  constexpr uint64_t kFramesPerStart = 6000;  // 100 s of play from each scene, per seed
  std::vector<std::string> starts = everyScene(eng::BuildList::load(test::assetRoot()).value);
  ASSERT_GE(starts.size(), 4u);
  uint64_t total = 0, loads = 0;
  std::set<std::string> seen;
  for (uint64_t seed : {1u, 2u})
    for (const std::string& start : starts) {
      SCOPED_TRACE("from scene " + start + ", seed " + std::to_string(seed));
      Monkey m(seed);
      if (std::isdigit(static_cast<unsigned char>(start[0]))) m.hw.loadScene(std::stoi(start));
      else m.hw.loadScene(start);
      ASSERT_EQ(m.world().scenes().scenesLoaded(), 1u) << "the scene did not load";
      m.play(kFramesPerStart);
      EXPECT_EQ(m.faults, std::vector<std::string>{});
      total += m.frames;
      loads += m.world().scenes().scenesLoaded();
      seen.insert(m.scenesSeen.begin(), m.scenesSeen.end());
    }
  std::cout << "monkey: " << total << " frames, " << loads << " scene loads, " << seen.size() << " scenes seen\n";
}

TEST(Monkey, TellsTheFailureRuleFromOtherErrors) {
  struct Case {
    const char* line;
    bool rule;
  } cases[] = {
      {"Story_scene.Destroy: no scene object named \"Tracter\"", true},
      {"Drag.pressDragged: a scene object that was destroyed", true},
      {"button \"Next\": \"Next\" has no sprite", true},
      {"message Play_ButtonBtnAction has no receiver on \"Menu\"", true},
      {"Repair_Scene.started: no Drag behaviour on \"Towel\"", true},
      {"Rotation.frame: vector::_M_range_check: __n (which is 4) >= this->size() (which is 4)", false},
      {"posted work: threw something that is not a standard exception", false},
      {"scenes/workshop.json: /objects/3/position: expected an array of 2 or 3 numbers; staying in the current scene", false},
      {"image images/tyre.svg could not be loaded: unreadable", false},
  };
  for (auto& c : cases) EXPECT_EQ(isAGameRule(c.line), c.rule) << c.line;
}
