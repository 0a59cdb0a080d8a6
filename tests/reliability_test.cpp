// Inputs the game is handed and outputs it writes, when they are not what they should be: files
// that are not regular or too large, texts too long to draw, scripts with odd line endings, bytes
// that are not UTF-8, numbers too large to mean anything, a full disk, a stop signal.
#include <gtest/gtest.h>

#include "tests/support/headless_world.h"

#include <SDL.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "adnet/sandbox_settings.h"
#include "engine/gfx/draw_context.h"
#include "engine/gfx/text.h"
#include "engine/input/script.h"
#include "engine/platform/dump.h"
#include "engine/scene/build_list.h"
#include "engine/scene/components.h"

namespace fs = std::filesystem;

namespace {

// The game with these arguments, ended after `seconds` if it has not ended by then (a run that
// would hang fails the test instead of holding it).
test::Run runBounded(const std::string& args, int seconds = 60, const std::string& before = "") {
  return test::runShell(before + "timeout -s KILL " + std::to_string(seconds) + " " + std::string(WRENCHY_BINARY) + " " +
                        args + " 2>&1");
}

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The limits the README states.
constexpr size_t kScriptLimit = size_t(1) << 20, kSceneFileLimit = size_t(1) << 20;
constexpr int kColliders2D = 8192, kMovingColliders2D = 32, kColliders3D = 1024, kRigidBodies = 64;
constexpr int kLargestTextRaster = 4096;
constexpr int kLiveParticles = 20000, kParticleArea = 10000;

int lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

// A 64 x 64 surface drawn by SDL's software renderer, as the game's offscreen pictures are.
struct SoftwareTarget {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  SoftwareTarget() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface) renderer = SDL_CreateSoftwareRenderer(surface);
  }
  ~SoftwareTarget() {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
  }
};

}  // namespace

// A FIFO blocked the start for ever and /dev/zero filled the memory; each input is read only
// when it is a regular file below its size limit, which the error names.
TEST(Inputs, AreReadOnlyAsRegularFilesBelowALimitTheErrorNames) {
  fs::path dir = test::freshFolder("inputs");
  fs::path fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::path bigScript = dir / "big.txt";
  std::ofstream(bigScript) << std::string(kScriptLimit, '#') << "\n";
  // Asset folders that hold only what the case needs.
  fs::path linked = dir / "linked", piped = dir / "piped", huge = dir / "huge";
  for (const fs::path& a : {linked, piped, huge}) fs::create_directories(a / "scenes");
  fs::create_symlink("/dev/zero", linked / "scenes/build.json");
  ASSERT_EQ(mkfifo((piped / "scenes/build.json").c_str(), 0600), 0);
  std::ofstream(huge / "scenes/build.json") << R"({"scenes": [{"index": 0, "file": "scenes/a.json"}]})";
  std::ofstream(huge / "scenes/a.json") << std::string(kSceneFileLimit, ' ') << R"({"objects": []})";
  struct Case {
    std::string args, message;
    int status;
  } cases[] = {
      {"--script " + fifo.string(), "cannot read the script " + fifo.string() + ": a FIFO, not a regular file", 1},
      {"--script /dev/zero", "cannot read the script /dev/zero: a device, not a regular file", 1},
      {"--script " + bigScript.string(), "larger than the 1 MB a script may be", 1},
      {"--ads " + fifo.string(), "cannot read the ad settings file: a FIFO, not a regular file; running with no ads", 0},
      {"--ads /dev/zero", "cannot read the ad settings file: a device, not a regular file; running with no ads", 0},
      {"--assets " + linked.string(), "scenes/build.json: cannot read the build list: a device, not a regular file", 1},
      {"--assets " + piped.string(), "scenes/build.json: cannot read the build list: a FIFO, not a regular file", 1},
      {"--assets " + huge.string(), "scenes/a.json: cannot read the scene file: larger than the 1 MB a scene file may be", 1},
  };
  for (auto& c : cases) {
    test::Run r = runBounded("--headless --seconds 0.1 " + c.args, 20);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
  }
}

