// Stickers: every finished task and screen earns its own once, which pops up in view where it
// was earned and flies off; they are kept with the settings, shown on the board after a
// restart, and cleared from the parents' corner.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/world/overlays.h"
#include "engine/world/preferences.h"
#include "engine/world/world.h"
#include "game/screens/StickerFlight.h"
#include "tests/support/headless_world.h"

namespace fs = std::filesystem;
using test::HeadlessWorld;

namespace {

const std::vector<std::string> kAll = {"wash", "weld", "pump", "oil", "repair", "bath", "garden"};

// Warnings but the first launch's word that there is no record yet.
int warnings(const eng::Log& log) {
  int n = 0;
  for (auto& l : log.lines())
    n += l.level == eng::LogLevel::Warning && l.text.find(" is not there yet;") == std::string::npos;
  return n;
}

// What one launch saw of the flights: for each sticker, the scene it flew over, how many frames
// it was drawn, and whether it was wholly in view at the top of its pop.
struct Flight {
  std::string scene;
  int frames = 0;
  bool wholeInView = false;
};

// One launch keeping its settings in `file`: plays a shipped script from the title.
std::map<std::string, Flight> launchAndPlay(const fs::path& file, const char* script, double seconds,
                                            std::vector<std::string>* earnedLines = nullptr) {
  HeadlessWorld hw;
  hw.world().preferences().keepInFile(file.string());
  hw.loadScene(0);
  std::map<std::string, Flight> seen;
  hw.play(script, seconds, [&] {
    eng::World& w = hw.world();
    for (const std::string& k : kAll) {
      eng::GameObject f = w.graph().find("StickerFlight_" + k);
      if (!f.alive()) continue;
      Flight& fl = seen[k];
      if (fl.frames++ == 0) fl.scene = w.scenes().sceneName();
      if (f.localScale().x >= 0.99f) {
        eng::Bounds b = f.spriteWorldBounds();
        const eng::Camera& cam = w.camera();
        bool whole = true;
        for (int i = 0; i < 8; ++i) {
          eng::Vec2 s = cam.worldToScreen({i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y, i & 4 ? b.max.z : b.min.z});
          whole = whole && s.x >= 0 && s.y >= 0 && s.x <= float(cam.screenWidth()) && s.y <= float(cam.screenHeight());
        }
        fl.wholeInView = fl.wholeInView || whole;
      }
    }
  });
  EXPECT_EQ(test::errorCount(hw.log()), 0) << script;
  EXPECT_EQ(warnings(hw.log()), 0) << script;
  if (earnedLines)
    for (auto& l : hw.log().lines())
      if (l.text.starts_with("stickers: ")) earnedLines->push_back(l.text);
  return seen;
}

}  // namespace

