// Wrenchy: the game in a window, or headless for tests, reviews and benchmarks (see README).
#include <CLI/CLI.hpp>
#include <iostream>

#include "engine/platform/runner.h"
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
  CLI11_PARSE(app, argc, argv);
  std::string bad;
  if (!splitTimed(dumps, opt.dumps, bad) || !splitTimed(shots, opt.screenshots, bad)) {
    std::cerr << "wrenchy: expected T=FILE with T in game seconds, got \"" << bad << "\"\n";
    return 2;
  }
  eng::Registry registry;
  game::registerBehaviours(registry);
  return eng::run(opt, registry);
}