// A dump or log to a full device ended with status 0 and no word, and a failed screenshot
// removed its target (as root that was a device node). With no room for a single byte, each
// output fails with one line and a non-zero status, and the file that was there is untouched.
TEST(Outputs, ThatCannotBeWrittenFailWithOneLineAndLeaveTheTargetAsItWas) {
  struct Case {
    std::string flag;  // FILE stands for the target
    std::string message;
  } cases[] = {
      {"--dump 0.5=FILE", "cannot write the dump FILE: write failed: File too large"},
      {"--screenshot 0.5=FILE", "cannot write FILE: write failed: File too large"},
      {"--storyboard FILE --every 0.5", "cannot write the storyboard FILE: write failed: File too large"},
      {"--log FILE", "cannot write the log to FILE: write failed: File too large"},
  };
  for (auto& c : cases) {
    fs::path dir = test::freshFolder("outputs");
    fs::path target = dir / "target";
    std::ofstream(target) << "before";
    auto fill = [&](std::string s) {
      for (size_t at; (at = s.find("FILE")) != std::string::npos;) s.replace(at, 4, target.string());
      return s;
    };
    // No byte may be written to any file (SIGXFSZ ignored, so a write fails instead of killing).
    test::Run r = runBounded("--headless --seconds 1 " + fill(c.flag), 30, "trap '' XFSZ; ulimit -f 0; ");
    EXPECT_EQ(r.status, 1) << c.flag << "\n" << r.out;
    EXPECT_EQ(r.out, "wrenchy: " + fill(c.message) + "\n") << c.flag;
    EXPECT_EQ(readAll(target), "before") << c.flag;
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"target"}) << c.flag << ": nothing else is left behind";
  }
}

TEST(Outputs, AreNeverWrittenThroughOrInPlaceOfWhatIsNotARegularFile) {
  fs::path dir = test::freshFolder("not_regular");
  fs::path precious = dir / "precious", link = dir / "link";
  std::ofstream(precious) << "keep";
  fs::create_symlink(precious, link);
  struct stat full {};
  ASSERT_EQ(stat("/dev/full", &full), 0);
  ASSERT_TRUE(S_ISCHR(full.st_mode));
  // Screenshots are not tried on a device: the old code removed its target after a failure.
  struct Case {
    std::string args, message;
  } cases[] = {
      {"--dump 0.5=/dev/full", "--dump 0.5=/dev/full: a device is there, not a regular file"},
      {"--log /dev/full", "--log /dev/full: a device is there, not a regular file"},
      {"--screenshot 0.5=" + link.string(), "--screenshot 0.5=" + link.string() + ": a symbolic link is there, not a regular file"},
      {"--dump 0.5=" + link.string(), "a symbolic link is there"},
      {"--storyboard " + dir.string(), "--storyboard " + dir.string() + ": a folder is there, not a regular file"},
  };
  for (auto& c : cases) {
    test::Run r = runBounded("--headless --seconds 1 " + c.args, 30);
    EXPECT_NE(r.status, 0) << c.args << "\n" << r.out;
    EXPECT_EQ(lines(r.out), 1) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
    struct stat now {};
    EXPECT_EQ(stat("/dev/full", &now), 0);
    EXPECT_TRUE(S_ISCHR(now.st_mode) && now.st_rdev == full.st_rdev) << c.args;
    EXPECT_TRUE(fs::is_symlink(link)) << c.args;
    EXPECT_EQ(readAll(precious), "keep") << c.args;
  }
  EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"link", "precious"}));
  // The log on standard output, which is the full device.
  test::Run r = test::runShell("timeout -s KILL 30 " + std::string(WRENCHY_BINARY) + " --headless --seconds 0.5 --log - 2>&1 >/dev/full");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(r.out, "wrenchy: cannot write the log to standard output\n");
}

