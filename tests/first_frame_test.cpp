// No picture of a scene before its `started` hooks ran: the frame that ends with a load is not
// drawn, so the first picture of every scene of the build list is the one after its start.
#include <gtest/gtest.h>

#include <fstream>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/support/headless_world.h"

namespace {

std::string slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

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
    EXPECT_EQ(nlohmann::json::parse(slurp(dump[0]))["scene"], 1) << "the story still stands the frame before";
    EXPECT_EQ(nlohmann::json::parse(slurp(dump[1]))["scene"], c.index) << "the load ends frame " << kLoadFrame;
    std::string before = slurp(shot[0]), loadFrame = slurp(shot[1]), started = slurp(shot[2]);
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
  hw.world().loadScene(2);
  EXPECT_TRUE(hw.world().drawable()) << "a load is only asked for; the frame has not ended";
  hw.step();
  EXPECT_EQ(hw.world().sceneIndex(), 2);
  EXPECT_FALSE(hw.world().drawable());
  EXPECT_EQ(hw.obj("arrow").localScale(), (eng::Vec3{1, 1, 1})) << "the authored scene, before its layout";
  hw.step();
  EXPECT_TRUE(hw.world().drawable());
  EXPECT_EQ(hw.obj("arrow").localScale(), (eng::Vec3{0, 0, 0})) << "laid out by `started`";
  hw.world().loadScene(99);  // a bad index logs an error and loads nothing
  hw.step();
  EXPECT_TRUE(hw.world().drawable()) << "no scene came, so the one shown has started";
}
