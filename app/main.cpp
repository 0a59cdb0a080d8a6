// Wrenchy: the game in a window, or headless for tests, reviews and benchmarks (see README).
#include <CLI/CLI.hpp>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "adnet/networks.h"
#include "adnet/sandbox.h"
#include "engine/platform/runner.h"
#include "engine/world/overlays.h"
#include "engine/world/preferences.h"
#include "engine/world/world.h"
#include "game/common.h"

namespace {

// "T=FILE" pairs of --dump and --screenshot; the runner checks T against the run.
bool splitTimed(const std::vector<std::string>& in, std::vector<std::pair<double, std::string>>& out, std::string& bad) {
  for (auto& s : in) {
    auto eq = s.find('=');
    std::string time = s.substr(0, eq == std::string::npos ? 0 : eq);
    char* end = nullptr;
    double t = std::strtod(time.c_str(), &end);
    if (time.empty() || *end != '\0' || !std::isfinite(t) || t < 0 || eq + 1 >= s.size()) {
      bad = s;
      return false;
    }
    out.push_back({t, s.substr(eq + 1)});
  }
  return true;
}

// A finite number from lo to hi: NaN and infinity are refused like any other number outside.
CLI::Validator within(double lo, double hi) {
  std::ostringstream range;
  range << "from " << lo << " to " << hi;
  return CLI::Validator(
      [lo, hi, text = range.str()](std::string& s) -> std::string {
        char* end = nullptr;
        double v = std::strtod(s.c_str(), &end);
        if (s.empty() || *end != '\0') return "expected a number, got \"" + s + "\"";
        if (!std::isfinite(v) || v < lo || v > hi) return "expected a number " + text + ", got " + s;
        return "";
      },
      "NUMBER " + range.str());
}

// Digits only: a sign would wrap round to a huge seed, and one past 2^64-1 would be clamped to it.
const CLI::Validator kWhole(
    [](std::string& s) -> std::string {
      if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos)
        return "expected a whole number from 0 up, got \"" + s + "\"";
      errno = 0;
      std::strtoull(s.c_str(), nullptr, 10);
      if (errno == ERANGE) return "expected a whole number from 0 to 18446744073709551615, got " + s;
      return "";
    },
    "WHOLE NUMBER");

}  // namespace

int main(int argc, char** argv) {
  eng::RunOptions opt;
  opt.assetRoot = WRENCHY_ASSET_DIR;
  std::vector<std::string> dumps, shots;
  std::string adsFile, settingsFile;
  CLI::App app{"Wrenchy: repair the tractor!"};
  app.add_flag("--headless", opt.headless, "Run without a window at a fixed step");
  app.add_option("--scene", opt.scene, "First scene: build index or name (default 0)");
  app.add_option("--fps", opt.fps, "Headless display refreshes per second (default 60); the game runs 60 frames a second at any")->check(within(1, eng::kMaxFps));
  app.add_option("--seconds", opt.seconds, "Game seconds to run (headless default 10)")->check(within(0, eng::kMaxSeconds));
  app.add_option("--seed", opt.seed, "Seed of the random generator (default 1)")->check(kWhole);
  app.add_option("--script", opt.script, "Input script, one event a line")->check(CLI::ExistingFile);
  app.add_option("--log", opt.logPath, "Write the debug log to FILE, or - for standard output");
  app.add_option("--dump", dumps, "T=FILE: JSON state at the first frame at or after game time T");
  app.add_option("--screenshot", shots, "T=FILE: PNG of the frame at game time T");
  app.add_option("--storyboard", opt.storyboard, "One PNG contact sheet of the run");
  app.add_option("--every", opt.every, "Storyboard interval in game seconds (default 1)")->check(within(0.01, eng::kMaxSeconds));
  app.add_option("--from", opt.from, "Game time of the storyboard's first tile (default 0)")->check(within(0, eng::kMaxSeconds));
  app.add_option("--assets", opt.assetRoot, "Asset folder")->check(CLI::ExistingDirectory);
  app.add_option("--width", opt.width, "Window or picture width in pixels")->check(CLI::Range(160, 7680));
  app.add_option("--height", opt.height, "Window or picture height in pixels")->check(CLI::Range(90, 4320));
  app.add_option("--settings", settingsFile,
                 "Keep the player's settings in FILE (a window keeps them in the user's data folder; a headless run nowhere)");
  app.add_option("--ads", adsFile, "Ad sandbox settings (default ads/sandbox.json in the asset folder)");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);  // --help
    std::cerr << "wrenchy: " << e.what() << "\n";
    return eng::kBadArguments;
  }
  std::string bad;
  if (!splitTimed(dumps, opt.dumps, bad) || !splitTimed(shots, opt.screenshots, bad)) {
    std::cerr << "wrenchy: expected T=FILE with T a finite number of game seconds, got \"" << bad << "\"\n";
    return eng::kBadArguments;
  }
  // The sandbox ad networks: their test ads draw over the game; a bad settings file leaves the
  // game without ads after one clear error.
  if (adsFile.empty()) adsFile = opt.assetRoot + "/ads/sandbox.json";
  // Static: in the browser the page goes on calling the game's frames after main has returned.
  static game::Game game;
  // Held by the run's copy of this function: in the browser the game goes on after main returns.
  struct Ads {
    std::unique_ptr<adnet::Sandbox> sandbox;
    eng::World* world = nullptr;
  };
  auto ads = std::make_shared<Ads>();
  opt.prepare = [ads, adsFile, settingsFile](eng::World& world, const eng::RunOptions& effective) {
    // A player at the screen gets questions no earlier launch asked; headless runs repeat.
    if (!effective.headless) world.overlays().seedQuestions(eng::Overlays::entropySeed());
    // The player's settings, before the first scene's music starts. A headless run keeps them
    // only where it is told, so that tests and reviews never touch the user's own.
    eng::Preferences& kept = world.preferences();
    if (!settingsFile.empty()) kept.keepInFile(settingsFile);
    else if (eng::Preferences::inBrowser()) kept.keepInBrowser();
    else if (!effective.headless && !eng::Preferences::userFile().empty()) kept.keepInFile(eng::Preferences::userFile());
    eng::Result<adnet::SandboxSettings> settings = adnet::loadSettings(adsFile, effective.assetRoot);
    if (!settings) {
      world.log().error(settings.error + "; running with no ads");
      std::cerr << "wrenchy: " << settings.error << "; running with no ads\n";
      return;
    }
    settings.value.autoOutcomes = effective.headless;  // in a window the player closes the ads
    ads->sandbox = std::make_unique<adnet::Sandbox>(std::move(settings.value), effective.seed);
    ads->world = &world;
    world.overlays().add(*ads->sandbox);
    game.networks.use(&ads->sandbox->networkA(), &ads->sandbox->networkB());
  };
  opt.ending = [ads](eng::World&) {
    if (ads->world && ads->sandbox) ads->world->overlays().remove(*ads->sandbox);
    game.networks.use(nullptr, nullptr);
    ads->world = nullptr;
  };
  return eng::run(opt, [](const eng::WorldConfig& config) { return game::makeWorld(game, config); });
}