// Once the offscreen display was open (pictures, a storyboard or perf marks), SIGTERM and SIGINT
// only queued a quit event that nothing read: the run went on for its whole length.
TEST(Runner, SigtermAndSigintEndAHeadlessRunWithADisplayBetweenFramesWritingNothingHalf) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGINT");
    fs::path dir = test::freshFolder("signal");
    std::string board = (dir / "board.png").string(), log = (dir / "log.txt").string(), dump = (dir / "first.json").string();
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // A failed check below must not leave an hour-long run behind.
    struct Reaper {
      pid_t pid;
      ~Reaper() {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
          kill(pid, SIGKILL);
          waitpid(pid, nullptr, 0);
        }
      }
    } reaper{pid};
    if (pid == 0) {
      dup2(err[1], 2);
      close(err[0]);
      close(err[1]);
      setenv("WRENCHY_PERF_MARKS", "1", 1);
      setenv("SDL_VIDEODRIVER", "dummy", 1);
      signal(SIGINT, SIG_DFL);
      signal(SIGTERM, SIG_DFL);
      execl(WRENCHY_BINARY, WRENCHY_BINARY, "--headless", "--seconds", "3600", "--storyboard", board.c_str(), "--every",
            "100", "--log", log.c_str(), "--dump", ("0=" + dump).c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(err[1]);
    // The perf marks say when the first frame has been drawn: the display is open.
    std::string said;
    char buf[512];
    while (said.find("perf first-frame") == std::string::npos) {
      ssize_t n = read(err[0], buf, sizeof buf);
      if (n <= 0) break;
      said.append(buf, static_cast<size_t>(n));
    }
    ASSERT_NE(said.find("perf first-frame"), std::string::npos) << said;
    kill(pid, sig);
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 300 && !ended; ++i) {
      ended = waitpid(pid, &status, WNOHANG) == pid;
      if (ended) reaper.pid = 0;
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (ended)  // else a read would wait for the run that goes on
      for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<size_t>(n));
    close(err[0]);
    ASSERT_TRUE(ended) << "the run went on 30 s after the signal";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself, not between frames";
    EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
    EXPECT_NE(said.find(std::string("wrenchy: stopped by ") + (sig == SIGTERM ? "SIGTERM" : "SIGINT")), std::string::npos)
        << said;
    // The dump at 0 s was whole before the signal; the log is whole up to the stop; the storyboard
    // would have been half a sheet and is not made; nothing temporary is left.
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"first.json", "log.txt"}));
    EXPECT_TRUE(nlohmann::json::accept(readAll(dump))) << "the dump at 0 s is whole";
    std::string logText = readAll(log);
    EXPECT_NE(logText.find("warning\trun stopped by"), std::string::npos) << logText;
  }
}

