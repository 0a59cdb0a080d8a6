#include "engine/world/scene_file.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iomanip>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "engine/scene/asset_path.h"
#include "engine/scene/component_schema.h"
#include "engine/core/log.h"
#include "engine/scene/scene_graph.h"
#include "engine/world/behaviours.h"
#include "engine/world/registry.h"

namespace eng {

// The camera a scene asks for is read as a component is.
template <> struct ComponentSchema<CameraDesc> {
  static constexpr std::string_view key = "camera";
  static constexpr FieldSchema<CameraDesc> fields[] = {
      {"position", &CameraDesc::position, "where it stands", {-1e4, 1e4}},
      {"rotation", &CameraDesc::rotation, "degrees about x, y and z", {-3600, 3600}},
      {"orthoSize", &CameraDesc::orthoSize, "half the height it sees, in world units", {0, 1e3, "a number", true}},
  };
};

namespace {

using json = nlohmann::json;

// Ranges of the numbers that are not a component's: the object's transform, the camera, and
// behaviour fields by type (the game reads those as it likes, so only finite and sane).
constexpr double kInt = 2147483647.0;  // whole numbers that are not counts still fit an int
constexpr Range kObjectPosition{-1e4, 1e4}, kObjectRotation{-3600, 3600}, kObjectScale{-1e3, 1e3};
constexpr Range kFieldFloat{-1e6, 1e6}, kFieldInt{-kInt - 1, kInt}, kFieldVector3{-1e6, 1e6};

// A bound as a person writes it: 1000, 0.01, 2147483647, 1e+06.
std::string bound(double v) {
  std::ostringstream os;
  os << std::setprecision(10) << v;
  return os.str();
}

// One JSON number checked against its range; the message when it is outside, empty when not.
std::string outOfRange(const json& v, const Range* range, bool whole) {
  if (!range) return "the engine gives this number no range yet (its component's table in engine/scene/component_schema.h)";
  const Range& r = *range;
  double d;
  if (whole && v.is_number_unsigned()) d = static_cast<double>(v.get<uint64_t>());
  else if (whole) d = static_cast<double>(v.get<int64_t>());
  else d = v.get<double>();
  double lo = r.min, hi = r.max;
  // Checked as it is kept, a float, against bounds kept the same way: a number too small for a
  // float (1e-39) would be kept as a denormal that divides to infinity, so it counts as nothing.
  if (!whole && std::isfinite(d) && std::abs(d) <= FLT_MAX) {
    float f = static_cast<float>(d);
    d = std::fpclassify(f) == FP_SUBNORMAL ? 0.0 : f;
    lo = static_cast<float>(lo);
    hi = static_cast<float>(hi);
  }
  if (std::isfinite(d) && (r.aboveMin ? d > lo : d >= lo) && d <= hi) return "";
  if (r.aboveMin) return "expected " + std::string(r.what) + " above " + bound(r.min) + ", at most " + bound(r.max);
  return "expected " + std::string(r.what) + " from " + bound(r.min) + " to " + bound(r.max);
}

// Reads one JSON object, checking types, ranges and that every key is known.
class Reader {
 public:
  Reader(const std::string& file, const std::string& root, const json& j, std::string ptr)
      : file_(file), root_(root), j_(j), ptr_(std::move(ptr)) {
    if (!j_.is_object()) fail("", "expected an object");
  }

  [[noreturn]] void fail(const std::string& key, const std::string& msg) const {
    throw SceneError(file_, key.empty() ? ptr_ : ptr_ + "/" + key, msg);
  }
  template <class Known>
  void allow(Known&& known) const {
    for (auto& [k, v] : j_.items())
      if (!known(std::string_view(k))) fail(k, "unknown field");
  }
  void allow(std::initializer_list<std::string_view> keys) const {
    allow([&](std::string_view k) { return std::find(keys.begin(), keys.end(), k) != keys.end(); });
  }
  bool has(const std::string& key) const { return j_.contains(key); }
  const json& at(const std::string& key) const { return j_.at(key); }
  std::string child(const std::string& key) const { return ptr_ + "/" + key; }

