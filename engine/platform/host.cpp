#include "engine/platform/host.h"

#include <SDL.h>

#include <cmath>
#include <string_view>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <nlohmann/json.hpp>

#include "engine/gfx/overlay.h"
#include "engine/gfx/overlays.h"
#include "engine/scene/world.h"
#endif

namespace eng::host {

#ifndef __EMSCRIPTEN__

void runMainLoop(std::function<bool()> frame, std::function<void()> done) {
  while (frame()) {
  }
  done();
}

bool openExternalUrl(const std::string& url, std::string& error) {
  if (SDL_OpenURL(url.c_str()) == 0) return true;
  error = SDL_GetError();
  return false;
}

bool keepsFiles() { return true; }
bool hasThreads() { return true; }
void unlockAudioOnFirstTouch() {}
void exposeWorld(World*) {}
void sendLogToPage(Log&) {}
void firstFrameDrawn() {}
std::string assetFile(const std::string& path) { return path; }

#else

namespace {

struct Loop {
  std::function<bool()> frame;
  std::function<void()> done;
};

EM_JS(void, pageFrameTime, (double ms), {
  if (typeof Module.onFrameTime === 'function') Module.onFrameTime(ms);
});

void loopStep(void* arg) {
  auto* loop = static_cast<Loop*>(arg);
  double begin = emscripten_get_now();
  bool more = loop->frame();
  pageFrameTime(emscripten_get_now() - begin);  // the page keeps the figures for anyone measuring
  if (more) return;
  emscripten_cancel_main_loop();
  loop->done();
  delete loop;
}

World* exposed = nullptr;

// The page's hook reads through these; none of them changes the game.
std::string stateJson() {
  if (!exposed) return "null";
  const World& w = *exposed;
  nlohmann::json j = {{"scene", w.sceneIndex()}, {"sceneName", w.sceneName()}, {"time", w.time()},
                      {"scenesLoaded", w.scenesLoaded()}, {"paused", w.paused()}};
  if (w.overlays().parentalGate().isOpen()) j["gate"] = {{"question", w.overlays().parentalGate().question()}, {"answer", w.overlays().parentalGate().answer()}};
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

EM_JS(void, pageFirstFrame, (), {
  if (typeof Module.onFirstFrame === 'function') Module.onFirstFrame();
});

EM_JS(void, pageLogLine, (double time, const char* level, const char* text), {
  if (typeof Module.onLogLine === 'function') Module.onLogLine(time, UTF8ToString(level), UTF8ToString(text));
});

// Chromium counts a touch as a gesture that may start sound only when the finger lifts, so
// resuming on touchstart alone (what the sound library does) leaves a phone silent. Listen to the
// gestures that count and keep listening until the sound really runs.
EM_JS(void, pageUnlockAudio, (), {
  var events = ['touchend', 'pointerup', 'mouseup', 'click', 'keydown'];
  function resume() {
    var ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (!ctx) return;
    if (ctx.state === 'running') {
      events.forEach(function(e) { document.removeEventListener(e, resume, true); });
      return;
    }
    ctx.resume().then(function() {
      if (ctx.state === 'running') events.forEach(function(e) { document.removeEventListener(e, resume, true); });
    }, function() {});
  }
  events.forEach(function(e) { document.addEventListener(e, resume, true); });
});

EM_JS(int, pageOpen, (const char* url), {
  // A new tab that cannot reach back into the game's page.
  var w = window.open(UTF8ToString(url), '_blank', 'noopener,noreferrer');
  // With noopener the browser hands back null even when the tab opened; only a thrown error fails.
  return 1;
});

}  // namespace

void runMainLoop(std::function<bool()> frame, std::function<void()> done) {
  auto* loop = new Loop{std::move(frame), std::move(done)};
  // 0 frames per second: the browser's own refresh (requestAnimationFrame) drives it.
  emscripten_set_main_loop_arg(loopStep, loop, 0, false);
}

bool openExternalUrl(const std::string& url, std::string& error) {
  if (pageOpen(url.c_str())) return true;
  error = "the browser refused to open a tab";
  return false;
}

bool keepsFiles() { return false; }
bool hasThreads() { return false; }
void unlockAudioOnFirstTouch() { pageUnlockAudio(); }

void exposeWorld(World* world) { exposed = world; }

void sendLogToPage(Log& log) {
  for (const LogLine& l : log.lines()) pageLogLine(l.time, std::string(levelName(l.level)).c_str(), l.text.c_str());
  log.addSink([](const LogLine& l) { pageLogLine(l.time, std::string(levelName(l.level)).c_str(), l.text.c_str()); });
}

void firstFrameDrawn() { pageFirstFrame(); }

std::string assetFile(const std::string& path) {
  constexpr std::string_view wav = ".wav";
  if (path.size() >= wav.size() && path.compare(path.size() - wav.size(), wav.size(), wav) == 0)
    return path.substr(0, path.size() - wav.size()) + ".ogg";
  return path;
}

#endif

}  // namespace eng::host

#ifdef __EMSCRIPTEN__
extern "C" EMSCRIPTEN_KEEPALIVE const char* wrenchy_hook_state() {
  static std::string last;
  last = eng::host::stateJson();
  return last.c_str();
}

// World point to the canvas's drawable pixels; the page turns them into CSS pixels.
extern "C" EMSCRIPTEN_KEEPALIVE const char* wrenchy_hook_world_to_screen(double x, double y) {
  static std::string last;
  if (!eng::host::exposed || !std::isfinite(x) || !std::isfinite(y)) return "null";
  eng::Vec2 p = eng::host::exposed->camera().worldToScreen({float(x), float(y), 0});
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return "null";  // too far for a float
  last = nlohmann::json{{"x", p.x}, {"y", p.y}}.dump();
  return last.c_str();
}
#endif

#ifdef __EMSCRIPTEN__
// Where a tap on the named object lands (the same point the input scripts' "tap" uses), in the
// canvas's drawable pixels; null when the scene has no such active object.
extern "C" EMSCRIPTEN_KEEPALIVE const char* wrenchy_hook_press_point(const char* name) {
  static std::string last;
  eng::World* w = eng::host::exposed;
  if (!w) return "null";
  eng::Vec2 p;
  if (!w->overlays().pressPoint(name, p)) {  // the grown-ups' gate's keys: "Gate/4", "Gate/Close"
    eng::GameObject obj = w->find(name);
    if (!w->data(obj.id())) return "null";
    p = w->camera().worldToScreen(w->presses().pressPoint(obj));
  }
  last = nlohmann::json{{"x", p.x}, {"y", p.y}}.dump();
  return last.c_str();
}
#endif

#ifdef __EMSCRIPTEN__
// Whether the named object's button takes taps now, so a test can play a task until the game
// shows it done; null when the scene has no such active object with a button.
extern "C" EMSCRIPTEN_KEEPALIVE const char* wrenchy_hook_button(const char* name) {
  eng::World* w = eng::host::exposed;
  if (!w) return "null";
  eng::GameObject obj = w->find(name);
  if (!w->data(obj.id()) || !obj.hasButton()) return "null";
  return obj.button().enabled ? "{\"enabled\":true}" : "{\"enabled\":false}";
}
#endif

#ifdef __EMSCRIPTEN__
// Where a tap ends what holds the game paused (the grown-ups' gate's cross, or a full-screen
// ad's close or skip), the centre of that button in drawable pixels; null when nothing holds it.
extern "C" EMSCRIPTEN_KEEPALIVE const char* wrenchy_hook_dismiss_point() {
  static std::string last;
  eng::World* w = eng::host::exposed;
  if (!w) return "null";
  for (auto it = w->overlays().all().rbegin(); it != w->overlays().all().rend(); ++it) {  // the top one first
    eng::Overlay* o = *it;
    eng::ScreenRect r;
    if (o->pausesGame() && o->dismissRect(w->camera().screenWidth(), w->camera().screenHeight(), r)) {
      last = nlohmann::json{{"x", r.x + r.w / 2}, {"y", r.y + r.h / 2}}.dump();
      return last.c_str();
    }
  }
  return "null";
}
#endif