// A SIGTERM while the storyboard was put in place was lost (the run said "storyboard written" and
// exited 0), and one during the first scene load, before the handler was installed, killed the
// run and left the log's temporary file. Each is sent the moment an output's temporary file
// appears (the run is stopped there first, so the signal lands before it can go on).
TEST(Runner, ASigtermAtAnyMomentEndsTheRunWith143AndLeavesNothingHalfWritten) {
  // A first scene that takes a while to load: 7,500 objects, each with a sprite and a collider.
  fs::path assets = test::freshFolder("sigterm_assets");
  fs::copy(test::assetRoot(), assets, fs::copy_options::recursive);
  {
    nlohmann::json objects = nlohmann::json::array();
    for (int i = 0; i < 7500; ++i)
      objects.push_back({{"name", "O" + std::to_string(i)},
                         {"position", {i % 100, i / 100, 0}},
                         {"components", {{"sprite", {{"image", "images/star.svg"}}}, {"collider2D", {{"box", {0.5, 0.5}}}}}}});
    std::ofstream(assets / "scenes/demo.json") << nlohmann::json{{"objects", objects}}.dump();
  }
  struct Case {
    const char* when;
    std::vector<std::string> args;  // after the folder's files
    std::string partOf;             // the output whose temporary file starts the signal
  } cases[] = {
      {"during the first scene load", {"--seconds", "3600", "--assets", assets.string(), "--scene", "demo"}, "log.txt"},
      {"while the storyboard is put in place", {"--seconds", "2", "--storyboard", "board.png", "--every", "0.025",
                                                "--width", "2340", "--height", "1080"},
       "board.png"},
  };
  int missed = 0;
  bool retry = false;
  for (size_t i = 0; i < std::size(cases); i += retry ? 0 : 1) {
    retry = false;
    const Case& c = cases[i];
    SCOPED_TRACE(c.when);
    fs::path dir = test::freshFolder("sigterm");
    int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, dir.c_str(), IN_CREATE), 0);
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    std::vector<std::string> args = {WRENCHY_BINARY, "--headless", "--log", (dir / "log.txt").string()};
    for (const std::string& a : c.args) args.push_back(a == "board.png" ? (dir / a).string() : a);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      dup2(out[1], 1);
      dup2(out[1], 2);
      close(out[0]);
      close(out[1]);
      signal(SIGTERM, SIG_DFL);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(WRENCHY_BINARY, argv.data());
      _exit(127);
    }
    close(out[1]);
    struct Reaper {
      pid_t pid;
      ~Reaper() {
        if (pid > 0) {
          kill(pid, SIGKILL);
          waitpid(pid, nullptr, 0);
        }
      }
    } reaper{pid};
    // Waits for the output's temporary file (".NAME.PID-N.part"), at most 60 s.
    bool seen = false;
    std::string prefix = "." + c.partOf + ".";
    alignas(inotify_event) char buf[4096];
    for (int i = 0; i < 600 && !seen; ++i) {
      pollfd p{watch, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      ssize_t n = read(watch, buf, sizeof buf);
      for (ssize_t at = 0; at < n;) {
        auto* e = reinterpret_cast<inotify_event*>(buf + at);
        std::string name = e->len ? e->name : "";
        seen |= name.rfind(prefix, 0) == 0 && name.size() > 5 && name.substr(name.size() - 5) == ".part";
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    close(watch);
    ASSERT_TRUE(seen) << "no temporary file of " << c.partOf;
    kill(pid, SIGSTOP);
    // A loaded machine may notice the file only after the run has ended: that moment was missed,
    // and the case is tried again rather than read as a run that ignored the signal.
    siginfo_t gone{};
    if (waitid(P_PID, static_cast<id_t>(pid), &gone, WEXITED | WNOHANG | WNOWAIT) == 0 && gone.si_pid == pid) {
      ASSERT_LT(++missed, 5) << "the run ended before its temporary file was seen, five times";
      close(out[0]);
      retry = true;
      continue;
    }
    kill(pid, SIGTERM);
    kill(pid, SIGCONT);
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 600 && !ended; ++i) {
      ended = waitpid(pid, &status, WNOHANG) == pid;
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::string said;
    if (ended) {
      reaper.pid = 0;
      char b[512];
      for (ssize_t n; (n = read(out[0], b, sizeof b)) > 0;) said.append(b, static_cast<size_t>(n));
    }
    close(out[0]);
    ASSERT_TRUE(ended) << "the run went on 60 s after the signal";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
    EXPECT_EQ(WEXITSTATUS(status), 143) << said;
    EXPECT_EQ(said.find("storyboard written"), std::string::npos) << said;
    EXPECT_NE(said.find("wrenchy: stopped by SIGTERM"), std::string::npos) << said;
    // The log is whole to its last line; a storyboard is whole or not there; nothing temporary.
    for (const std::string& name : namesIn(dir)) EXPECT_TRUE(name == "log.txt" || name == "board.png") << name;
    EXPECT_NE(readAll(dir / "log.txt").find("warning\trun stopped by SIGTERM\n"), std::string::npos);
    if (fs::exists(dir / "board.png")) {
      std::string png = readAll(dir / "board.png");
      EXPECT_EQ(png.substr(png.size() - 8), std::string("IEND\xae\x42\x60\x82", 8)) << "a whole PNG";
    }
  }
  fs::remove_all(assets);
}

TEST(Runner, ASeedPastTheLargest64BitNumberIsRefusedNotClamped) {
  test::Run over = runBounded("--headless --seconds 0.1 --seed 18446744073709551616");
  EXPECT_EQ(over.status, 2) << over.out;
  EXPECT_NE(over.out.find("--seed: expected a whole number from 0 to 18446744073709551615"), std::string::npos) << over.out;
  test::Run largest = runBounded("--headless --seconds 0.1 --seed 18446744073709551615");
  EXPECT_EQ(largest.status, 0) << largest.out;
}

TEST(Script, AcceptsLfCrLfAndLoneCrLineEndings) {
  for (const char* text : {"1 tap A\n2 tap B\n", "1 tap A\r\n2 tap B\r\n", "1 tap A\r2 tap B\r", "1 tap A\r\n2 tap B",
                           "# c\r\r1 tap A\n\r\n2 tap B"}) {
    auto events = eng::parseScript(text, "s.txt").value;
    ASSERT_EQ(events.size(), 2u) << text;
    EXPECT_EQ(events[0].object, "A");
    EXPECT_EQ(events[1].object, "B");
  }
  auto events = eng::parseScript("1 tap A\r\r3 tap B\r", "s.txt").value;
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].line, 3) << "each lone CR ends a line";
}

