// The bath-time scene: its shipped script plays it through, and its behaviour leads the child
// from one tool to the next.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/headless_world.h"

namespace {

using eng::Vec3;
using json = nlohmann::json;

std::string run(const std::string& args) {
  test::Run r = test::runGame(args);
  EXPECT_EQ(r.status, 0) << r.out;
  return r.out;
}

const json& object(const json& dump, const std::string& name) {
  for (auto& o : dump["objects"])
    if (o["name"] == name) return o;
  static const json none;
  ADD_FAILURE() << "no object " << name << " in the dump";
  return none;
}

float alpha(const json& dump, const std::string& name) { return object(dump, name)["sprite"]["color"][3].get<float>(); }
float scaleX(const json& dump, const std::string& name) { return object(dump, name)["localScale"][0].get<float>(); }

TEST(Bath, TheShippedScriptPlaysEveryJobThroughAndReplayStartsAgain) {
  auto done = test::tempPath("bath_done.json"), again = test::tempPath("bath_again.json");
  std::string log = run("--headless --scene bath --seconds 44 --log - --script " + test::assetRoot() +
                        "/scripts/bath.txt --dump 42=" + done.string() + " --dump 43.5=" + again.string());
  // The jobs finish in their order, each once, and nothing goes wrong on the way.
  std::vector<std::string> lines;
  std::istringstream in(log);
  for (std::string l; std::getline(in, l);) lines.push_back(l.substr(l.find('\t') + 1));
  EXPECT_EQ(lines, (std::vector<std::string>{"info\tbath: soap done", "info\tbath: Sponge done", "info\tbath: Towel done",
                                             "info\tbath: Brush done", "info\tbath: all clean"}))
      << log;

  json d = json::parse(std::ifstream(done));
  for (int i = 1; i <= 10; ++i) EXPECT_LE(alpha(d, "Mud" + std::to_string(i)), 0) << i;
  EXPECT_GE(alpha(d, "CleanTractor"), 1);
  EXPECT_LE(alpha(d, "Wet"), 0);
  for (int i = 1; i <= 3; ++i) EXPECT_GE(alpha(d, "Paint" + std::to_string(i)), 1) << i;
  for (int i = 1; i <= 6; ++i) EXPECT_LE(alpha(d, "Rust" + std::to_string(i)), 0) << i;
  for (const char* tool : {"soap", "Sponge", "Towel", "Brush"}) EXPECT_EQ(scaleX(d, tool), 0) << tool;
  EXPECT_EQ(scaleX(d, "Replay_button"), 1);
  EXPECT_TRUE(object(d, "Confetti")["particles"]["playing"].get<bool>());
  EXPECT_TRUE(d["cursorVisible"].get<bool>());

  json a = json::parse(std::ifstream(again));
  EXPECT_EQ(a["sceneName"], "bath");
  EXPECT_EQ(alpha(a, "Mud1"), 1);
  EXPECT_EQ(alpha(a, "CleanTractor"), 0);
  EXPECT_EQ(scaleX(a, "Replay_button"), 0);
}

class BathScene : public ::testing::Test {
 protected:
  BathScene() {
    hw.loadScene("bath");
    hw.step();
  }
  float scale(const std::string& name) { return hw.obj(name).localScale().x; }
  test::HeadlessWorld hw;
};

TEST_F(BathScene, OnlyTheToolOfTheJobAtHandIsOutAndEachCompletionCheers) {
  struct Step {
    const char* message;
    int times;
    const char* arg;  // spots named arg1, arg2, ... from `first` on
    int first;
    const char* toolOut;  // afterwards; "" once everything is done
  };
  hw.runFor(1);
  EXPECT_EQ(scale("soap"), 1);
  for (const char* t : {"Sponge", "Towel", "Brush"}) EXPECT_EQ(scale(t), 0) << t;
  for (Step s : {Step{"MudOff", 9, "Mud", 1, "soap"}, Step{"MudOff", 1, "Mud", 10, "Sponge"},
                 Step{"Rinsed", 1, "", 0, "Towel"}, Step{"Dried", 1, "", 0, "Brush"}, Step{"Painted", 8, "", 0, "Brush"},
                 Step{"Painted", 1, "", 0, ""}}) {
    SCOPED_TRACE(testing::Message() << s.message << " x" << s.times);
    hw.obj("Cheer").sound().stop();
    hw.world().sendMessage(hw.obj("Bath"), s.message == std::string("MudOff") ? "Rinsed" : "MudOff");  // not this job's
    EXPECT_FALSE(hw.obj("Cheer").sound().isPlaying());
    for (int i = 0; i < s.times; ++i) {
      if (std::string(s.arg).empty()) hw.world().sendMessage(hw.obj("Bath"), s.message);
      else hw.world().sendMessage(hw.obj("Bath"), s.message, hw.obj(s.arg + std::to_string(s.first + i)));
    }
    EXPECT_TRUE(hw.obj("Cheer").sound().isPlaying());
    hw.runFor(1.5);
    for (const char* t : {"soap", "Sponge", "Towel", "Brush"})
      EXPECT_EQ(scale(t), std::string(t) == s.toolOut ? 1.0f : 0.0f) << t;
  }
  EXPECT_TRUE(hw.obj("Celebration").sound().isPlaying());
  EXPECT_TRUE(hw.obj("Confetti").particles().isPlaying());
  EXPECT_EQ(scale("Replay_button"), 0);
  hw.runFor(2);
  EXPECT_EQ(scale("Replay_button"), 1);
}

}  // namespace

namespace {

TEST_F(BathScene, TheHandShowsTheWayToTheNextSpotAndStepsAsideWhileAToolIsHeld) {
  hw.runFor(1.3);
  eng::GameObject hand = hw.obj("Hint");
  EXPECT_EQ(hand.localScale().x, 1);
  Vec3 start = hand.position();
  hw.runFor(1.2);
  Vec3 mud1 = hw.obj("Mud1").position();
  EXPECT_NEAR(hand.position().x, mud1.x, 1e-3) << "from the soap to the first mud spot";
  EXPECT_NEAR(hand.position().y, mud1.y, 1e-3);
  EXPECT_NEAR(start.x, hw.obj("soap").position().x, 0.2);
  hw.press(hw.obj("soap").position());
  hw.step();
  EXPECT_EQ(hand.localScale().x, 0);
  hw.runFor(2);
  EXPECT_EQ(hand.localScale().x, 0);
  hw.release();
  hw.runFor(0.5);
  EXPECT_EQ(hand.localScale().x, 0);
  hw.runFor(0.5);
  EXPECT_EQ(hand.localScale().x, 1);
}

}  // namespace
