// Wrenchy: the game in a window, or headless for tests, reviews and benchmarks (see README).
#include <CLI/CLI.hpp>
#include <iostream>

#include "adnet/networks.h"
#include "adnet/sandbox.h"
#include "engine/platform/runner.h"
#include "engine/scene/world.h"
#include "game/registry.h"

namespace {

// "T=FILE" pairs of --dump and --screenshot.
bool splitTimed(const std::vector<std::string>& in, std::vector<std::pair<double, std::string>>& out, std::string& bad) {
  for (auto& s : in) {
    auto eq = s.find('=');
    try {
      size_t used = 0;
      double t = eq == std::string::npos ? -1 : std::stod(s.substr(0, eq), &used);
      if (eq == std::string::npos || used != eq || t < 0 || eq + 1 >= s.size()) throw std::invalid_argument(s);
      out.push_back({t, s.substr(eq + 1)});
    } catch (const std::exception&) {
      bad = s;
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  eng::RunOptions opt;
  opt.assetRoot = WRENCHY_ASSET_DIR;
  std::vector<std::string> dumps, shots;
  std::string adsFile;
  CLI::App app{"Wrenchy: repair the tractor!"};
  app.add_flag("--headless", opt.headless, "Run without a window at a fixed step");
  app.add_option("--scene", opt.scene, "First scene: build index or name (default 0)");
  app.add_option("--fps", opt.fps, "Headless frames per second (default 60)")->check(CLI::PositiveNumber);
  app.add_option("--seconds", opt.seconds, "Game seconds to run (headless default 10)")->check(CLI::NonNegativeNumber);
  app.add_option("--seed", opt.seed, "Seed of the random generator (default 1)");
  app.add_option("--script", opt.script, "Input script, one event a line")->check(CLI::ExistingFile);
  app.add_option("--log", opt.logPath, "Write the debug log to FILE, or - for standard output");
  app.add_option("--dump", dumps, "T=FILE: JSON state at the first frame at or after game time T");
  app.add_option("--screenshot", shots, "T=FILE: PNG of the frame at game time T");
  app.add_option("--storyboard", opt.storyboard, "One PNG contact sheet of the run");
  app.add_option("--every", opt.every, "Storyboard interval in game seconds (default 1)")->check(CLI::PositiveNumber);
  app.add_option("--from", opt.from, "Game time of the storyboard's first tile (default 0)")->check(CLI::NonNegativeNumber);
  app.add_option("--assets", opt.assetRoot, "Asset folder")->check(CLI::ExistingDirectory);
  app.add_option("--width", opt.width, "Window or picture width in pixels")->check(CLI::Range(160, 7680));
  app.add_option("--height", opt.height, "Window or picture height in pixels")->check(CLI::Range(90, 4320));
  app.add_option("--ads", adsFile, "Ad sandbox settings (default ads/sandbox.json in the asset folder)");
  CLI11_PARSE(app, argc, argv);
  std::string bad;
  if (!splitTimed(dumps, opt.dumps, bad) || !splitTimed(shots, opt.screenshots, bad)) {
    std::cerr << "wrenchy: expected T=FILE with T in game seconds, got \"" << bad << "\"\n";
    return 2;
  }
  // The sandbox ad networks: their test ads draw over the game; a bad settings file leaves the
  // game without ads after one clear error.
  if (adsFile.empty()) adsFile = opt.assetRoot + "/ads/sandbox.json";
  std::unique_ptr<adnet::Sandbox> sandbox;
  eng::World* adWorld = nullptr;
  opt.prepare = [&](eng::World* world, const eng::RunOptions& effective) {
    if (!world) {
      if (adWorld && sandbox) adWorld->removeOverlay(*sandbox);
      adnet::install(nullptr, nullptr);
      adWorld = nullptr;
      return;
    }
    try {
      adnet::SandboxSettings settings = adnet::loadSettings(adsFile, effective.assetRoot);
      settings.autoOutcomes = effective.headless;  // in a window the player closes the ads
      sandbox = std::make_unique<adnet::Sandbox>(std::move(settings), effective.seed);
    } catch (const adnet::SettingsError& e) {
      world->log().error(std::string(e.what()) + "; running with no ads");
      std::cerr << "wrenchy: " << e.what() << "; running with no ads\n";
      return;
    }
    adWorld = world;
    world->addOverlay(*sandbox);
    adnet::install(&sandbox->networkA(), &sandbox->networkB());
  };
  eng::Registry registry;
  game::registerBehaviours(registry);
  int status = eng::run(opt, registry);
  sandbox.reset();
  return status;
}