// "move 3e38 3e38" left the torch at NaN for the rest of the run, bytes that were not UTF-8
// reached the dump and aborted it, and a 1 MB object name was copied into every error line.
TEST(Script, RejectsNumbersOutOfRangeTextThatIsNotUtf8AndOverlongNamesNamingTheLine) {
  std::string longName(257, 'N');
  struct Case {
    std::string text, message;
  } cases[] = {
      {"0.5 move 3e38 3e38\n", "s.txt:1: move 3e+38: a world point is within 10000 of the origin"},
      {"0.5 press 0 -20000\n", "s.txt:1: press -20000: a world point is within 10000 of the origin"},
      {"0.5 move 1 1 1e30\n", "s.txt:1: move time 1e+30 must be from 0 to 86400 seconds"},
      {"# fine\n1e30 tap A\n", "s.txt:2: time 1e+30 must be from 0 to 86400 game seconds"},
      {"5 tap \xff\xfe" "Bad\n", "s.txt:1: not valid UTF-8 (byte 7 of the line)"},
      {"5 tap A\xed\xa0\x80\n", "s.txt:1: not valid UTF-8"},  // a surrogate
      {"# \xc0\xaf\n", "s.txt:1: not valid UTF-8"},          // overlong, even in a comment
      {"1 tap " + longName + "\n", "s.txt:1: an object name is at most 256 bytes, this one 257"},
  };
  for (auto& c : cases) {
    if (auto r = eng::parseScript(c.text, "s.txt"); r) {
      ADD_FAILURE() << c.text << " was read";
    } else {
      EXPECT_EQ(r.error.rfind(c.message, 0), 0u) << r.error;
    }
  }
  // The edges themselves are fine, and so is UTF-8 text.
  auto events = eng::parseScript("86400 move 10000 -10000 86400\n1 tap Pelle \xc3\xa5 \xe2\x9c\x93\n", "s.txt").value;
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].point, (eng::Vec2{10000, -10000}));
  EXPECT_EQ(events[0].object, "Pelle \xc3\xa5 \xe2\x9c\x93");
}

TEST(Dump, TextThatIsNotUtf8IsWrittenWithReplacementCharacters) {
  test::HeadlessWorld hw;
  hw.loadJson(R"({"objects": [{"name": "Sign", "components": {"text": {"text": "x"}}}]})");
  hw.step();
  hw.obj("Sign").uiText().text = "\xff\xfe" "Bad";
  hw.obj("Sign").data().name = "Si\xc3gn";
  std::string dump;
  ASSERT_NO_THROW(dump = eng::dumpWorld(hw.world()));
  auto j = nlohmann::json::parse(dump);
  ASSERT_EQ(j["objects"].size(), 1u);
  EXPECT_EQ(j["objects"][0]["text"], "\xef\xbf\xbd\xef\xbf\xbd" "Bad");
  EXPECT_EQ(j["objects"][0]["name"], "Si\xef\xbf\xbdgn");
}

