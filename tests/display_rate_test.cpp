// The same game at every display rate: game frames are a fixed 1/60 s, and each display frame runs
// those that real time has made due.
#include <gtest/gtest.h>

#include "tests/support/headless_world.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <sstream>

#include "engine/platform/frame_driver.h"
#include "engine/world/overlays.h"

using eng::DisplayFrame;
using eng::FrameDriver;
using eng::FramePacer;
using eng::kGameStep;
using test::HeadlessWorld;

namespace {

constexpr double kRates[] = {20, 30, 60, 90, 120, 144};

// The game frames each display frame runs, the first display frame coming at time 0.
std::vector<int> pace(FramePacer& pacer, const std::vector<double>& gaps) {
  std::vector<int> out;
  for (double g : gaps) out.push_back(pacer.due(g));
  return out;
}

std::vector<double> steady(double rate, int count) { return std::vector<double>(count, 1.0 / rate); }

int sum(const std::vector<int>& v) {
  int s = 0;
  for (int n : v) s += n;
  return s;
}

}  // namespace

TEST(FramePacer, ARefreshNearSixtyHertzRunsOneGameFrameEveryTimeDespiteJitterAndDrift) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> jitter(-0.003, 0.003);
  double late = 0;  // how late the timer read the last refresh
  struct Case {
    const char* what;
    std::function<double(int)> gap;
  } cases[] = {
      {"60 Hz, each refresh read up to 3 ms late or early",
       [&](int) {
         double was = late;
         late = jitter(random);
         return 1.0 / 60 + late - was;
       }},
      {"60 Hz, read up to 3 ms late or early, on a 59.94 Hz screen",
       [&](int) {
         double was = late;
         late = jitter(random);
         return 1.0 / 59.94 + late - was;
       }},
      {"59.94 Hz for 100 s", [](int) { return 1.0 / 59.94; }},
      {"60.06 Hz for 100 s", [](int) { return 1.0 / 60.06; }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    FramePacer pacer;
    ASSERT_EQ(pacer.due(0), 1);  // the first
    for (int i = 0; i < 6000; ++i) ASSERT_EQ(pacer.due(c.gap(i)), 1) << "display frame " << i;
  }
}

TEST(FramePacer, FasterDisplaysRunNoneOnEarlyFramesAndSlowerOnesRunSeveralAndAllKeepRealTime) {
  for (double rate : kRates) {
    SCOPED_TRACE(rate);
    FramePacer pacer;
    pacer.due(0);
    int refreshes = static_cast<int>(rate * 10);  // ten seconds
    std::vector<int> ran = pace(pacer, steady(rate, refreshes));
    EXPECT_NEAR(sum(ran), 600, 1);
    int most = static_cast<int>(std::ceil(60 / rate - 1e-9));
    for (int n : ran) {
      ASSERT_GE(n, rate > 60 ? 0 : most);
      ASSERT_LE(n, most);
    }
  }
  // 120 Hz: one refresh with a game frame, one without, never two in a row of either.
  FramePacer pacer;
  pacer.due(0);
  std::vector<int> ran = pace(pacer, steady(120, 240));
  for (size_t i = 1; i < ran.size(); ++i) ASSERT_NE(ran[i], ran[i - 1]) << "refresh " << i;
}

TEST(FramePacer, ALateFrameRunsTheDueFramesUpToTheBoundAndALongPauseResumesWithoutABurst) {
  struct Case {
    const char* what;
    double gap;
    int ran;
  } cases[] = {
      {"two refreshes late", 3 * kGameStep, 3},
      {"six frames due", 6 * kGameStep, FramePacer::kMaxCatchUp},
      {"just under a pause", FramePacer::kPause, FramePacer::kMaxCatchUp},
      {"a tab in the background for a minute", 60, 1},
      {"a clock that went back", -1, 0},
      {"a clock that cannot be read", std::numeric_limits<double>::quiet_NaN(), 1},
  };
  // Just started, and locked to a 60 Hz screen's period.
  for (int before : {2, 100})
    for (auto& c : cases) {
      SCOPED_TRACE(c.what);
      SCOPED_TRACE(before);
      FramePacer pacer;
      pacer.due(0);
      pace(pacer, steady(60, before));
      EXPECT_EQ(pacer.lockedFrames(), before > FramePacer::kWindow ? 1 : 0);
      EXPECT_EQ(pacer.due(c.gap), c.ran);
      // What was not run is gone: the next refresh plays one frame, as any other.
      std::vector<int> after = pace(pacer, steady(60, 30));
      EXPECT_EQ(after, std::vector<int>(30, 1));
    }
}