  float num(const std::string& key, float def, const Range* range) const {
    if (!has(key)) return def;
    if (!at(key).is_number()) fail(key, "expected a number");
    if (auto why = outOfRange(at(key), range, false); !why.empty()) fail(key, why);
    return at(key).get<float>();
  }
  int integer(const std::string& key, int def, const Range* range) const {
    if (!has(key)) return def;
    if (!at(key).is_number_integer()) fail(key, "expected a whole number");
    if (auto why = outOfRange(at(key), range, true); !why.empty()) fail(key, why);
    return static_cast<int>(at(key).get<int64_t>());
  }
  bool boolean(const std::string& key, bool def) const {
    if (!has(key)) return def;
    if (!at(key).is_boolean()) fail(key, "expected true or false");
    return at(key).get<bool>();
  }
  std::string str(const std::string& key, const std::string& def) const {
    if (!has(key)) return def;
    if (!at(key).is_string()) fail(key, "expected a string");
    return at(key).get<std::string>();
  }
  std::string asset(const std::string& key, const std::string& def, bool required) const {
    if (!has(key)) {
      if (required) fail(key, "missing");
      return def;
    }
    std::string p = str(key, def), why;
    if (!checkAssetPath(root_, p, why)) fail(key, why);
    return p;
  }
  std::vector<float> floats(const std::string& key, size_t minN, size_t maxN, const Range* range) const {
    const json& a = at(key);
    if (!a.is_array() || a.size() < minN || a.size() > maxN) fail(key, "expected an array of " + count(minN, maxN) + " numbers");
    std::vector<float> out;
    for (size_t i = 0; i < a.size(); ++i) {
      if (!a[i].is_number()) fail(key, "expected an array of " + count(minN, maxN) + " numbers");
      if (auto why = outOfRange(a[i], range, false); !why.empty()) fail(key + "/" + std::to_string(i), why);
      out.push_back(a[i].get<float>());
    }
    return out;
  }
  Vec2 vec2(const std::string& key, Vec2 def, const Range* range) const {
    if (!has(key)) return def;
    auto f = floats(key, 2, 2, range);
    return {f[0], f[1]};
  }
  Vec3 vec3(const std::string& key, Vec3 def, const Range* range) const {
    if (!has(key)) return def;
    auto f = floats(key, 2, 3, range);
    return {f[0], f[1], f.size() > 2 ? f[2] : def.z};
  }
  Color color(const std::string& key, Color def, const Range* range) const {
    if (!has(key)) return def;
    auto f = floats(key, 3, 4, range);
    return {f[0], f[1], f[2], f.size() > 3 ? f[3] : 1.0f};
  }

  // The fields of C its table keeps, in the table's order, starting from C's defaults; a field
  // the table leaves to the component's own reader goes to own(key) at its place in the order.
  template <class C, class Own>
  C component(Own&& own, C out = {}) const {
    static_assert(everyNumberHasARange<C>(), "a number of this component's table has no range");
    allow([](std::string_view k) { return rangeOrNull<C>(k).first; });
    for (const FieldSchema<C>& f : ComponentSchema<C>::fields) {
      const std::string key(f.key);
      const Range* range = f.range.given() ? &f.range : nullptr;
      std::visit(
          [&](auto member) {
            using M = decltype(member);
            if constexpr (std::is_same_v<M, std::monostate>) own(f.key, out);
            else {
              auto& v = out.*member;
              using V = std::decay_t<decltype(v)>;
              if constexpr (std::is_same_v<V, float>) v = num(key, v, range);
              else if constexpr (std::is_same_v<V, int>) v = integer(key, v, range);
              else if constexpr (std::is_same_v<V, bool>) v = boolean(key, v);
              else if constexpr (std::is_same_v<V, Vec2>) v = vec2(key, v, range);
              else if constexpr (std::is_same_v<V, Vec3>) v = vec3(key, v, range);
              else if constexpr (std::is_same_v<V, Color>) v = color(key, v, range);
              else if (f.flags & kNoneOrAsset) v = has(key) && str(key, "").empty() ? "" : asset(key, v, false);
              else if (f.flags & kAsset) v = asset(key, v, (f.flags & kRequired) != 0);
              else v = str(key, v);
            }
          },
          f.member);
    }
    return out;
  }
  template <class C>
  C component() const {
    return component<C>([](std::string_view, C&) {});
  }