TEST(BuildList, RefusesANamedSceneWhoseNameIsAllDigits) {
  const std::string root = test::assetRoot();
  auto parse = [&](const std::string& name) {
    return eng::BuildList::parse(root, "b.json", R"({"scenes": [], "named": {")" + name + R"(": "scenes/demo.json"}})");
  };
  if (auto r = parse("7"); r) {
    ADD_FAILURE() << "a name of digits was taken";
  } else {
    EXPECT_EQ(r.error, "b.json: /named/7: a scene name may not be all digits (it would read as a build index)");
  }
  EXPECT_EQ(parse("demo7").value.named.count("demo7"), 1u);
}

// A 200,000-character headline passed 4 GB in 3.8 s.
TEST(AdSettings, TextsHaveALengthLimitNamingThePlace) {
  std::ifstream in(test::assetRoot() + "/ads/sandbox.json");
  nlohmann::json shipped = nlohmann::json::parse(in);
  struct Case {
    nlohmann::json::json_pointer at;
    size_t limit, length;
    std::string message;
  } cases[] = {
      {"/networkA/native/creatives/0/headline"_json_pointer, 90, 200000,
       "/networkA/native/creatives/0/headline: at most 90 characters, this text has 200000"},
      {"/networkA/native/creatives/1/advertiser"_json_pointer, 25, 26,
       "/networkA/native/creatives/1/advertiser: at most 25 characters, this text has 26"},
      {"/networkA/native/creatives/0/callToAction"_json_pointer, 25, 26, "/callToAction: at most 25 characters"},
      {"/networkA/banner/failure"_json_pointer, 256, 257, "/networkA/banner/failure: at most 256 characters, this text has 257"},
  };
  for (auto& c : cases) {
    nlohmann::json j = shipped;
    ASSERT_TRUE(j.contains(c.at)) << c.at.to_string();
    j[c.at] = std::string(c.length, 'h');
    if (auto r = adnet::parseSettings("s.json", j.dump(), test::assetRoot()); r) {
      ADD_FAILURE() << c.at.to_string() << " of " << c.length << " was taken";
    } else {
      EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
    }
    // The limit itself is fine, counted in characters, not bytes.
    std::string chars;
    for (size_t i = 0; i < c.limit; ++i) chars += "\xc3\xa5";
    j[c.at] = chars;
    EXPECT_EQ(adnet::parseSettings("s.json", j.dump(), test::assetRoot()).error, "") << c.at.to_string();
  }
}

// The ads scene's status line copied the whole last log line: a 1 MB name made a 2.57 GB text.
TEST(AdsScene, TheStatusLineShowsTheStartOfALongLogLine) {
  test::HeadlessWorld hw;
  hw.loadScene("ads");
  hw.step();
  std::string line = "no scene object named \"" + std::string(1 << 20, 'x') + "\"";
  hw.log().error(line);
  hw.step();
  const std::string& shown = hw.obj("Status").uiText().text;
  EXPECT_LE(shown.size(), 160u);
  EXPECT_EQ(shown.rfind("no scene object named \"xxx", 0), 0u) << shown.substr(0, 40);
  hw.log().info("short line");
  hw.step();
  EXPECT_EQ(hw.obj("Status").uiText().text, "short line");
}

