// No picture of a scene before its `started` hooks ran: the frame that ends with a load is not
// drawn, so the first picture of every scene of the build list is the one after its start.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iomanip>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/gfx/raster_cache.h"
#include "tests/support/headless_world.h"

namespace {

// A frame's time as the runner's flags take it, exact to well inside its 1e-9 tolerance.
std::string at(int frame) {
  std::ostringstream os;
  os << std::setprecision(12) << frame / 60.0;
  return os.str();
}

}  // namespace

TEST(FirstFrame, EveryBuildSceneLoadedMidRunIsFirstDrawnAsItLooksAfterItsStart) {
  // Each from the story (no ad controller there, so no ad holds the game): a tap at frame 60
  // lifts at frame 61, whose end loads the scene.
  struct Case {
    int index;
    const char* button;
  } cases[] = {{0, "Back_button"}, {1, "Previous_Button"}, {2, "Next_Buttton"}, {3, "Next_Button"}};
  constexpr int kLoadFrame = 61;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("scene ") + std::to_string(c.index) + " by " + c.button);
    auto script = test::tempPath("first_frame.txt");
    std::ofstream(script) << "1 tap " << c.button << "\n";
    std::string args = "--headless --scene 1 --seconds 1.2 --width 480 --height 270 --script " + script.string();
    std::filesystem::path shot[3], dump[2];
    for (int k = 0; k < 3; ++k) {
      shot[k] = test::tempPath("first_frame_" + std::to_string(k) + ".png");
      args += " --screenshot " + at(kLoadFrame - 1 + k) + "=" + shot[k].string();
    }
    for (int k = 0; k < 2; ++k) {
      dump[k] = test::tempPath("first_frame_" + std::to_string(k) + ".json");
      args += " --dump " + at(kLoadFrame - 1 + k) + "=" + dump[k].string();
    }
    test::Run r = test::runGame(args);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(nlohmann::json::parse(test::fileText(dump[0]))["scene"], 1) << "the story still stands the frame before";
    EXPECT_EQ(nlohmann::json::parse(test::fileText(dump[1]))["scene"], c.index) << "the load ends frame " << kLoadFrame;
    std::string before = test::fileText(shot[0]), loadFrame = test::fileText(shot[1]), started = test::fileText(shot[2]);
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(loadFrame.empty());
    // Compared as files (the PNG writer is deterministic), told apart without printing them.
    EXPECT_TRUE(loadFrame != before) << "the picture at the load's frame shows the new scene";
    EXPECT_TRUE(loadFrame == started) << "the first picture of the scene is the one after its `started` hooks";
    for (auto& f : shot) std::filesystem::remove(f);
    for (auto& f : dump) std::filesystem::remove(f);
    std::filesystem::remove(script);
  }
}

// The world says which frames may be drawn: not one that ended with a load, but one under a
// full-screen overlay, which covers the world.
TEST(FirstFrame, AFrameEndingWithALoadIsNotDrawableAndTheNextIs) {
  test::HeadlessWorld hw;
  hw.loadScene(1);
  EXPECT_FALSE(hw.world().drawable()) << "loaded before the first frame, not yet started";
  hw.step();
  EXPECT_TRUE(hw.world().drawable());
  hw.world().scenes().loadScene(2);
  EXPECT_TRUE(hw.world().drawable()) << "a load is only asked for; the frame has not ended";
  hw.step();
  EXPECT_EQ(hw.world().scenes().sceneIndex(), 2);
  EXPECT_FALSE(hw.world().drawable());
  EXPECT_EQ(hw.obj("arrow").localScale(), (eng::Vec3{1, 1, 1})) << "the authored scene, before its layout";
  hw.step();
  EXPECT_TRUE(hw.world().drawable());
  EXPECT_EQ(hw.obj("arrow").localScale(), (eng::Vec3{0, 0, 0})) << "laid out by `started`";
  hw.world().scenes().loadScene(99);  // a bad index logs an error and loads nothing
  hw.step();
  EXPECT_TRUE(hw.world().drawable()) << "no scene came, so the one shown has started";
}

// The frame that ends with a load keeps the old picture on screen and makes the new scene's
// pictures instead, so the new scene's first frame draws without stopping to rasterise: in the
// draw record (a cold raster folder, every frame drawn) no SVG texture is made inside it.
TEST(FirstFrame, TheFrameOfALoadMakesThePicturesTheNextFrameDraws) {
  struct Case {
    int index;
    const char* button;
  } cases[] = {{0, "Back_button"}, {2, "Next_Buttton"}, {3, "Next_Button"}};
  constexpr int kLoadFrame = 61;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("scene ") + std::to_string(c.index) + " by " + c.button);
    auto script = test::tempPath("load_frame.txt"), trace = test::tempPath("load_frame.trace"),
         folder = test::tempPath("load_frame_rasters");
    std::filesystem::remove_all(folder);
    std::ofstream(script) << "1 tap " << c.button << "\n";
    setenv("WRENCHY_DRAW_TRACE", trace.c_str(), 1);
    setenv("WRENCHY_CACHE_DIR", folder.c_str(), 1);
    setenv("WRENCHY_PERF_MARKS", "1", 1);  // every headless frame drawn
    test::Run r = test::runGame("--headless --scene 1 --seconds 1.2 --width 480 --height 270 --script " + script.string());
    unsetenv("WRENCHY_DRAW_TRACE");
    unsetenv("WRENCHY_CACHE_DIR");
    unsetenv("WRENCHY_PERF_MARKS");
    ASSERT_EQ(r.status, 0) << r.out;
    // Frames 0 to 60 are drawn, the load's frame 61 is not: the 62nd drawn is the new scene's first.
    std::ifstream in(trace);
    std::string line;
    int drawn = 0, madeBefore = 0, madeInside = 0;
    bool inFrame = false;
    while (std::getline(in, line)) {
      if (line.rfind("F ", 0) == 0) ++drawn, inFrame = true;
      if (line == "E") inFrame = false;
      if (line.rfind("T ", 0) == 0 && line.find(" svg ") != std::string::npos) {
        if (drawn == kLoadFrame && !inFrame) ++madeBefore;
        if (drawn == kLoadFrame + 1 && inFrame) ++madeInside;
      }
    }
    EXPECT_GT(drawn, kLoadFrame + 1);
    EXPECT_GT(madeBefore, 0) << "the load's frame makes the new scene's pictures";
    EXPECT_EQ(madeInside, 0) << "its first frame only draws";
    std::filesystem::remove(script);
    std::filesystem::remove(trace);
    std::filesystem::remove_all(folder);
  }
}