// The repair, bath time and the garden, each in a launch of its own, then the repair again:
// each sticker flies once, over the screen that earned it, and is on the board after a restart.
TEST(Stickers, EachIsEarnedOnceWhereItWasDoneAndKeptAfterARestart) {
  fs::path dir = test::freshFolder("stickers_kept");
  fs::path file = dir / "settings.json";
  std::vector<std::string> lines;
  auto repair = launchAndPlay(file, "scripts/playthrough.txt", 63, &lines);
  auto bath = launchAndPlay(file, "scripts/bath.txt", 48, &lines);
  auto garden = launchAndPlay(file, "scripts/garden.txt", 25, &lines);
  for (auto* launch : {&repair, &bath, &garden})
    for (auto& [k, f] : *launch) {
      SCOPED_TRACE(k);
      EXPECT_TRUE(f.wholeInView);
      // Seen for its whole flight and then gone: a frame more or less than its time is a fault.
      EXPECT_NEAR(f.frames, StickerFlight::kSeconds * 60, 2);
    }
  const std::string kWorkshop = "scenes/workshop.json";  // a build-list screen goes by its file
  std::map<std::string, std::string> where;
  for (auto& [k, f] : repair) where[k] = f.scene;
  for (auto& [k, f] : bath) where[k] = f.scene;
  for (auto& [k, f] : garden) where[k] = f.scene;
  EXPECT_EQ(where, (std::map<std::string, std::string>{{"wash", kWorkshop}, {"weld", kWorkshop}, {"pump", kWorkshop},
                                                       {"oil", kWorkshop}, {"repair", kWorkshop}, {"bath", "bath"},
                                                       {"garden", "garden"}}));
  std::vector<std::string> expected;
  for (const std::string& k : kAll) expected.push_back("stickers: " + k + " earned");
  EXPECT_EQ(lines, expected);

  lines.clear();
  auto again = launchAndPlay(file, "scripts/playthrough.txt", 63, &lines);
  EXPECT_TRUE(again.empty()) << "a sticker already kept flew again";
  EXPECT_TRUE(lines.empty()) << lines.front();

  HeadlessWorld next;
  next.world().preferences().keepInFile(file.string());
  EXPECT_EQ(warnings(next.log()), 0);
  EXPECT_EQ(next.world().preferences().keepsakes().stickers, kAll);
  EXPECT_EQ(next.world().preferences().keepsakes().repaints, 2);
  next.loadScene(0);
  next.runFor(1);
  next.tap("Stickers_Button");
  next.step();
  ASSERT_EQ(next.world().scenes().sceneName(), "stickers");
  next.runFor(2);
  for (const std::string& k : kAll) EXPECT_EQ(next.obj("Sticker_" + k).localScale(), (eng::Vec3{1, 1, 1})) << k;
  next.tap("Home_button");
  next.step();
  EXPECT_EQ(next.world().scenes().sceneIndex(), 0);
  EXPECT_EQ(test::errorCount(next.log()), 0);
  fs::remove_all(dir);
}

// The title's way to the board is calm: no effect of its own draws a child's eye from Play.
TEST(Stickers, TheTitlesBoardButtonIsCalmAndABoardWithNoneKeptShowsEmptyPlaces) {
  HeadlessWorld hw;
  hw.loadScene(0);
  hw.step();
  eng::GameObject b = hw.obj("Stickers_Button");
  ASSERT_TRUE(b.alive());
  EXPECT_TRUE(b.data().behaviours.empty());
  eng::Vec3 scale = b.localScale(), at = b.position();
  hw.runFor(10);
  EXPECT_EQ(b.localScale(), scale);
  EXPECT_EQ(b.position(), at);
  EXPECT_EQ(b.localEulerAngles(), (eng::Vec3{}));
  hw.tap("Stickers_Button");
  hw.step();
  ASSERT_EQ(hw.world().scenes().sceneName(), "stickers");
  hw.runFor(2);
  for (const std::string& k : kAll) EXPECT_EQ(hw.obj("Sticker_" + k).localScale().x, 0) << k;
}

// Version 1 of the record, written before stickers were kept, reads without a warning; the
// first sticker earned writes it again as the current version, the switches as they were.
TEST(Stickers, AnEarlierRecordReadsWithoutAWarningAndKeepsItsSwitches) {
  fs::path dir = test::freshFolder("stickers_v1");
  fs::path file = dir / "settings.json";
  std::ofstream(file) << "{\n  \"version\": 1,\n  \"music\": false,\n  \"sounds\": true\n}\n";
  HeadlessWorld hw;
  hw.world().preferences().keepInFile(file.string());
  EXPECT_EQ(warnings(hw.log()), 0);
  EXPECT_EQ(hw.world().preferences().choices(), (eng::Choices{false, true}));
  EXPECT_EQ(hw.world().preferences().keepsakes(), eng::Keepsakes{});
  EXPECT_TRUE(hw.world().preferences().earnSticker("bath"));
  EXPECT_FALSE(hw.world().preferences().earnSticker("bath"));
  eng::Keepsakes k;
  k.stickers = {"bath"};
  EXPECT_EQ(test::fileText(file), eng::Preferences::write({false, true}, k));
  EXPECT_NE(test::fileText(file).find("\"version\": 2"), std::string::npos);
  fs::remove_all(dir);
}