 private:
  // Whether C's table names the key, and its range.
  template <class C>
  static std::pair<bool, const Range*> rangeOrNull(std::string_view key) {
    for (const auto& f : ComponentSchema<C>::fields)
      if (f.key == key) return {true, f.range.given() ? &f.range : nullptr};
    return {false, nullptr};
  }
  static std::string count(size_t a, size_t b) { return a == b ? std::to_string(a) : std::to_string(a) + " or " + std::to_string(b); }
  const std::string& file_;
  const std::string& root_;
  const json& j_;
  std::string ptr_;
};

struct Ctx {
  const std::string& file;
  const Registry& registry;
  const std::string& root;
  mutable int colliders2D = 0, moving2D = 0, colliders3D = 0, bodies3D = 0;
  mutable long long liveParticles = 0;
  mutable double particleArea = 0;
  Reader reader(const json& j, const std::string& ptr) const { return Reader(file, root, j, ptr); }
};

AnimationClip readClip(const Ctx& c, const json& j, const std::string& ptr) {
  Reader r = c.reader(j, ptr);
  return r.component<AnimationClip>([&](std::string_view key, AnimationClip& clip) {
    if (key == "name") {
      clip.name = r.str("name", "");
      if (clip.name.empty()) r.fail("name", "a clip needs a name");
      return;
    }
    if (!r.has("frames") || !r.at("frames").is_array() || r.at("frames").empty())
      r.fail("frames", "expected an array of image paths");
    for (size_t f = 0; f < r.at("frames").size(); ++f) {
      const json& fr = r.at("frames")[f];
      std::string why, at = ptr + "/frames/" + std::to_string(f);
      if (!fr.is_string()) throw SceneError(c.file, at, "expected a string");
      if (!checkAssetPath(c.root, fr.get<std::string>(), why)) throw SceneError(c.file, at, why);
      clip.frames.push_back(fr.get<std::string>());
    }
  });
}

SpriteAnimator readAnimator(const Ctx& c, const Reader& r, const std::string& ptr) {
  return r.component<SpriteAnimator>([&](std::string_view key, SpriteAnimator& a) {
    if (key == "clips") {
      if (!r.has("clips") || !r.at("clips").is_array()) r.fail("clips", "expected an array of clips");
      for (size_t i = 0; i < r.at("clips").size(); ++i)
        a.clips.push_back(readClip(c, r.at("clips")[i], ptr + "/clips/" + std::to_string(i)));
    } else {
      a.defaultClip = r.str("default", a.clips.empty() ? "" : a.clips.front().name);
      if (!a.findClip(a.defaultClip)) r.fail("default", "no clip named \"" + a.defaultClip + "\"");
    }
  });
}

bool isReference(FieldType t);

// One field's value as the file gives it; object references stay names until the scene exists.
FieldValue readValue(const Ctx& c, const FieldInfo& f, const json& v, const std::string& at, const std::string& owner) {
  auto bad = [&] { throw SceneError(c.file, at, "expected " + std::string(fieldTypeName(f.type))); };
  auto inRange = [&](const json& n, const Range& range, bool whole, const std::string& where) {
    if (auto why = outOfRange(n, &range, whole); !why.empty()) throw SceneError(c.file, where, why);
  };
  switch (f.type) {
    case FieldType::Float: if (!v.is_number()) bad(); inRange(v, kFieldFloat, false, at); return v.get<float>();
    case FieldType::Int:
      if (!v.is_number_integer()) bad();
      inRange(v, kFieldInt, true, at);
      return static_cast<int>(v.get<int64_t>());
    case FieldType::Bool: if (!v.is_boolean()) bad(); return v.get<bool>();
    case FieldType::String: if (!v.is_string()) bad(); return v.get<std::string>();
    case FieldType::Vector3: {
      if (!v.is_array() || v.size() != 3) bad();
      for (auto& e : v)
        if (!e.is_number()) bad();
      for (size_t i = 0; i < 3; ++i) inRange(v[i], kFieldVector3, false, at + "/" + std::to_string(i));
      return Vec3{v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    }
    case FieldType::AssetList: {
      if (!v.is_array()) bad();
      AssetList out;
      for (size_t i = 0; i < v.size(); ++i) {
        std::string why, here = at + "/" + std::to_string(i);
        if (!v[i].is_string()) throw SceneError(c.file, here, "expected a string");
        if (!checkAssetPath(c.root, v[i].get<std::string>(), why)) throw SceneError(c.file, here, why);
        out.push_back(v[i].get<std::string>());
      }
      return out;
    }
    case FieldType::RecordList: {
      if (!v.is_array()) bad();
      RecordList out;
      for (size_t i = 0; i < v.size(); ++i) {
        std::string here = at + "/" + std::to_string(i);
        if (!v[i].is_object()) throw SceneError(c.file, here, "expected an object");
        RecordValue& rv = out.emplace_back();
        for (auto& [name, value] : v[i].items()) {
          const FieldInfo* rf = nullptr;
          for (auto& candidate : *f.recordFields)
            if (candidate.name == name) rf = &candidate;
          if (!rf) throw SceneError(c.file, here + "/" + name, "unknown field of an entry of " + owner + "." + f.name);
          rv.fields.emplace_back(rf, readValue(c, *rf, value, here + "/" + name, owner));
        }
      }
      return out;
    }
    default:  // an object or one of its components, by the object's name
      if (!isReference(f.type) || !v.is_string()) bad();
      return v.get<std::string>();
  }
}

BehaviourDesc readBehaviour(const Ctx& c, const json& j, const std::string& ptr) {
  Reader r = c.reader(j, ptr);
  r.allow({"type", "fields"});
  BehaviourDesc b;
  std::string type = r.str("type", "");
  b.type = c.registry.find(type);
  if (!b.type) r.fail("type", "unknown behaviour \"" + type + "\"");
  if (!r.has("fields")) return b;
  const json& fields = r.at("fields");
  if (!fields.is_object()) r.fail("fields", "expected an object");
  for (auto& [name, v] : fields.items()) {
    std::string at = ptr + "/fields/" + name;
    const FieldInfo* f = b.type->field(name);
    if (!f) throw SceneError(c.file, at, "unknown field of " + type);
    b.fields.emplace_back(f, readValue(c, *f, v, at, type));
  }
  return b;
}

// Deeper than any scene needs, shallow enough that a hostile file cannot exhaust the stack.
constexpr int kMaxDepth = 64;

// The components an object carries, each read off its table in ComponentSet's order; what a table
// leaves to its component (a choice of words, a field kept elsewhere) and the checks across fields
// and across the scene follow here.
void readComponents(const Ctx& c, const Reader& cr, const std::string& cp, ObjectDesc& o) {
  cr.allow([](std::string_view k) {
    bool known = false;
    ComponentSet<std::optional>{}.each([&](auto& holder) {
      known |= ComponentSchema<typename std::decay_t<decltype(holder)>::value_type>::key == k;
    });
    return known;
  });
  auto sub = [&](std::string_view k) { return c.reader(cr.at(std::string(k)), cp + "/" + std::string(k)); };
  auto present = [&](auto& holder) {
    using C = typename std::decay_t<decltype(holder)>::value_type;
    return cr.has(std::string(ComponentSchema<C>::key));
  };
  if (present(o.sprite)) o.sprite = sub("sprite").component<Sprite>();
  if (present(o.animator)) o.animator = readAnimator(c, sub("animator"), cp + "/animator");
  if (present(o.button)) {
    Reader br = sub("button");
    o.button = br.component<TapButton>();
    if (o.button->handler.empty()) br.fail("handler", "a button needs a handler");
  }
  if (present(o.sound)) {
    Reader sr = sub("sound");
    o.sound = sr.component<SoundSource>(
        [&](std::string_view, SoundSource&) { o.soundVolume = sr.num("volume", 1, rangeOf<SoundSource>("volume")); });
  }
  if (present(o.particles)) {
    Reader pr = sub("particles");
    o.particles = pr.component<ParticleEmitter>();
    int live = o.particles->mostLive();
    c.liveParticles += live;
    c.particleArea += double(live) * o.particles->largestArea();
    if (c.liveParticles > kMaxLiveParticles)
      pr.fail("", "a scene holds at most " + std::to_string(kMaxLiveParticles) + " live particles (this emitter can have " +
                      std::to_string(live) + " at once)");
    if (c.particleArea > kMaxParticleArea)
      pr.fail("", "a scene's live particles cover at most " + std::to_string(int(kMaxParticleArea)) +
                      " square units at their largest (this emitter's up to " + std::to_string(std::llround(double(live) * o.particles->largestArea())) + ")");
  }
  if (present(o.light)) o.light = sub("light").component<Light>();
  if (present(o.uiImage)) o.uiImage = sub("uiImage").component<UiImage>();
  if (present(o.uiText)) o.uiText = sub("text").component<UiText>();
  if (present(o.collider2D)) {
    Reader kr = sub("collider2D");
    o.collider2D = kr.component<Collider2D>([&](std::string_view key, Collider2D& k) {
      if (key == "circle") {
        if (!kr.has("circle")) return;
        k.shape = Collider2D::Shape::Circle;
        k.radius = kr.num("circle", 0.5f, rangeOf<Collider2D>("circle"));
      } else if (key == "box") {
        if (!kr.has("circle")) k.size = kr.vec2("box", o.sprite ? o.sprite->size : k.size, rangeOf<Collider2D>("box"));
      } else {
        std::string body = kr.str("body", "static");
        if (body == "moving") k.body = Collider2D::Body::Moving;
        else if (body == "simulated") k.body = Collider2D::Body::Simulated;
        else if (body != "static") kr.fail("body", "expected \"static\", \"moving\" or \"simulated\"");
      }
    });
    if (++c.colliders2D > kMaxColliders2D)
      kr.fail("", "a scene holds at most " + std::to_string(kMaxColliders2D) + " 2D colliders");
    if (o.collider2D->body != Collider2D::Body::Static && ++c.moving2D > kMaxMovingColliders2D)
      kr.fail("body", "a scene holds at most " + std::to_string(kMaxMovingColliders2D) + " moving or simulated 2D colliders");
  }
  if (present(o.collider3D)) {
    Reader kr = sub("collider3D");
    o.collider3D = kr.component<Collider3D>([&](std::string_view, Collider3D& k) {
      std::string shape = kr.str("shape", "box");
      if (shape == "plane") k.shape = Collider3D::Shape::Plane;
      else if (shape != "box") kr.fail("shape", "expected \"box\" or \"plane\"");
    });
    if (++c.colliders3D > kMaxColliders3D)
      kr.fail("", "a scene holds at most " + std::to_string(kMaxColliders3D) + " 3D colliders");
  }
  if (present(o.rigidBody)) {
    Reader br = sub("rigidBody");
    o.rigidBody = br.component<RigidBody>();
    if (!o.collider3D || o.collider3D->shape != Collider3D::Shape::Box)
      br.fail("", "a rigid body needs a box collider3D on the same object");
    if (++c.bodies3D > kMaxRigidBodies) br.fail("", "a scene holds at most " + std::to_string(kMaxRigidBodies) + " rigid bodies");
  }
}

ObjectDesc readObject(const Ctx& c, const json& j, const std::string& ptr, int depth = 0) {
  Reader r = c.reader(j, ptr);
  if (depth >= kMaxDepth) r.fail("", "objects nest deeper than " + std::to_string(kMaxDepth) + " levels");
  r.allow({"name", "tag", "active", "position", "rotation", "scale", "components", "behaviours", "children"});
  ObjectDesc o;
  if (!r.has("name")) r.fail("name", "missing");
  o.name = r.str("name", "");
  o.tag = r.str("tag", o.tag);
  o.active = r.boolean("active", true);
  o.position = r.vec3("position", {}, &kObjectPosition);
  if (r.has("rotation") && r.at("rotation").is_number()) o.rotation = {0, 0, r.num("rotation", 0, &kObjectRotation)};
  else o.rotation = r.vec3("rotation", {}, &kObjectRotation);
  o.scale = r.vec3("scale", {1, 1, 1}, &kObjectScale);
  if (r.has("components")) readComponents(c, c.reader(r.at("components"), ptr + "/components"), ptr + "/components", o);
  if (r.has("behaviours")) {
    if (!r.at("behaviours").is_array()) r.fail("behaviours", "expected an array");
    for (size_t i = 0; i < r.at("behaviours").size(); ++i)
      o.behaviours.push_back(readBehaviour(c, r.at("behaviours")[i], ptr + "/behaviours/" + std::to_string(i)));
  }
  if (r.has("children")) {
    if (!r.at("children").is_array()) r.fail("children", "expected an array");
    for (size_t i = 0; i < r.at("children").size(); ++i)
      o.children.push_back(readObject(c, r.at("children")[i], ptr + "/children/" + std::to_string(i), depth + 1));
  }
  return o;
}

bool isReference(FieldType t) {
  return t == FieldType::Object || anyReferenceKind([&](auto* kind) {
           return ReferenceKind<std::remove_pointer_t<decltype(kind)>>::type == t;
         });
}

// The component a field of type t refers to, as errors name it; null for other types.
const char* componentName(FieldType t) {
  const char* what = nullptr;
  anyReferenceKind([&](auto* kind) {
    using C = std::remove_pointer_t<decltype(kind)>;
    if (ReferenceKind<C>::type == t) what = ComponentSchema<C>::what.data();
    return what != nullptr;
  });
  return what;
}

// Whether an object carries the component a field of type t refers to (any object does for the rest).
template <class Object>
bool carries(const Object& o, FieldType t) {
  bool has = true;
  anyReferenceKind([&](auto* kind) {
    using C = std::remove_pointer_t<decltype(kind)>;
    if (ReferenceKind<C>::type != t) return false;
    if constexpr (std::is_same_v<Object, GameObject>) has = ReferenceKind<C>::has(o);
    else has = ComponentSchema<C>::in(o).has_value();
    return true;
  });
  return has;
}

// A sprite, sound or emitter field must name an object of the file that carries one. Names the
// file does not hold are left to the load, as they may be objects that survived the last scene.
void checkComponentFields(const SceneDesc& desc) {
  std::vector<const ObjectDesc*> all;
  auto collect = [&](auto& self, const ObjectDesc& o) -> void {
    all.push_back(&o);
    for (auto& c : o.children) self(self, c);
  };
  for (auto& o : desc.objects) collect(collect, o);
  auto visit = [&](auto& self, const ObjectDesc& o, const std::string& ptr) -> void {
    for (size_t b = 0; b < o.behaviours.size(); ++b)
      for (auto& [field, value] : o.behaviours[b].fields) {
        const char* what = componentName(field->type);
        if (!what) continue;
        const std::string& name = std::get<std::string>(value);
        auto it = std::find_if(all.begin(), all.end(), [&](const ObjectDesc* d) { return d->name == name && d->active; });
        if (it != all.end() && !carries(**it, field->type))
          throw SceneError(desc.file, ptr + "/behaviours/" + std::to_string(b) + "/fields/" + field->name,
                           "object \"" + name + "\" has no " + what);
      }
    for (size_t i = 0; i < o.children.size(); ++i) self(self, o.children[i], ptr + "/children/" + std::to_string(i));
  };
  for (size_t i = 0; i < desc.objects.size(); ++i) visit(visit, desc.objects[i], "/objects/" + std::to_string(i));
}

// A scene's object joins: its components meet the world's systems.
void attachComponents(const SceneTarget& w, SlotId id) {
  ObjectData& d = *w.graph.data(id);
  if (d.sound) d.sound->system = &w.audio;
  if (d.particles) d.particles->owner = id;
}

void create(const SceneTarget& w, const ObjectDesc& o, GameObject parent, std::vector<std::pair<Behaviour*, const BehaviourDesc*>>& made) {
  GameObject obj = w.graph.createObject(o.name, parent);
  ObjectData& d = *w.graph.data(obj.id());
  d.tag = o.tag;
  w.graph.setActive(obj.id(), o.active);
  Transform& t = w.graph.transformAt(obj.id().index);
  t.position = o.position;
  t.euler = {wrapDegrees(o.rotation.x), wrapDegrees(o.rotation.y), wrapDegrees(o.rotation.z)};
  t.scale = o.scale;
  d.zip(o, [](auto& live, const auto& described) {
    if (described) live = std::make_unique<std::decay_t<decltype(*described)>>(*described);
  });
  attachComponents(w, obj.id());
  if (d.sound) d.sound->setVolume(o.soundVolume);
  if ((d.sound && d.sound->playOnLoad) || (d.particles && d.particles->playOnLoad) || (d.animator && d.animator->playOnLoad))
    w.playOnLoad.push_back(obj.id());
  for (auto& b : o.behaviours) made.push_back({&w.behaviours.attach(obj, b.type->create()), &b});
  for (auto& c : o.children) create(w, c, obj, made);
}

}  // namespace

SceneDesc parseScene(const std::string& file, const std::string& text, const Registry& registry, const std::string& root) {
  json j;
  try {
    j = json::parse(text);
  } catch (const json::exception& e) {  // syntax errors, and numbers too large for a double
    throw SceneError(file, "", std::string("not valid JSON: ") + e.what());
  }
  Ctx c{file, registry, root};
  Reader r = c.reader(j, "");
  r.allow({"objects", "camera"});
  SceneDesc desc;
  desc.file = file;
  if (!r.has("objects") || !r.at("objects").is_array()) r.fail("objects", "expected an array of objects");
  for (size_t i = 0; i < r.at("objects").size(); ++i)
    desc.objects.push_back(readObject(c, r.at("objects")[i], "/objects/" + std::to_string(i)));
  checkComponentFields(desc);
  if (r.has("camera")) {
    desc.camera = c.reader(r.at("camera"), "/camera").component<CameraDesc>();
  }
  return desc;
}

std::vector<std::string> lintScene(const SceneDesc& desc) {
  std::vector<const ObjectDesc*> all;
  auto collect = [&](auto& self, const ObjectDesc& o) -> void {
    all.push_back(&o);
    for (auto& c : o.children) self(self, c);
  };
  for (auto& o : desc.objects) collect(collect, o);
  std::vector<std::string> problems;
  for (const ObjectDesc* o : all) {
    if (!o->button) continue;
    const ObjectDesc* target = o;
    if (!o->button->target.empty()) {
      target = nullptr;
      for (const ObjectDesc* t : all)
        if (t->name == o->button->target && !target) target = t;
    }
    if (!target) {
      problems.push_back(desc.file + ": button \"" + o->name + "\" targets no object \"" + o->button->target + "\"");
      continue;
    }
    bool handled = false;
    for (auto& b : target->behaviours) handled |= b.type->handler(o->button->handler) != nullptr;
    if (!handled)
      problems.push_back(desc.file + ": button \"" + o->name + "\" sends " + o->button->handler + ", which no behaviour of \"" +
                         target->name + "\" handles");
  }
  return problems;
}

void instantiateScene(const SceneTarget& w, const SceneDesc& desc) {
  Camera& cam = w.camera;
  cam.position = desc.camera.position;
  cam.rotation = {wrapDegrees(desc.camera.rotation.x), wrapDegrees(desc.camera.rotation.y), wrapDegrees(desc.camera.rotation.z)};
  cam.orthoSize = desc.camera.orthoSize;
  std::vector<std::pair<Behaviour*, const BehaviourDesc*>> made;
  for (auto& o : desc.objects) create(w, o, {}, made);
  // Fields once every object exists, so references can point anywhere in the scene.
  auto resolve = [&](auto& self, const FieldInfo& field, const FieldValue& value, const std::string& owner) -> FieldValue {
    if (isReference(field.type)) {
      GameObject ref = w.graph.findAny(std::get<std::string>(value));
      if (!ref.alive()) {
        w.log.error(desc.file + ": field " + field.name + " of " + owner + " names no object \"" +
                      std::get<std::string>(value) + "\"");
      } else if (!carries(ref, field.type)) {
        w.log.error(desc.file + ": field " + field.name + " of " + owner + ": object \"" +
                      std::get<std::string>(value) + "\" has no " + componentName(field.type));
        ref = {};
      }
      return ref;
    }
    if (field.type == FieldType::RecordList) {
      RecordList out = std::get<RecordList>(value);
      for (auto& rv : out)
        for (auto& [rf, rval] : rv.fields) rval = self(self, *rf, rval, owner + "." + field.name);
      return out;
    }
    return value;
  };
  for (auto& [b, bd] : made)
    for (auto& [field, value] : bd->fields) field->set(static_cast<Behaviour*>(b), resolve(resolve, *field, value, bd->type->name));
  for (auto& [behaviour, bd] : made) {
    Behaviour* b = behaviour;
    if (w.behaviours.get(b->handle()) == b) w.behaviours.guarded(bd->type->name + ".created", [b] { b->created(); });
  }
}

}  // namespace eng