namespace {

// The draw record of a cold start's first frame (every line up to its end).
std::vector<std::string> coldFirstFrame(const std::string& scene, int w, int h) {
  auto trace = test::tempPath("shown_first.trace"), folder = test::tempPath("shown_first_rasters");
  std::filesystem::remove_all(folder);
  setenv("WRENCHY_DRAW_TRACE", trace.c_str(), 1);
  setenv("WRENCHY_CACHE_DIR", folder.c_str(), 1);
  setenv("WRENCHY_PERF_MARKS", "1", 1);
  test::Run r = test::runGame("--headless --scene " + scene + " --seconds 0 --width " + std::to_string(w) + " --height " +
                              std::to_string(h));
  unsetenv("WRENCHY_DRAW_TRACE");
  unsetenv("WRENCHY_CACHE_DIR");
  unsetenv("WRENCHY_PERF_MARKS");
  EXPECT_EQ(r.status, 0) << r.out;
  std::vector<std::string> lines;
  std::ifstream in(trace);
  std::string line;
  while (std::getline(in, line) && line != "E") lines.push_back(line);
  std::filesystem::remove(trace);
  std::filesystem::remove_all(folder);
  return lines;
}

const char* const kScenes[] = {"menu", "story", "workshop", "final", "bath", "garden"};

}  // namespace

// A cold start makes only the pictures its first frame shows: one at alpha 0 or wholly off the
// screen waits to be made ahead with the rest, after that frame. In the draw record every SVG
// texture made before the first frame ends is drawn in it (a copy or a geometry call).
TEST(FirstFrame, AColdStartMakesOnlyThePicturesItsFirstFrameShows) {
  for (const char* scene : kScenes) {
    SCOPED_TRACE(scene);
    std::map<std::string, std::string> made;  // id -> the line that made it
    std::set<std::string> drawn;
    for (const std::string& line : coldFirstFrame(scene, 1280, 720)) {
      std::istringstream f(line);
      std::string kind, id, source;
      f >> kind >> id >> source;
      if (kind == "T" && source == "svg") made[id] = line;
      if (kind == "C" || kind == "G") drawn.insert(id);
    }
    EXPECT_FALSE(made.empty());
    for (const auto& [id, what] : made) EXPECT_TRUE(drawn.count(id)) << "made but not shown in the first frame: " << what;
  }
}

// At the desktop's shapes a cold start rasterises nothing for its first frame: every picture it
// makes is shipped made (tools/make_rasters.py --list writes what to ship).
TEST(FirstFrame, AColdStartAtTheDesktopsShapesFindsEveryFirstPictureShippedMade) {
  const std::filesystem::path assets = test::assetRoot();
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
    for (const char* scene : kScenes) {
      SCOPED_TRACE(std::string(scene) + " at " + std::to_string(w) + " x " + std::to_string(h));
      int made = 0;
      for (const std::string& line : coldFirstFrame(scene, w, h)) {
        std::istringstream f(line);
        std::string kind, id, source, path;
        int width = 0;
        if (!(f >> kind >> id >> source >> path >> width) || kind != "T" || source != "svg") continue;
        ++made;
        std::string name = eng::RasterCache::shippedName(test::fileText(assets / path), width);
        EXPECT_TRUE(std::filesystem::is_regular_file(assets / "rasters" / name))
            << path << " at " << width << " is rasterised (python3 tools/make_rasters.py --list build/wrenchy)";
      }
      EXPECT_GT(made, 0);
    }
  }
}

// Every scene change the shipped scripts make is one the build list names as next (so its
// pictures were made ahead), and they reach every scene that lists some.
TEST(FirstFrame, EveryLoadOfTheShippedScriptsIsANextSceneOfTheOneBefore) {
  std::set<std::string> from;
  for (auto [script, until] : {std::pair{"scripts/playthrough.txt", 70.0}, {"scripts/bath.txt", 60.0},
                               {"scripts/garden.txt", 40.0}}) {
    SCOPED_TRACE(script);
    test::HeadlessWorld hw;
    hw.loadScene(0);
    std::string before = hw.world().scenes().sceneFile();
    int loads = 0;
    hw.play(script, until, [&] {
      const std::string& now = hw.world().scenes().sceneFile();
      if (now == before) return;
      const auto& next = hw.world().scenes().buildList().next;
      auto it = next.find(before);
      EXPECT_TRUE(it != next.end() && std::find(it->second.begin(), it->second.end(), now) != it->second.end())
          << now << " after " << before << " is not among its next scenes";
      from.insert(before);
      before = now;
      ++loads;
    });
    EXPECT_GT(loads, 1);
  }
  EXPECT_GE(from.size(), 4u) << "the title, the story, the workshop and a side game at least";
}
