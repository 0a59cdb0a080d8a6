// The headless runner as tests, scripts and reviewers use it: flags, scripts, log and dump formats.
#include <gtest/gtest.h>

#include "tests/support/headless_world.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/input/script.h"

namespace {

using Result = test::Run;
using test::runGame;

std::filesystem::path temp(const std::string& name) { return test::tempPath(name); }

}  // namespace

TEST(Runner, RunsTheDemoWithLogAndADumpThatAJsonParserReads) {
  auto dump = temp("dump.json");
  // `--log -` puts the log in the captured output, where the checks below read it as time, level
  // and text parted by tabs.
  Result r = runGame("--headless --scene demo --seconds 2 --log - --dump 1=" + dump.string());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("0.000\tinfo\tdemo started\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("2.000\tinfo\ttick 2\n"), std::string::npos) << r.out;
  std::ifstream in(dump);
  auto j = nlohmann::json::parse(in);
  EXPECT_DOUBLE_EQ(j["time"].get<double>(), 1.0);
  // The dump was asked for at T=1 and no `--fps` is given, so frame 60 also pins the default rate
  // at 60 frames a second.
  EXPECT_EQ(j["frame"].get<int>(), 60);
  // Points into `j` itself, so the loop below must take its elements by reference: the address of
  // a loop copy would dangle once the loop ended. It stays null when no object is called Wheel.
  const nlohmann::json* wheel = nullptr;
  for (auto& o : j["objects"])
    if (o["name"] == "Wheel") wheel = &o;
  ASSERT_NE(wheel, nullptr);
  for (const char* key : {"path", "tag", "active", "position", "localPosition", "localScale", "rotation", "survives",
                          "behaviours", "sprite"})
    EXPECT_TRUE(wheel->contains(key)) << key;
  // Angles are dumped within 0 to 360, so one second of clockwise turning, -120, reads as 240.
  EXPECT_NEAR((*wheel)["rotation"][2].get<double>(), 360 - 120, 1e-3);  // 120 degrees a second, clockwise
}

TEST(Runner, AScriptTapReachesTheButton) {
  auto script = temp("tap.txt");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the game opens it.
  std::ofstream(script) << "# reverse the wheel\n0.5 tap Spin_Button\n";
  Result r = runGame("--headless --scene demo --seconds 1 --log - --script " + script.string());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("info\tspin reversed"), std::string::npos) << r.out;
}

