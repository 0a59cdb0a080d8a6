// The bath-time scene: its shipped script plays it through, and its behaviour leads the child
// from one tool to the next.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/headless_world.h"
#include "game/tools/DragAlphaINCMulti.h"

namespace {

using eng::Vec3;
using json = nlohmann::json;

// A non-zero exit status fails the calling test and prints the game's output, but the output is
// still returned, so the later checks run as well.
std::string run(const std::string& args) {
  test::Run r = test::runGame(args);
  EXPECT_EQ(r.status, 0) << r.out;
  return r.out;
}

// The result refers into the dump, so the dump must outlive it. For an unknown name the test is
// marked failed and a static null value is returned, which keeps the reference valid.
const json& object(const json& dump, const std::string& name) {
  for (auto& o : dump["objects"])
    if (o["name"] == name) return o;
  static const json none;
  ADD_FAILURE() << "no object " << name << " in the dump";
  return none;
}

// The fourth colour component is the opacity: 0 is invisible, 1 is fully opaque.
float alpha(const json& dump, const std::string& name) { return object(dump, name)["sprite"]["color"][3].get<float>(); }
// Tools and buttons are hidden by scaling them to 0 and shown at 1, so this tells whether one is
// out.
float scaleX(const json& dump, const std::string& name) { return object(dump, name)["localScale"][0].get<float>(); }

TEST(Bath, TheShippedScriptComesFromTheTitlePlaysEveryJobThroughAndGoesHome) {
  // Two moments of a single run are kept: 45 s, with every job finished, and 47 s, after the
  // script has gone home.
  auto done = test::tempPath("bath_done.json"), home = test::tempPath("bath_home.json");
  std::string log = run("--headless --seconds 48 --log - --script " + test::assetRoot() + "/scripts/bath.txt --dump 45=" +
                        done.string() + " --dump 47=" + home.string());
  // The jobs finish in their order, each once, and nothing goes wrong on the way.
  std::vector<std::string> lines;
  std::istringstream in(log);
  for (std::string l; std::getline(in, l);) {
    // Drops the first tab-separated field. A line without a tab is kept whole, because npos + 1
    // wraps to 0.
    std::string text = l.substr(l.find('\t') + 1);
    EXPECT_FALSE(text.starts_with("error") || text.starts_with("warning")) << text;
    if (text.starts_with("info\tbath:")) lines.push_back(text);
  }
  // Comparing the whole list catches a missing, repeated or misplaced job in one check.
  EXPECT_EQ(lines, (std::vector<std::string>{"info\tbath: soap done", "info\tbath: Sponge done", "info\tbath: Towel done",
                                             "info\tbath: Brush done", "info\tbath: all clean"}))
      << log;

  json d = json::parse(std::ifstream(done));
  EXPECT_EQ(d["sceneName"], "bath");
  for (int i = 1; i <= 10; ++i) EXPECT_LE(alpha(d, "Mud" + std::to_string(i)), 0) << i;
  EXPECT_GE(alpha(d, "CleanTractor"), 1);
  EXPECT_LE(alpha(d, "Wet"), 0);
  for (int i = 1; i <= 3; ++i) EXPECT_GE(alpha(d, "Paint" + std::to_string(i)), 1) << i;
  for (int i = 1; i <= 6; ++i) EXPECT_LE(alpha(d, "Rust" + std::to_string(i)), 0) << i;
  for (const char* tool : {"soap", "Sponge", "Towel", "Brush"}) EXPECT_EQ(scaleX(d, tool), 0) << tool;
  EXPECT_EQ(scaleX(d, "Replay_button"), 1);
  EXPECT_EQ(scaleX(d, "BigHome_button"), 1);
  EXPECT_TRUE(object(d, "Confetti")["particles"]["playing"].get<bool>());
  EXPECT_TRUE(d["cursorVisible"].get<bool>());

  json h = json::parse(std::ifstream(home));
  EXPECT_EQ(h["scene"], 0) << "Home leads back to the title";
}

// A child sweeps the soap quickly to and fro instead of holding it still. Each spot comes clean
// in three quick sweeps across it (1.6 units at 4 units a second), and the soap's whole job,
// spot after spot, within 16 s.
TEST(Bath, QuickSweepsCleanASpotInThreePassesAndTheWholeMudWithinSixteenSeconds) {
  test::HeadlessWorld hw;
  hw.loadScene("bath");
  hw.runFor(1.5);  // the soap has popped up
  constexpr float kSweep = 1.6f, kSpeed = 4.0f;
  // 1.6 units at 4 units a second take 0.4 s, or 24 frames at 60 a second. Rounding guards against
  // a float result just under 24, which a plain cast would turn into 23.
  const int perSweep = static_cast<int>(std::lround(kSweep / kSpeed * 60));
  // Moves the pointer in equal steps, one per frame. Counting from 1 skips the starting point,
  // where the pointer already is, and lands exactly on the target in the last frame.
  auto glide = [&](Vec3 from, Vec3 to, int frames) {
    for (int f = 1; f <= frames; ++f) {
      hw.moveTo(from + (to - from) * (float(f) / float(frames)));
      hw.step();
    }
  };
  Vec3 at = hw.obj("soap").position();
  // The soap is held from here until all ten spots are done, so the moves between spots are part
  // of the same drag.
  hw.press(at);
  hw.step();
  double began = hw.time();
  for (int i = 1; i <= 10; ++i) {
    SCOPED_TRACE("mud spot " + std::to_string(i));
    eng::GameObject mud = hw.obj("Mud" + std::to_string(i));
    Vec3 c = mud.position();
    // A little off the spot's middle, as a child's hand goes.
    Vec3 left = c + Vec3{-kSweep / 2, i % 2 ? 0.08f : -0.08f, 0}, right = left + Vec3{kSweep, 0, 0};
    // Reaching a spot takes 15 frames, or 0.25 s. With three sweeps of 0.4 s that is 1.45 s a spot
    // and 14.5 s for ten, which leaves some room under the limit of 16.
    glide(at, left, 15);
    int sweeps = 0;
    // The opacity is read before each sweep, so the count stops as soon as the spot is clean. The
    // cap of 10 ends the loop for a spot that never clears, and the check below then fails.
    for (Vec3 from = left, to = right; mud.sprite().color.a > 0 && sweeps < 10; std::swap(from, to), ++sweeps)
      glide(from, to, perSweep);
    EXPECT_LE(sweeps, 3) << "alpha " << mud.sprite().color.a;
    // Sweeps start at the left and alternate, so an odd count ends on the right. The next glide
    // must begin where the pointer really is.
    at = sweeps % 2 ? right : left;
  }
  hw.release();
  hw.step();
  EXPECT_LE(hw.time() - began, 16);
  hw.runFor(1.5);
  EXPECT_EQ(hw.obj("Sponge").localScale().x, 1) << "the soap's job is done";
}

// These tests start from a freshly loaded bath scene that has run one frame, and can drive its
// jobs by message instead of by dragging.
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
  // Nine mud spots must leave the soap out and the tenth brings the sponge. Likewise eight strokes
  // of paint keep the brush, and the ninth puts every tool away.
  for (Step s : {Step{"MudOff", 9, "Mud", 1, "soap"}, Step{"MudOff", 1, "Mud", 10, "Sponge"},
                 Step{"Rinsed", 1, "", 0, "Towel"}, Step{"Dried", 1, "", 0, "Brush"}, Step{"Painted", 8, "", 0, "Brush"},
                 Step{"Painted", 1, "", 0, ""}}) {
    SCOPED_TRACE(testing::Message() << s.message << " x" << s.times);
    // Silenced first, so that a cheer heard later can only come from this step's messages.
    hw.obj("Cheer").sound().stop();
    // Sends a message belonging to another job: Rinsed while mud is being cleaned, MudOff in every
    // other step. It must neither cheer nor advance the work.
    hw.world().behaviours().sendMessage(hw.obj("Bath"), s.message == std::string("MudOff") ? "Rinsed" : "MudOff");  // not this job's
    EXPECT_FALSE(hw.obj("Cheer").sound().isPlaying());
    for (int i = 0; i < s.times; ++i) {
      // Steps without a spot name send the bare message. The others pass a different object each
      // time, so first 1 with 9 times gives Mud1 to Mud9.
      if (std::string(s.arg).empty()) hw.world().behaviours().sendMessage(hw.obj("Bath"), s.message);
      else hw.world().behaviours().sendMessage(hw.obj("Bath"), s.message, hw.obj(s.arg + std::to_string(s.first + i)));
    }
    EXPECT_TRUE(hw.obj("Cheer").sound().isPlaying());
    // Gives the old tool time to shrink away and the next one time to pop up before the scales are
    // compared.
    hw.runFor(1.5);
    for (const char* t : {"soap", "Sponge", "Towel", "Brush"})
      EXPECT_EQ(scale(t), std::string(t) == s.toolOut ? 1.0f : 0.0f) << t;
  }
  EXPECT_TRUE(hw.obj("Celebration").sound().isPlaying());
  EXPECT_TRUE(hw.obj("Confetti").particles().isPlaying());
  // The end buttons come late: still hidden 1.5 s after the last stroke, fully out 2 s after that.
  for (const char* b : {"Replay_button", "BigHome_button"}) EXPECT_EQ(scale(b), 0) << b;
  hw.runFor(2);
  for (const char* b : {"Replay_button", "BigHome_button"}) EXPECT_EQ(scale(b), 1) << b;
  hw.tap("Replay_button");
  hw.step();
  EXPECT_EQ(hw.world().scenes().sceneName(), "bath");
  // Replay loads the scene again, so the spot is looked up anew by name.
  EXPECT_EQ(hw.obj("Mud1").sprite().color.a, 1) << "muddy again";
  EXPECT_EQ(scale("Replay_button"), 0);
  hw.tap("Home_button");
  EXPECT_EQ(hw.world().scenes().sceneIndex(), 0);
}

}  // namespace

