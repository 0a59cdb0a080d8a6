#include "engine/world/overlays.h"

#include <algorithm>
#include <chrono>
#include <random>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/pointer.h"
#include "engine/scene/camera.h"
#include "engine/world/behaviours.h"

namespace eng {

namespace {
// The game's own button click, for the gate's keys.
constexpr const char* kClick = "sounds/click.wav";
}  // namespace

// An overlay still added when the world ends is let go, so it never asks a world that has gone.
Overlays::~Overlays() {
  for (Overlay* o : list_)
    if (o != &gate_) o->detached();
}

void Overlays::add(Overlay& overlay) {
  list_.insert(list_.end() - 1, &overlay);
  overlay.attached(host_);
}

void Overlays::remove(Overlay& overlay) {
  if (&overlay == &gate_) return;
  std::erase(list_, &overlay);
  overlay.detached();
}

uint64_t Overlays::entropySeed() {
  std::random_device device;
  uint64_t seed = (static_cast<uint64_t>(device()) << 32) ^ device();
  // Where the device is weak, the clock still differs from launch to launch.
  return seed ^ static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
         static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

bool Overlays::askGrownUp(std::string what, std::function<void()> onPass) {
  if (!gate_.log) gate_.log = [&log = log_](const std::string& line) { log.info(line); };
  if (!gate_.click) gate_.click = [&audio = audio_] { audio.playOneShot(kClick, {}); };
  return gate_.open(questions_, what, [&behaviours = behaviours_, what, onPass = std::move(onPass)] {
    if (onPass) behaviours.guarded("grown-ups' gate for " + what, onPass);
  });
}

bool Overlays::pressPoint(std::string_view name, Vec2& out) const {
  const Camera& camera = camera_;
  for (auto it = list_.rbegin(); it != list_.rend(); ++it)
    if ((*it)->pressPoint(name, camera.screenWidth(), camera.screenHeight(), out)) return true;
  return false;
}

bool Overlays::frameStart(double runTime, const Pointer& pointer) {
  const Camera& camera = camera_;
  bool took = false;
  const Pointer none;  // what overlays beneath one that took the pointer see
  std::vector<Overlay*> top(list_.rbegin(), list_.rend());
  for (Overlay* o : top) {
    o->frameStart(runTime, took ? none : pointer, camera.screenWidth(), camera.screenHeight());
    took = took || o->tookPointer();
  }
  return took;
}

bool Overlays::pauseGame() const {
  return std::any_of(list_.begin(), list_.end(), [](Overlay* o) { return o->pausesGame(); });
}

}  // namespace eng
