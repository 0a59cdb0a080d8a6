// Inputs the game is handed and outputs it writes, when they are not what they should be: files
// that are not regular or too large, texts too long to draw, scripts with odd line endings, bytes
// that are not UTF-8, numbers too large to mean anything, a full disk, a stop signal.
#include <gtest/gtest.h>

#include "tests/support/headless_world.h"

#include <SDL.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "adnet/sandbox_settings.h"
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

fs::path freshFolder(const std::string& name) {
  fs::path dir = test::tempPath(name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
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
constexpr int kColliders2D = 2048, kMovingColliders2D = 64, kColliders3D = 1024, kRigidBodies = 64;
constexpr int kLargestTextRaster = 4096;

int lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

}  // namespace

// A FIFO blocked the start for ever and /dev/zero filled the memory; each input is read only
// when it is a regular file below its size limit, which the error names.
TEST(Inputs, AreReadOnlyAsRegularFilesBelowALimitTheErrorNames) {
  fs::path dir = freshFolder("inputs");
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
    fs::path dir = freshFolder("outputs");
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
  fs::path dir = freshFolder("not_regular");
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
}

// Once the offscreen display was open (pictures, a storyboard or perf marks), SIGTERM and SIGINT
// only queued a quit event that nothing read: the run went on for its whole length.
TEST(Runner, SigtermAndSigintEndAHeadlessRunWithADisplayBetweenFramesWritingNothingHalf) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGINT");
    fs::path dir = freshFolder("signal");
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

TEST(Runner, ASeedPastTheLargest64BitNumberIsRefusedNotClamped) {
  test::Run over = runBounded("--headless --seconds 0.1 --seed 18446744073709551616");
  EXPECT_EQ(over.status, 2) << over.out;
  EXPECT_NE(over.out.find("--seed: expected a whole number from 0 to 18446744073709551615"), std::string::npos) << over.out;
  test::Run largest = runBounded("--headless --seconds 0.1 --seed 18446744073709551615");
  EXPECT_EQ(largest.status, 0) << largest.out;
}