namespace {

TEST_F(BathScene, TheHandShowsTheWayToTheNextSpotAndStepsAsideWhileAToolIsHeld) {
  hw.runFor(1.3);
  eng::GameObject hand = hw.obj("Hint");
  EXPECT_EQ(hand.localScale().x, 1);
  Vec3 start = hand.position();
  // The hand is sampled twice, near the soap at first and on the first mud spot 1.2 s later, which
  // shows the direction it leads.
  hw.runFor(1.2);
  Vec3 mud1 = hw.obj("Mud1").position();
  EXPECT_NEAR(hand.position().x, mud1.x, 1e-3) << "from the soap to the first mud spot";
  EXPECT_NEAR(hand.position().y, mud1.y, 1e-3);
  EXPECT_NEAR(start.x, hw.obj("soap").position().x, 0.2);
  hw.press(hw.obj("soap").position());
  hw.step();
  EXPECT_EQ(hand.localScale().x, 0);
  // The hand must stay hidden for as long as the tool is held, not just in the frame of the press.
  hw.runFor(2);
  EXPECT_EQ(hand.localScale().x, 0);
  hw.release();
  // After the release the hand waits before it returns: still hidden at 0.5 s, back by 1 s.
  hw.runFor(0.5);
  EXPECT_EQ(hand.localScale().x, 0);
  hw.runFor(0.5);
  EXPECT_EQ(hand.localScale().x, 1);
}

}  // namespace