TEST(FramePacer, SaysHowLongUntilTheNextGameFrameIsDue) {
  FramePacer pacer;
  EXPECT_EQ(pacer.untilDue(), 0);  // the first runs at once
  pacer.due(0);
  EXPECT_NEAR(pacer.untilDue(), (1 - FramePacer::kEarly) * kGameStep, 1e-12);
  EXPECT_EQ(pacer.due(kGameStep / 2), 0);
  EXPECT_NEAR(pacer.untilDue(), (0.5 - FramePacer::kEarly) * kGameStep, 1e-12);
  EXPECT_EQ(pacer.due(pacer.untilDue()), 1);
}

// Input read before a display frame reaches its first game frame, or the next display frame's when
// it runs none; a press and its release in between are one tap either way.
TEST(FrameDriver, APressAndItsReleaseWithinOneDisplayFrameAreOneTapAtEveryRate) {
  for (double rate : kRates) {
    SCOPED_TRACE(rate);
    HeadlessWorld hw;
    hw.loadScene(std::string("demo"));
    FrameDriver frames(hw.world());
    frames.displayFrame(0);
    eng::Vec3 at = hw.world().presses().pressPoint(hw.obj("Spin_Button"));
    int before = 0;
    for (auto& l : hw.log().lines()) before += l.text == "spin reversed";
    hw.press(at);
    hw.release();
    int ran = 0;
    while (ran == 0) ran = frames.displayFrame(1 / rate).gameFrames;
    for (int i = 0; i < 10; ++i) frames.displayFrame(1 / rate);
    int taps = 0;
    for (auto& l : hw.log().lines()) taps += l.text == "spin reversed";
    EXPECT_EQ(taps - before, 1);
  }
}

TEST(FrameDriver, TimeUnderTheGateStandsStillAndNoCatchUpFollowsIt) {
  HeadlessWorld hw;
  hw.loadScene(0);
  FrameDriver frames(hw.world());
  frames.displayFrame(0);
  for (int i = 0; i < 30; ++i) frames.displayFrame(1.0 / 30);
  double game = hw.time(), run = hw.world().clocks().runTime();
  ASSERT_TRUE(hw.world().overlays().askGrownUp("a test", [] {}));
  for (int i = 0; i < 150; ++i) frames.displayFrame(1.0 / 30);
  EXPECT_EQ(hw.time(), game);
  EXPECT_NEAR(hw.world().clocks().runTime() - run, 5, 1e-6);
  hw.tap("Gate/Close");
  ASSERT_FALSE(hw.world().overlays().parentalGate().isOpen());
  EXPECT_EQ(frames.displayFrame(1.0 / 30).gameFrames, 2);
}

namespace {

// What a scripted run does, game frame by game frame.
struct Record {
  std::vector<std::pair<uint64_t, std::string>> scenes;  // the game frame each scene was loaded in
  int rubbingFrames = 0;  // workshop: game frames in which the towel made the tractor cleaner
  uint64_t washedAt = 0;  // the game frame the wash finished in
  std::string log;        // every line with its game time