// Past the gate the corner says how many are kept; its button clears them, and only them.
TEST(Stickers, TheParentsCornerClearsThemBehindTheGate) {
  fs::path dir = test::freshFolder("stickers_clear");
  fs::path file = dir / "settings.json";
  eng::Keepsakes k;
  k.stickers = {"wash", "bath"};
  k.repaints = 3;
  std::ofstream(file) << eng::Preferences::write({false, true}, k);
  HeadlessWorld hw;
  hw.world().preferences().keepInFile(file.string());
  hw.loadScene(0);
  hw.runFor(1);
  hw.tap("Parents_Button");
  EXPECT_EQ(hw.world().scenes().sceneIndex(), 0);  // the gate first
  for (char d : std::string(hw.world().overlays().parentalGate().answer())) hw.tap(std::string("Gate/") + d);
  hw.step(2);
  ASSERT_EQ(hw.world().scenes().sceneName(), "parents");
  EXPECT_EQ(hw.obj("Stickers_State").uiText().text, "2 earned");
  hw.tap("Stickers_Clear");
  EXPECT_EQ(hw.obj("Stickers_State").uiText().text, "None yet");
  k.stickers.clear();
  EXPECT_EQ(test::fileText(file), eng::Preferences::write({false, true}, k));  // the switches and colour stay
  hw.tap("Back_button");
  hw.step();
  hw.world().scenes().loadScene("stickers");
  hw.runFor(2);
  EXPECT_EQ(hw.obj("Sticker_wash").localScale().x, 0);
  EXPECT_EQ(test::errorCount(hw.log()), 0);
  fs::remove_all(dir);
}

#include "game/state/TractorCoat.h"

// Each whole repair paints the tractor in the next coat, from the final screen on, and the title,
// the story and the workshop of the next launch wear it too; after the last coat the first again.
TEST(TractorCoat, EachWholeRepairPaintsTheNextCoatOnEveryScreenAndItIsKept) {
  fs::path dir = test::freshFolder("tractor_coat");
  fs::path file = dir / "settings.json";
  struct Wears {
    const char* scene;
    const char* object;
    const char* picture;  // the red one's
  };
  const Wears wears[] = {{"menu", "Tracter", "tractor_body"},    {"story", "Tracter", "tractor_body"},
                         {"workshop", "Tractor", "tractor_dusty"}, {"workshop", "CleanTractor", "tractor_clean"},
                         {"final", "CleanTractor", "tractor_clean"}};
  auto image = [](const std::string& picture, const std::string& coat) {
    return "images/" + picture + (coat == "red" ? "" : "_" + coat) + ".svg";
  };
  const char* coats[] = {"red", "blue", "green", "purple", "red", "blue"};
  for (int repaints = 0; repaints < 5; ++repaints) {
    SCOPED_TRACE(coats[repaints]);
    for (const Wears& w : wears) {
      SCOPED_TRACE(std::string(w.scene) + " " + w.object);
      HeadlessWorld hw;
      hw.world().preferences().keepInFile(file.string());
      hw.loadScene(w.scene);
      hw.step();
      EXPECT_EQ(hw.obj(w.object).sprite().image, image(w.picture, coats[repaints]));
      EXPECT_TRUE(fs::is_regular_file(test::assetRoot() + "/" + hw.obj(w.object).sprite().image));
    }
    // A whole repair from the title: the final screen already wears the next coat.
    HeadlessWorld hw;
    hw.world().preferences().keepInFile(file.string());
    hw.loadScene(0);
    hw.play("scripts/playthrough.txt", 63);
    ASSERT_EQ(hw.world().scenes().sceneIndex(), 3);
    EXPECT_EQ(hw.obj("CleanTractor").sprite().image, image("tractor_clean", coats[repaints + 1]));
    EXPECT_EQ(hw.log().count(std::string("tractor: painted ") + coats[repaints + 1]), 1);
    EXPECT_EQ(hw.world().preferences().keepsakes().repaints, repaints + 1);
  }
  // The story's skip to the final screen is no repair: the coat stays.
  HeadlessWorld hw;
  hw.world().preferences().keepInFile(file.string());
  hw.loadScene(1);
  hw.runFor(5);
  hw.tap("Next_Button");
  hw.step();
  ASSERT_EQ(hw.world().scenes().sceneIndex(), 3);
  EXPECT_EQ(hw.world().preferences().keepsakes().repaints, 5);
  fs::remove_all(dir);
}