namespace {

// The brush's hand goes where the next slot counts, by the slot's own count and not by how it
// looks: new paint that looks finished before it counts, then each rust spot in turn.
TEST_F(BathScene, TheBrushsHandShowsTheNextSlotThatStillCounts) {
  for (int i = 1; i <= 10; ++i) hw.world().behaviours().sendMessage(hw.obj("Bath"), "MudOff", hw.obj("Mud" + std::to_string(i)));
  hw.runFor(1.5);
  for (const char* m : {"Rinsed", "Dried"}) {
    hw.world().behaviours().sendMessage(hw.obj("Bath"), m);
    hw.runFor(1.5);
  }
  ASSERT_EQ(scale("Brush"), 1) << "the brush's job";
  auto* brush = hw.obj("Brush").behaviour<DragAlphaINCMulti>();
  ASSERT_TRUE(brush);
  eng::GameObject hand = hw.obj("Hint");
  // Where the hand rests is where the finger puts the brush so that the slot counts.
  auto handRest = [&] {
    while (hand.localScale().x == 1) hw.step();  // the hint that was under way ends
    while (hand.localScale().x < 1) hw.step();
    hw.runFor(1.25);
    return hand.position() - (hw.world().presses().pressPoint(hw.obj("Brush")) - hw.obj("Brush").position());
  };
  Vec3 tipOffset = hw.obj("BrushTip").position() - hw.obj("Brush").position();
  for (const char* paint : {"Paint1", "Paint2", "Paint3"}) hw.obj(paint).sprite().color.a = 1;  // looks done
  Vec3 first = handRest() + tipOffset;
  EXPECT_NEAR(first.x, hw.obj("Paint1").position().x, 1e-3) << "the paint that looks done but does not count yet";
  EXPECT_NEAR(first.y, hw.obj("Paint1").position().y, 1e-3);
  brush->chk1 = brush->chk2 = brush->chk3 = true;
  Vec3 rust = handRest();
  EXPECT_NEAR(rust.x, hw.obj("Rust1").position().x, 1e-3) << "then the rust";
  EXPECT_NEAR(rust.y, hw.obj("Rust1").position().y, 1e-3);
}

}  // namespace