// 5,000 overlapping moving triggers or simulated boxes, or 3,000 3D bodies, passed 3 GB: a scene
// holds a stated number of colliders of each kind, the ones that move fewest.
TEST(SceneFile, HoldsABoundedNumberOfCollidersOfEachKind) {
  auto scene = [](int n, const nlohmann::json& components) {
    nlohmann::json objects = nlohmann::json::array();
    for (int i = 0; i < n; ++i) objects.push_back({{"name", "C" + std::to_string(i)}, {"components", components}});
    return nlohmann::json{{"objects", objects}}.dump();
  };
  struct Case {
    nlohmann::json components;
    int limit;
    std::string where, what;
  } cases[] = {
      {{{"collider2D", {{"box", {1, 1}}}}}, kColliders2D, "collider2D", "2D colliders"},
      {{{"collider2D", {{"box", {1, 1}}, {"trigger", true}, {"body", "moving"}}}}, kMovingColliders2D, "collider2D/body",
       "moving or simulated 2D colliders"},
      {{{"collider2D", {{"box", {1, 1}}, {"body", "simulated"}}}}, kMovingColliders2D, "collider2D/body",
       "moving or simulated 2D colliders"},
      {{{"collider3D", {{"size", {1, 1, 1}}}}}, kColliders3D, "collider3D", "3D colliders"},
      {{{"collider3D", {{"size", {1, 1, 1}}}}, {"rigidBody", {{"mass", 1}}}}, kRigidBodies, "rigidBody", "rigid bodies"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::HeadlessWorld hw;
    hw.loadJson(scene(c.limit, c.components));
    EXPECT_EQ(test::errorCount(hw.log()), 0);
    EXPECT_TRUE(hw.obj("C0"));
    hw.loadJson(scene(c.limit + 1, c.components));
    auto errors = test::errors(hw.log());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("/objects/" + std::to_string(c.limit) + "/components/" + c.where + ": a scene holds at most " +
                             std::to_string(c.limit) + " " + c.what),
              std::string::npos)
        << errors[0];
  }
}

// 6,000 emitters, each in range, at the largest rate, lifetime and count held the game 7 minutes
// and 1.7 GB for one drawn frame, and a few thousand screen-sized particles as long. A scene holds
// a stated number of live particles over all its emitters, counted from what each can have live
// at once (not its maxParticles alone), and a stated area of them at their largest.
TEST(SceneFile, HoldsABoundedNumberAndAreaOfLiveParticles) {
  auto scene = [](int n, const nlohmann::json& particles) {
    nlohmann::json objects = nlohmann::json::array();
    for (int i = 0; i < n; ++i)
      objects.push_back({{"name", "E" + std::to_string(i)}, {"components", {{"particles", particles}}}});
    return nlohmann::json{{"objects", objects}}.dump();
  };
  const nlohmann::json largest = {{"maxParticles", 5000}, {"emissionRate", 10000}, {"lifetime", 600}, {"burst", 5000}};
  // 100 live at once, each at most 12.5 units across: 93.75 square units of the view each.
  const nlohmann::json large = {{"maxParticles", 100}, {"emissionRate", 1000}, {"startSize", 10}, {"endSize", 10}};
  // A high count that its rate never reaches: about 14 live at once.
  const nlohmann::json sparse = {{"maxParticles", 5000}, {"emissionRate", 10}, {"lifetime", 1}};
  struct Case {
    const nlohmann::json& particles;
    int fits;  // emitters that fit; one more is refused (0: none refused at the count tried)
    std::string what;
  } cases[] = {
      {largest, kLiveParticles / 5000, "a scene holds at most " + std::to_string(kLiveParticles) + " live particles"},
      {large, kParticleArea / 9375, "a scene's live particles cover at most " + std::to_string(kParticleArea) + " square units"},
      {sparse, 1000, ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.particles.dump());
    test::HeadlessWorld hw;
    hw.loadJson(scene(c.fits, c.particles));
    EXPECT_EQ(test::errorCount(hw.log()), 0);
    EXPECT_TRUE(hw.obj("E0"));
    if (c.what.empty()) continue;
    hw.loadJson(scene(c.fits + 1, c.particles));
    auto errors = test::errors(hw.log());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("/objects/" + std::to_string(c.fits) + "/components/particles: " + c.what), std::string::npos)
        << errors[0];
  }
}

// Code may raise an emitter's rate and lifetime past what its scene was checked for: the scene's
// live particles still stop at the bound.
TEST(Particles, CodeThatRaisesTheRatesStillStopsAtTheScenesLiveParticles) {
  test::HeadlessWorld hw;
  nlohmann::json objects = nlohmann::json::array();
  for (int i = 0; i < 10; ++i)
    objects.push_back({{"name", "E" + std::to_string(i)},
                       {"components", {{"particles", {{"maxParticles", 5000}, {"emissionRate", 10}, {"playOnLoad", true}}}}}});
  hw.loadJson(nlohmann::json{{"objects", objects}}.dump());
  ASSERT_EQ(test::errorCount(hw.log()), 0);
  for (int i = 0; i < 10; ++i) {
    auto& e = hw.obj("E" + std::to_string(i)).particles();
    e.emissionRate = 100000;
    e.lifetime = 600;
  }
  size_t most = 0;
  for (int f = 0; f < 60; ++f) {
    hw.step();
    size_t live = 0;
    for (int i = 0; i < 10; ++i) live += hw.obj("E" + std::to_string(i)).particles().live().size();
    most = std::max(most, live);
  }
  EXPECT_EQ(most, static_cast<size_t>(kLiveParticles));
  EXPECT_EQ(test::errorCount(hw.log()), 0);
}

