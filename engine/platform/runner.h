#pragma once
// The game's main loop: in a window at real frame times, or headless at a fixed step with input
// from a script, the debug log to a file, JSON dumps and PNG pictures at given game times.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace eng {

class World;
struct WorldConfig;

struct RunOptions {
  bool headless = false;
  std::string scene = "0";  // build index or a named scene
  double fps = 60;  // headless: the display's refresh rate (game frames are 60 a second at any)
  double seconds = -1;  // headless: how long to run (default 10 s); window: until closed
  uint64_t seed = 1;
  std::string script;
  std::string logPath;  // "-" for standard output
  std::vector<std::pair<double, std::string>> dumps;
  std::vector<std::pair<double, std::string>> screenshots;
  std::string storyboard;
  double every = 1;
  double from = 0;  // the storyboard's first tile
  std::string assetRoot;
  int width = 1280, height = 720;
  // Called once the world exists, before the first scene loads (the app adds its overlays here).
  // The options are those in force (a window that could not open makes the run headless).
  std::function<void(World&, const RunOptions&)> prepare;
  // Called after the run, before the world goes (the app takes its overlays off again).
  std::function<void(World&)> ending;
};

// Bounds of a run, so that a mistyped number is a message and not a run that never ends.
constexpr double kMaxFps = 1000;
constexpr double kMaxSeconds = 86400;                    // a day
constexpr double kMaxFrames = 86400.0 * 60;              // a day of play at 60 frames a second
constexpr int kMaxStoryboardTiles = 100;                 // every tile is kept until the sheet is made
constexpr int kBadArguments = 2;                         // exit status; 1 is a run that could not start

// What is wrong with the options as a whole (times past the end of the run, too many frames), or
// empty when they can run.
std::string checkOptions(const RunOptions& options);

// Makes the run's world, with its build list; throws SceneError for a build list it cannot use.
using WorldMaker = std::function<std::unique_ptr<World>(const WorldConfig&)>;

// Returns the process exit status; prints a clear message for anything that stops the run.
int run(const RunOptions& options, const WorldMaker& makeWorld);

}  // namespace eng
