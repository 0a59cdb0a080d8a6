#pragma once
// A headless game world for tests: the game's registry, the real assets, a fixed 1/60 s step.
//   HeadlessWorld hw;  hw.loadScene(0);  hw.runFor(8);  hw.tap("Play_Button");
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/platform/frame_driver.h"
#include "engine/world/world.h"
#include "game/common.h"

namespace eng {
// Readable failure messages for positions and scales.
inline std::ostream& operator<<(std::ostream& os, const Vec3& v) {
  return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
}  // namespace eng

namespace test {

std::string assetRoot();

// The error lines of a debug log, and how many there are.
std::vector<std::string> errors(const eng::Log& log);
int errorCount(const eng::Log& log);

// A shell command's exit status (-1 when it did not exit) and what it printed.
struct Run {
  int status;
  std::string out;
};
Run runShell(const std::string& command);
// The game binary with these arguments; standard error joins standard output.
Run runGame(const std::string& args);
// A file name of this test process's own under the temporary folder.
std::filesystem::path tempPath(const std::string& name);
// A folder of this test process's own under the temporary folder, made anew and empty.
std::filesystem::path freshFolder(const std::string& name);
// A file's bytes; empty when it cannot be read.
std::string fileText(const std::filesystem::path& file);

class HeadlessWorld {
 public:
  static constexpr double kStep = eng::kGameStep;

  explicit HeadlessWorld(uint64_t seed = 1);
  ~HeadlessWorld();

  eng::World& world() { return *world_; }
  eng::Log& log() { return world_->log(); }
  // Tests may add behaviour types of their own.
  eng::Registry& registry() { return game_.registry; }
  // The SDKs the game's ad behaviours talk to: offline until a test puts its own in.
  adnet::Networks& networks() { return game_.networks; }

  // Loads now, as at start-up: `created` runs at once, `started` on the next frame.
  void loadScene(int buildIndex);
  void loadScene(const std::string& name);
  void loadJson(const std::string& json);

  void step(int frames = 1);
  // Steps until game time has advanced by at least this much (frame exact).
  void runFor(double seconds);
  void runUntil(double time);
  double time() const { return world_->time(); }

  eng::GameObject obj(const std::string& name) { return world_->graph().find(name); }

  // Pointer in world units. A tap presses this frame and releases the next.
  void tap(const std::string& objectName);
  void press(eng::Vec3 at);
  void moveTo(eng::Vec3 at);
  void release();

  // Plays an input script (the runner's format) until game time `until`, as the runner does on a
  // display refreshing `displayRate` times a second, calling `afterFrame` after every game frame.
  void play(const std::string& scriptFile, double until, const std::function<void()>& afterFrame = {},
            double displayRate = 60);

 private:
  void frame();
  game::Game game_;  // outlives the world: the ad controller's teardown still reaches its networks
  std::unique_ptr<eng::World> world_;
  std::unique_ptr<eng::FrameDriver> frames_;
};

}  // namespace test
