#include "engine/platform/page_hooks.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/gfx/raster_cache.h"
#include "engine/overlay/overlay.h"
#include "engine/overlay/parental_gate.h"
#include "engine/world/overlays.h"
#include "engine/world/preferences.h"
#include "engine/world/world.h"
#endif

namespace eng::page_hooks {

#ifndef __EMSCRIPTEN__

void exposeWorld(World*) {}

#else

namespace {

World* exposed = nullptr;

// Set by the page only when a test asks for it (?test-hooks).
EM_JS(int, pageTestHooks, (), { return Module.testHooks ? 1 : 0; });

// The page's hook reads through these; none of them changes the game.
std::string stateJson() {
  if (!exposed) return "null";
  const World& w = *exposed;
  nlohmann::json j = {{"scene", w.scenes().sceneIndex()}, {"sceneName", w.scenes().sceneName()}, {"time", w.time()},
                      {"scenesLoaded", w.scenes().scenesLoaded()}, {"paused", w.paused()},
                      {"settings", {{"music", w.preferences().choices().music}, {"sounds", w.preferences().choices().sounds}}},
                      {"stickers", w.preferences().keepsakes().stickers}, {"repaints", w.preferences().keepsakes().repaints},
                      {"rasters", {{"made", RasterCache::madeInProcess()}, {"read", RasterCache::readInProcess()}}}};
  // Whether the gate is up, never what it asks: a script in the page could answer it as well as read it.
  if (const ParentalGate& gate = w.overlays().parentalGate(); gate.isOpen()) {
    j["gate"] = {{"open", true}};
    if (pageTestHooks()) j["gate"]["answer"] = gate.answer();
  }
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

void exposeWorld(World* world) {
  exposed = world;
  // The page hands its log to any script, so there the gate's question is in it only for tests.
  if (world) world->overlays().sayQuestionsInLog(pageTestHooks() != 0);
}

#endif

}  // namespace eng::page_hooks

#ifdef __EMSCRIPTEN__
extern "C" EMSCRIPTEN_KEEPALIVE const char* wrenchy_hook_state() {
  static std::string last;
  last = eng::page_hooks::stateJson();
  return last.c_str();
}

// World point to the canvas's drawable pixels; the page turns them into CSS pixels.
extern "C" EMSCRIPTEN_KEEPALIVE const char* wrenchy_hook_world_to_screen(double x, double y) {
  static std::string last;
  if (!eng::page_hooks::exposed || !std::isfinite(x) || !std::isfinite(y)) return "null";
  eng::Vec2 p = eng::page_hooks::exposed->camera().worldToScreen({float(x), float(y), 0});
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
  eng::World* w = eng::page_hooks::exposed;
  if (!w) return "null";
  eng::Vec2 p;
  if (!w->overlays().pressPoint(name, p)) {  // the grown-ups' gate's keys: "Gate/4", "Gate/Close"
    eng::GameObject obj = w->graph().find(name);
    if (!w->graph().data(obj.id())) return "null";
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
  eng::World* w = eng::page_hooks::exposed;
  if (!w) return "null";
  eng::GameObject obj = w->graph().find(name);
  if (!w->graph().data(obj.id()) || !obj.hasButton()) return "null";
  return obj.button().enabled ? "{\"enabled\":true}" : "{\"enabled\":false}";
}
#endif

#ifdef __EMSCRIPTEN__
// Where a tap ends what holds the game paused (the grown-ups' gate's cross, or a full-screen
// ad's close or skip), the centre of that button in drawable pixels; null when nothing holds it.
extern "C" EMSCRIPTEN_KEEPALIVE const char* wrenchy_hook_dismiss_point() {
  static std::string last;
  eng::World* w = eng::page_hooks::exposed;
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
