/*
 * Writes a snapshot of a running world as indented JSON text: clock, scene and cursor values
 * first, then an entry for each object in the graph's order. Components are driven by tables:
 * dumpWorld visits an object's component holders, dumpComponent walks the fields in that type's
 * ComponentSchema, and an addState overload adds live state such as playback. A new field
 * therefore needs only its kDumped flag, provided its type converts to JSON.
 */
#include "engine/platform/dump.h"

#include <nlohmann/json.hpp>

#include "engine/scene/component_schema.h"
#include "engine/tween/tween.h"
#include "engine/world/world.h"

namespace eng {

namespace {

// A braced list of plain numbers becomes a JSON array, so (1, 2, 3) gives [1, 2, 3].
nlohmann::json vec(Vec3 v) { return {v.x, v.y, v.z}; }
nlohmann::json col(Color c) { return {c.r, c.g, c.b, c.a}; }

// What a component does now, beside the fields its table shows.
void addState(const SpriteAnimator& a, nlohmann::json& e) {
  e["playing"] = a.isPlaying();
  e["clip"] = a.current;
}
void addState(const SoundSource& s, nlohmann::json& e) {
  e["playing"] = s.isPlaying();
  e["volume"] = s.volume();
  e["position"] = s.playPosition();
}
void addState(const ParticleEmitter& p, nlohmann::json& e) {
  e["playing"] = p.isPlaying();
  e["live"] = p.live().size();
}
// The fallback adds nothing; an exact non-template overload wins over it. Declare new overloads
// above dumpComponent, or its call silently lands here.
template <class C> void addState(const C&, nlohmann::json&) {}

// A component as its table says the dump shows it.
template <class C>
void dumpComponent(const C& c, nlohmann::json& object) {
  using Schema = ComponentSchema<C>;
  if constexpr (Schema::dump != DumpAs::None) {
    nlohmann::json e = nlohmann::json::object();
    for (const FieldSchema<C>& f : Schema::fields) {
      if (!(f.flags & kDumped)) continue;
      std::visit(
          [&](auto member) {
            // A table entry holding monostate has no member pointer to read, so it is skipped at
            // compile time.
            if constexpr (!std::is_same_v<decltype(member), std::monostate>) {
              const auto& v = c.*member;
              using V = std::decay_t<decltype(v)>;
              // With DumpAs::Value the field replaces the whole entry: 5 is stored as key: 5, not
              // key: {field: 5}.
              nlohmann::json& out = Schema::dump == DumpAs::Value ? e : e[std::string(f.key)];
              if constexpr (std::is_same_v<V, Color>) out = col(v);
              else if constexpr (std::is_same_v<V, Vec3>) out = vec(v);
              else if constexpr (std::is_same_v<V, Vec2>) out = {v.x, v.y};
              else out = v;
            }
          },
          f.member);
    }
    // Under Value, e may already be a number or string, and indexing that by key would throw.
    if constexpr (Schema::dump == DumpAs::Fields) addState(c, e);
    object[std::string(Schema::key)] = std::move(e);
  }
}

}  // namespace

std::string dumpWorld(World& world) {
  // Object keys print sorted by name, not in the order assigned here.
  nlohmann::json j;
  j["time"] = world.time();
  j["frame"] = world.clocks().frame();
  j["scene"] = world.scenes().sceneIndex();
  j["sceneName"] = world.scenes().sceneName();
  j["cursorVisible"] = world.pointer().cursorVisible();
  auto& objects = j["objects"] = nlohmann::json::array();
  for (GameObject o : world.graph().objectsInOrder()) {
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
    d.each([&](auto& holder) {
      if (holder) dumpComponent(*holder, e);
    });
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
