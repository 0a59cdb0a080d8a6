#include "engine/platform/dump.h"

#include <nlohmann/json.hpp>

#include "engine/scene/world.h"
#include "engine/tween/tween.h"

namespace eng {

namespace {

nlohmann::json vec(Vec3 v) { return {v.x, v.y, v.z}; }
nlohmann::json col(Color c) { return {c.r, c.g, c.b, c.a}; }

}  // namespace

std::string dumpWorld(World& world) {
  nlohmann::json j;
  j["time"] = world.time();
  j["frame"] = world.frameCount();
  j["scene"] = world.sceneIndex();
  j["sceneName"] = world.sceneName();
  j["cursorVisible"] = world.pointer().cursorVisible();
  auto& objects = j["objects"] = nlohmann::json::array();
  for (GameObject o : world.objectsInOrder()) {
    ObjectData& d = o.data();
    nlohmann::json e;
    e["name"] = d.name;
    e["path"] = o.path();
    e["tag"] = d.tag;
    e["active"] = d.active;
    e["position"] = vec(o.position());
    e["localPosition"] = vec(o.localPosition());
    e["localScale"] = vec(o.localScale());
    e["rotation"] = vec(o.eulerAngles());
    e["survives"] = d.survives;
    auto& bs = e["behaviours"] = nlohmann::json::array();
    for (auto& b : d.behaviours)
      if (!b->removed()) bs.push_back(b->typeInfo().name);
    if (d.sprite) e["sprite"] = {{"image", d.sprite->image}, {"color", col(d.sprite->color)}, {"flipX", d.sprite->flipX},
                                 {"sortingOrder", d.sprite->sortingOrder}};
    if (d.button) e["button"] = {{"enabled", d.button->enabled}, {"handler", d.button->handler}};
    if (d.sound) e["sound"] = {{"clip", d.sound->clip}, {"playing", d.sound->isPlaying()}, {"volume", d.sound->volume()},
                               {"position", d.sound->playPosition()}};
    if (d.particles) e["particles"] = {{"playing", d.particles->isPlaying()}, {"sortingOrder", d.particles->sortingOrder},
                                       {"live", d.particles->live().size()}};
    if (d.animator) e["animator"] = {{"playing", d.animator->isPlaying()}, {"clip", d.animator->current}};
    if (d.uiText) e["text"] = d.uiText->text;
    auto running = world.tweens().running(o.id());
    if (!running.empty()) {
      auto& ts = e["tweens"] = nlohmann::json::array();
      for (auto& t : running)
        ts.push_back({{"kind", tween::kindName(t.kind)}, {"target", vec(t.target)}, {"timeLeft", t.timeLeft}});
    }
    objects.push_back(std::move(e));
  }
  // Names and texts come from files and scripts: bytes that are not UTF-8 become U+FFFD rather
  // than an exception out of the run.
  return j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace eng