// A text too wide for one raster asked the font library for a surface of millions of pixels.
TEST(Text, ATextTooLargeForOneRasterIsRasterisedSmallerAndDrawnScaled) {
  SoftwareTarget screen;
  ASSERT_NE(screen.renderer, nullptr) << SDL_GetError();
  SDL_Renderer* renderer = screen.renderer;
  {
    eng::Log log;
    eng::TextRenderer text(renderer, test::assetRoot());
    const eng::TextTextures* small = text.get("Grown-ups: hold", 40, log);
    ASSERT_NE(small, nullptr);
    int normal = small->pointSize;
    const eng::TextTextures* wide = text.get(std::string(200, 'W'), 40, log);
    ASSERT_NE(wide, nullptr);
    EXPECT_LE(wide->outlineW, kLargestTextRaster);
    EXPECT_LE(wide->outlineH, kLargestTextRaster);
    EXPECT_LT(wide->pointSize, normal) << "drawn from a smaller raster, scaled up";
    EXPECT_EQ(text.get(std::string(1 << 20, 'W'), 40, log), nullptr) << "too long even at the smallest size";
    EXPECT_EQ(test::errorCount(log), 0);
  }
}

// A plain copy far larger than the screen: SDL's software renderer scaled it whole into a
// surface of its full size before clipping (230 x 230 units took 2.5 GB, larger ones nothing
// drew). Only the texels that show are sent; each stays where the whole copy would put it.
TEST(Drawing, ACopyFarLargerThanTheScreenDrawsWhatShowsWithoutScalingTheWhole) {
  SoftwareTarget screen;
  ASSERT_NE(screen.renderer, nullptr) << SDL_GetError();
  SDL_Renderer* renderer = screen.renderer;
  // A picture of 256 x 256 texels, its left half red and its right half green.
  SDL_Surface* pic = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Rect half{0, 0, 128, 256};
  SDL_FillRect(pic, &half, SDL_MapRGB(pic->format, 255, 0, 0));
  half.x = 128;
  SDL_FillRect(pic, &half, SDL_MapRGB(pic->format, 0, 255, 0));
  SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer, pic);
  ASSERT_NE(tex, nullptr);
  auto pixel = [&](int x, int y) {
    uint8_t r, g, b;
    SDL_GetRGB(static_cast<uint32_t*>(screen.surface->pixels)[y * 64 + x], screen.surface->format, &r, &g, &b);
    return std::array<int, 3>{r, g, b};
  };
  struct Case {
    float x, w;
    std::array<int, 3> left, right;  // at x 8 and x 56
  } cases[] = {
      {-10, 200000, {255, 0, 0}, {255, 0, 0}},         // all of the screen inside the red half
      {-99968, 200000, {255, 0, 0}, {0, 255, 0}},      // the halves meet in the middle of the screen
      {-150000, 200000, {0, 255, 0}, {0, 255, 0}},     // all of it inside the green half
  };
  for (const Case& c : cases) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    eng::copyRect(renderer, tex, SDL_FRect{c.x, -50, c.w, 50000}, 0, nullptr, SDL_FLIP_NONE, 255, 64, 64, nullptr);
    SDL_RenderFlush(renderer);
    EXPECT_EQ(pixel(8, 32), c.left) << "copy at x " << c.x;
    EXPECT_EQ(pixel(56, 32), c.right) << "copy at x " << c.x;
  }
  SDL_DestroyTexture(tex);
  SDL_FreeSurface(pic);
}
