/*
 * Drives a whole game world from a test without a window, and gives tests the helpers they share
 * for shell commands, files and temporary folders. A load queues a scene and then performs the
 * load at once, and from there time moves only through the frame driver, one game frame per step
 * or by display frames while a script plays. Pointer calls take world positions and turn them into
 * screen points through the camera as it stands at that moment, so a press only takes effect in
 * the frame stepped after it. Temporary names carry the process id, which is how the sweep at exit
 * knows its own.
 */
#include "tests/support/headless_world.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/input/script.h"
#include "engine/world/overlays.h"

namespace test {

std::string assetRoot() { return WRENCHY_ASSET_DIR; }

std::vector<std::string> errors(const eng::Log& log) {
  std::vector<std::string> out;
  for (auto& l : log.lines())
    if (l.level == eng::LogLevel::Error) out.push_back(l.text);
  return out;
}

int errorCount(const eng::Log& log) { return static_cast<int>(errors(log).size()); }

Run runShell(const std::string& command) {
  FILE* p = popen(command.c_str(), "r");
  if (!p) return {-1, "cannot start: " + command};
  std::string out;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

Run runGame(const std::string& args) { return runShell(std::string(WRENCHY_BINARY) + " " + args + " 2>&1"); }

namespace {

std::string tempPrefix() { return "wrenchy_" + std::to_string(getpid()) + "_"; }

// ctest runs each test in its own process: what a process named in the temporary folder goes
// with it, so a thousand runs leave no thousand files behind.
struct TempSweeper {
  // Runs at process exit as a static destructor, so the filesystem calls report through ec instead
  // of throwing. The prefix ends in an underscore, which keeps process 12 from matching the files
  // of process 123.
  ~TempSweeper() {
    std::error_code ec;
    const std::string prefix = tempPrefix();
    // Collected first and removed afterwards, so the folder isn't changed while the iterator walks
    // it.
    std::vector<std::filesystem::path> ours;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path(ec), ec))
      if (entry.path().filename().string().starts_with(prefix)) ours.push_back(entry.path());
    for (const auto& path : ours) std::filesystem::remove_all(path, ec);
  }
} tempSweeper;

}  // namespace

std::filesystem::path tempPath(const std::string& name) { return std::filesystem::temp_directory_path() / (tempPrefix() + name); }

std::filesystem::path freshFolder(const std::string& name) {
  std::filesystem::path dir = tempPath(name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

std::string fileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

HeadlessWorld::HeadlessWorld(uint64_t seed) {
  world_ = game::makeWorld(game_, {assetRoot(), seed});
  // The driver is bound to the world, so it is made second; as the later member it is also
  // destroyed first.
  frames_ = std::make_unique<eng::FrameDriver>(*world_);
}

HeadlessWorld::~HeadlessWorld() = default;

void HeadlessWorld::loadScene(int buildIndex) {
  world_->scenes().loadScene(buildIndex);
  world_->loadPending();
}

void HeadlessWorld::loadScene(const std::string& name) {
  world_->scenes().loadScene(name);
  world_->loadPending();
}

void HeadlessWorld::loadJson(const std::string& json) {
  world_->scenes().loadSceneJson(json, "inline");
  world_->loadPending();
}

void HeadlessWorld::frame() { frames_->gameFrame(); }

void HeadlessWorld::step(int frames) {
  for (int i = 0; i < frames; ++i) frame();
}

void HeadlessWorld::runUntil(double t) {
  while (world_->time() + 1e-9 < t) frame();
}

void HeadlessWorld::runFor(double seconds) { runUntil(world_->time() + seconds); }

void HeadlessWorld::press(eng::Vec3 at) { world_->pointer().press(world_->camera().worldToScreen(at)); }
void HeadlessWorld::moveTo(eng::Vec3 at) { world_->pointer().moveTo(world_->camera().worldToScreen(at)); }
void HeadlessWorld::release() { world_->pointer().release(); }

void HeadlessWorld::play(const std::string& scriptFile, double until, const std::function<void()>& afterFrame,
                         double displayRate) {
  std::ifstream in(assetRoot() + "/" + scriptFile);
  std::stringstream text;
  text << in.rdbuf();
  eng::Result<std::vector<eng::ScriptEvent>> events = eng::parseScript(text.str(), scriptFile);
  if (!events) throw std::runtime_error(events.error);
  eng::ScriptPlayer player(std::move(events.value));
  frames_->play(&player);  // as in the runner: script times are game time
  auto more = [&] { return world_->time() + 1e-9 < until; };
  while (more())
    frames_->displayFrame(1.0 / displayRate, [&] {
      if (afterFrame) afterFrame();
      return more();
    });
  // The player is a local, so the driver has to let go of it before this returns.
  frames_->play(nullptr);
}

void HeadlessWorld::tap(const std::string& objectName) {
  // The overlays are asked first and answer in screen coordinates, which go to the pointer as they
  // are; a scene object's press point is in world units and goes through press() for conversion.
  eng::Vec2 at;
  if (world_->overlays().pressPoint(objectName, at)) world_->pointer().press(at);  // "Gate/4"
  else press(world_->presses().pressPoint(world_->graph().find(objectName)));
  step();
  release();
  step();
}

}  // namespace test