  bool operator==(const Record&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Record& r) {
  for (auto& [frame, name] : r.scenes) os << name << "@" << frame << " ";
  return os << "rubbing " << r.rubbingFrames << " washed@" << r.washedAt << "\n" << r.log;
}

Record playAt(const std::string& script, double seconds, double rate) {
  HeadlessWorld hw;
  hw.loadScene(0);
  Record r;
  r.scenes.push_back({0, hw.world().scenes().sceneName()});
  uint64_t loads = hw.world().scenes().scenesLoaded();
  float clean = -1;
  hw.play(
      script, seconds,
      [&] {
        eng::World& w = hw.world();
        if (w.scenes().scenesLoaded() != loads) {
          loads = w.scenes().scenesLoaded();
          r.scenes.push_back({w.clocks().frame(), w.scenes().sceneName()});
          clean = -1;
          return;
        }
        eng::GameObject body = w.graph().find("CleanTractor");
        if (!body.alive() || w.scenes().sceneIndex() != 2) return;
        float a = body.sprite().color.a;
        if (clean >= 0 && a > clean) ++r.rubbingFrames;
        if (r.washedAt == 0 && a >= 1) r.washedAt = w.clocks().frame();
        clean = a;
      },
      rate);
  std::ostringstream log;
  for (auto& l : hw.log().lines()) log << l.time << " " << eng::Log::format(l) << "\n";
  r.log = log.str();
  return r;
}

}  // namespace

TEST(DisplayRate, TheShippedScriptsPlayTheSameGameFrameByFrameAtEveryRate) {
  struct Case {
    const char* script;
    double seconds;
    const char* mustHappen;  // a line of the log that shows the script reached its end
    std::string endsOn;
  } cases[] = {
      {"scripts/playthrough.txt", 63, "Trigger WeldingInstrument", "scenes/final.json"},
      {"scripts/bath.txt", 48, nullptr, "scenes/menu.json"},
      {"scripts/garden.txt", 25, "garden: the fire is out", "scenes/menu.json"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.script);
    Record at60 = playAt(c.script, c.seconds, 60);
    if (c.mustHappen) {
      EXPECT_NE(at60.log.find(c.mustHappen), std::string::npos) << at60;
    }
    EXPECT_EQ(at60.scenes.back().second, c.endsOn) << at60;
    if (std::string(c.script) == "scripts/playthrough.txt") {
      EXPECT_GT(at60.rubbingFrames, 100) << at60;
      EXPECT_GT(at60.washedAt, 0u) << at60;
    }
    for (double rate : kRates) {
      if (rate == 60) continue;
      SCOPED_TRACE(rate);
      EXPECT_EQ(playAt(c.script, c.seconds, rate), at60);
    }
  }
}

// --fps is the display's rate: the log and the dumps at a game time are the same at every rate,
// and so is a picture at a game time that every rate draws.
TEST(DisplayRate, TheRunnersLogDumpsAndPicturesAtAGameTimeAreTheSameAtEveryFps) {
  std::map<double, std::array<std::string, 4>> runs;  // log, two dumps, a picture
  for (double rate : kRates) {
    SCOPED_TRACE(rate);
    std::string tag = std::to_string(static_cast<int>(rate));
    auto log = test::tempPath("rate" + tag + ".log"), early = test::tempPath("rate" + tag + "a.json"),
         late = test::tempPath("rate" + tag + "b.json"), shot = test::tempPath("rate" + tag + ".png");
    test::Run r = test::runGame("--headless --fps " + tag + " --seconds 25 --script " + test::assetRoot() +
                                "/scripts/garden.txt --log " + log.string() + " --dump 5.01=" + early.string() +
                                " --dump 21=" + late.string());
    ASSERT_EQ(r.status, 0) << r.out;
    test::Run s = test::runGame("--headless --fps " + tag + " --scene garden --seconds 1.2 --screenshot 1=" + shot.string());
    ASSERT_EQ(s.status, 0) << s.out;
    runs[rate] = {test::fileText(log), test::fileText(early), test::fileText(late), test::fileText(shot)};
    for (auto& p : {log, early, late, shot}) std::filesystem::remove(p);
  }
  const auto& at60 = runs[60];
  EXPECT_NE(at60[0].find("garden: the fire is out"), std::string::npos) << at60[0];
  EXPECT_NE(at60[1].find("\"frame\": 301"), std::string::npos) << at60[1].substr(0, 200);
  for (double rate : kRates) {
    SCOPED_TRACE(rate);
    EXPECT_EQ(runs[rate][0], at60[0]) << "the log";
    EXPECT_TRUE(runs[rate][1] == at60[1]) << "the dump at 5.01 s";
    EXPECT_TRUE(runs[rate][2] == at60[2]) << "the dump at 21 s";
    EXPECT_TRUE(runs[rate][3] == at60[3]) << "the picture at 1 s";
  }
}