TEST(Runner, BadArgumentsAndScriptsStopBeforeTheRunWithAClearMessage) {
  auto script = temp("bad.txt");
  std::ofstream(script) << "0.5 tap Spin_Button\n1 jump 3\n";
  // `message` is a piece of the output, not the whole of it. Some rows fail on a combination: 1000
  // frames a second and 86400 seconds are each in range, but together make 86400000 frames against
  // a limit of 5184000, which is 86400 seconds at 60.
  struct Case {
    std::string args, message;
    int status;  // 1: the run could not start; 2: bad arguments
  } cases[] = {
      {"--headless --scene demo --script " + script.string(), "bad.txt:2: unknown verb \"jump\"", 1},
      {"--headless --dump nonsense", "expected T=FILE", 2},
      {"--headless --scene nowhere --seconds 1", "no scene named \"nowhere\"", 1},
      {"--headless --fps -3", "--fps", 2},
      {"--headless --scene 2147483648", "--scene 2147483648: a build index is a number from 0 to 999", 2},
      {"--headless --scene 99999999999999999999", "a build index is a number from 0 to 999", 2},
      {"--headless --fps nan", "--fps: expected a number from 1 to 1000, got nan", 2},
      {"--headless --seconds inf", "--seconds: expected a number from 0 to 86400, got inf", 2},
      {"--headless --every nan --storyboard x.png", "--every: expected a number from 0.01 to 86400, got nan", 2},
      {"--headless --seed -1", "--seed: expected a whole number from 0 up", 2},
      {"--headless --dump nan=x.json", "expected T=FILE with T a finite number", 2},
      {"--headless --screenshot inf=x.png", "expected T=FILE with T a finite number", 2},
      {"--headless --seconds 2 --dump 3=x.json", "--dump 3=x.json: 3 s is past the end of the run (2 s)", 2},
      {"--headless --seconds 0.5 --screenshot 0.75=x.png", "--screenshot 0.75=x.png: the run ended at 0.5 s, before it", 2},
      {"--headless --seconds 0.5 --storyboard x.png --from 0.75", "--from 0.75: the run ended at 0.5 s, before it", 2},
      {"--headless --fps 1000 --seconds 86400", "is 86400000 frames, more than a day of play (5184000)", 2},
      {"--headless --storyboard x.png --every 0.05", "makes more than 100 pictures", 2},
      {"--headless --no-such-flag", "--no-such-flag", 2},
  };
  for (auto& c : cases) {
    Result r = runGame(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
    // The GNU C++ runtime prints these words when an exception goes uncaught, so a number too long
    // to convert, such as 99999999999999999999, must end in a message and not in an abort.
    EXPECT_EQ(r.out.find("terminate called"), std::string::npos) << c.args;
  }
}

TEST(Runner, AFirstSceneThatCannotLoadIsOneLineNamingWhy) {
  // `line` is how the output must begin. The first one breaks off at the bracket because the
  // length of the build list follows there.
  struct Case {
    std::string args, line;
  } cases[] = {
      {"--headless --scene 7 --seconds 1", "wrenchy: scene 7 is not in the build list (it has "},
      {"--headless --scene nowhere --seconds 1", "wrenchy: no scene named \"nowhere\" in the build list\n"},
  };
  for (auto& c : cases) {
    Result r = runGame(c.args);
    EXPECT_EQ(r.status, 1) << c.args;
    // `rfind` with position 0 can match at the very start and nowhere else, so this reads as
    // "starts with".
    EXPECT_EQ(r.out.rfind(c.line, 0), 0u) << c.args << "\n" << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << c.args << "\n" << r.out;
    EXPECT_EQ(r.out.find("staying"), std::string::npos) << r.out;
  }
}

TEST(Runner, WithoutAScreenTheGameSaysSoInOneLineAndRunsHeadless) {
  auto dir = temp("no_screen");
  std::filesystem::create_directories(dir);
  // A picture left by an earlier run would satisfy the check for the file at the end.
  std::filesystem::remove(dir / "wrenchy-storyboard.png");
  // No session at all: the windowing library's own complaint (no runtime folder) stays quiet.
  std::string cmd = "cd " + dir.string() + " && env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER " +
                    std::string(WRENCHY_BINARY) + " --seconds 0.5 2>&1 >/dev/null";
  // The command sends stderr to the pipe first and then drops stdout, so `err` holds the
  // complaints alone. The other order would drop both.
  auto [status, err] = test::runShell(cmd);
  EXPECT_EQ(status, 0) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(err.rfind("wrenchy: ", 0), 0u) << err;
  EXPECT_NE(err.find("running headless instead"), std::string::npos) << err;
  // No path was given on the command line, so the picture lands in the working directory, which is
  // why the command starts with `cd`.
  EXPECT_TRUE(std::filesystem::exists(dir / "wrenchy-storyboard.png"));
}

TEST(Script, ParsesEveryVerbAndNamesTheLineOfAnError) {
  // The comment and the blank line give no event: six lines make four.
  auto events = eng::parseScript("# c\n\n1 tap Play_Button\n2 press 0.5 -1\n2.5 move 3 -1 0.5\n3 release\n", "s.txt").value;
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].object, "Play_Button");
  EXPECT_EQ(events[1].point, (eng::Vec2{0.5f, -1}));
  // The last number of a move is how long it takes: from 2.5 s, to (3, -1), over 0.5 s.
  EXPECT_DOUBLE_EQ(events[2].duration, 0.5);
  EXPECT_EQ(events[3].verb, eng::ScriptEvent::Verb::Release);
  for (auto [text, line] : {std::pair{"1 tap\n", 1}, {"\n1 press 2\n", 2}, {"x tap A\n", 1}, {"1 release now\n", 1}}) {
    if (auto r = eng::parseScript(text, "s.txt"); r) {
      ADD_FAILURE() << text;
    } else {
      EXPECT_EQ(r.error.rfind("s.txt:" + std::to_string(line) + ":", 0), 0u) << r.error;
    }
  }
}

TEST(Runner, AStoryboardCanStartLaterInTheRun) {
  // Two columns' worth of tiles from 2 s against four from the start: the sheet is narrower.
  auto pngWidth = [](const std::filesystem::path& p) {
    // A PNG holds its width as four bytes, highest first, from byte 16. The buffer starts as
    // zeros, so a file that cannot be read gives width 0.
    std::ifstream in(p, std::ios::binary);
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    return (h[16] << 24) | (h[17] << 16) | (h[18] << 8) | h[19];
  };
  auto all = temp("board_all.png"), late = temp("board_late.png");
  ASSERT_EQ(runGame("--headless --scene demo --seconds 3 --storyboard " + all.string()).status, 0);
  Result r = runGame("--headless --scene demo --seconds 3 --from 2 --storyboard " + late.string());
  ASSERT_EQ(r.status, 0) << r.out;
  int wAll = pngWidth(all), wLate = pngWidth(late);
  EXPECT_GT(wAll, 0);
  EXPECT_LT(wLate, wAll);
  // A start before the run begins is refused, not taken as 0.
  EXPECT_NE(runGame("--headless --scene demo --seconds 3 --from -1 --storyboard " + late.string()).status, 0);
}
