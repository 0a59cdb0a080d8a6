// The real window, under Xvfb: the game opens, runs a few frames, draws something and keeps
// standard error to its own lines.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "tests/support/headless_world.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/world/preferences.h"

namespace {

// The user's data folder of the window runs: a window keeps the player's settings there, and a
// test never touches the real user's.
std::filesystem::path dataHome() { return test::tempPath("xdg-data"); }

// The game in a window under Xvfb with these arguments; its exit status. A sound device that
// cannot open, as on a machine without a sound card. `env` goes before the rest of the command.
int windowRun(const std::string& args, const std::filesystem::path& err,
              const std::string& env = "XDG_DATA_HOME=" + dataHome().string()) {
  // Each run looks for a free display from a number of its own: the window tests run side by side,
  // and two that both start from xvfb-run's default can reach for the same one.
  static int runs = 0;
  const int first = 100 + static_cast<int>(getpid() % 400) * 4 + runs++ % 4;
  // Drawn with GL also in the sanitizer build: Mesa's driver, unloaded before the leak check, once
  // left 240 bytes that the check could not name (see tools/sanitizers/lsan.supp).
  std::string cmd = env + " SDL_AUDIODRIVER=alsa AUDIODEV=wrenchy_no_such_device xvfb-run -n " + std::to_string(first) +
                    " -a -s '-screen 0 1280x720x24' " + std::string(WRENCHY_BINARY) + " " + args + " > /dev/null 2> " +
                    err.string();
  return std::system(cmd.c_str());
}

std::string textOf(const std::filesystem::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(Window, OpensUnderXvfbAndDrawsAFrameThatIsNotBlank) {
  if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  auto shot = test::tempPath("window.png"), err = test::tempPath("window-stderr.txt");
  std::filesystem::remove(shot);
  // The sound library's own page of messages must not reach standard error, only the game's one
  // warning.
  ASSERT_EQ(windowRun("--scene 0 --seconds 2 --screenshot 1=" + shot.string(), err), 0) << textOf(err);
  std::ifstream in(err);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? "" : lines[0] + "\n" + lines.back());
  EXPECT_EQ(lines[0].rfind("wrenchy: audio device unavailable: ", 0), 0u) << lines[0];
  EXPECT_TRUE(lines[0].ends_with("; running silent")) << lines[0];
  SDL_Surface* s = IMG_Load(shot.string().c_str());
  ASSERT_NE(s, nullptr) << IMG_GetError();
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  ASSERT_NE(rgba, nullptr);
  EXPECT_GE(rgba->w, 640);
  std::set<uint32_t> colours;
  for (int y = 0; y < rgba->h; y += 7)
    for (int x = 0; x < rgba->w; x += 7)
      colours.insert(*reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4));
  SDL_FreeSurface(rgba);
  EXPECT_GT(colours.size(), 100u) << "the frame looks blank";
}

// --seconds is wall time in a window while pictures follow the run clock, which lags behind it
// when frames are slow (a step is at most 0.1 s): on a loaded machine the window closed before
// its picture and said nothing. It now stays until the picture is taken.
TEST(Window, StaysOpenUntilItsLastScreenshotIsTaken) {
  if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  auto shot = test::tempPath("window-late.png"), err = test::tempPath("window-late-stderr.txt");
  std::filesystem::remove(shot);
  ASSERT_EQ(windowRun("--scene 1 --seconds 0.1 --screenshot 1.2=" + shot.string(), err), 0) << textOf(err);
  EXPECT_TRUE(std::filesystem::is_regular_file(shot));
}

// A window keeps the player's settings in one small file by the XDG rule: under $XDG_DATA_HOME,
// else under $HOME/.local/share; a switch turned off there stays off in the next window.
TEST(Window, KeepsThePlayersSettingsInTheUsersDataFolder) {
  if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  namespace fs = std::filesystem;
  auto err = test::tempPath("window-settings-stderr.txt");
  fs::path home = test::tempPath("window-home"), data = test::tempPath("window-data");
  fs::remove_all(home);
  fs::remove_all(data);
  fs::create_directories(home);
  ASSERT_EQ(windowRun("--scene 0 --seconds 0.5", err, "HOME=" + home.string() + " XDG_DATA_HOME=" + data.string()), 0)
      << textOf(err);
  fs::path kept = data / "wrenchy" / "settings.json";
  EXPECT_EQ(textOf(kept), eng::Preferences::write({})) << "the first window writes the defaults";
  EXPECT_FALSE(fs::exists(home / ".local" / "share" / "wrenchy"));

  std::ofstream(kept) << eng::Preferences::write({false, true});
  auto log = test::tempPath("window-settings-log.txt");
  ASSERT_EQ(windowRun("--scene 0 --seconds 0.5 --log " + log.string(), err,
                      "HOME=" + home.string() + " XDG_DATA_HOME=" + data.string()), 0)
      << textOf(err);
  EXPECT_EQ(textOf(log).find("warning\tsettings"), std::string::npos) << textOf(log);
  EXPECT_EQ(textOf(kept), eng::Preferences::write({false, true}));

  fs::remove_all(data);  // without XDG_DATA_HOME: under the home folder
  ASSERT_EQ(windowRun("--scene 0 --seconds 0.5", err, "HOME=" + home.string() + " XDG_DATA_HOME="), 0) << textOf(err);
  EXPECT_EQ(textOf(home / ".local" / "share" / "wrenchy" / "settings.json"), eng::Preferences::write({}));
  fs::remove_all(home);
}

// A player at the screen: each window draws the gate's question from the system's entropy, so
// launches with the same (default) seed ask differently; the log says what each asked. (In a
// window the script waits under the gate with the game, so each run asks once; three runs ask
// alike by chance once in a million.)
TEST(Window, WindowsAskTheGrownUpsDifferentQuestions) {
  if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  auto script = test::tempPath("window-gate.txt"), err = test::tempPath("window-gate-stderr.txt");
  std::ofstream(script) << "0.3 tap More_Button\n";
  std::set<std::string> asked;
  for (int run = 0; run < 3; ++run) {
    auto log = test::tempPath("window-gate-log.txt"), shot = test::tempPath("window-gate.png");
    // --seconds is wall time in a window: the picture holds it open until the tap has come on
    // the run clock, however slow the machine (a sanitizer's build).
    ASSERT_EQ(windowRun("--scene 0 --seconds 0.1 --screenshot 0.5=" + shot.string() + " --script " + script.string() +
                            " --log " + log.string(),
                        err),
              0)
        << textOf(err);
    std::string text = textOf(log);
    auto at = text.find("grown-ups' gate: opened for button \"More_Button\": Type ");
    ASSERT_NE(at, std::string::npos) << text;
    asked.insert(text.substr(at, text.find('\n', at) - at));
  }
  EXPECT_GT(asked.size(), 1u) << *asked.begin();
}
