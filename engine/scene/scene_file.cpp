/*
 * Turns the JSON text of a scene into a SceneDesc, and a SceneDesc into live objects in a World.
 * parseScene builds the whole description through Reader objects and the read functions, throwing
 * SceneError with the path of the bad value at the first mistake, before a World is involved.
 * References between objects stay plain names during that stage. instantiateScene then works in a
 * fixed order: it creates the objects, sets behaviour fields with names turned into GameObjects,
 * and calls created() last. Mistakes it meets in references are logged and do not stop the load.
 * lintScene reads a finished description and reports buttons whose message would reach no handler.
 */
#include "engine/scene/scene_file.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iomanip>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "engine/behaviour/registry.h"
#include "engine/scene/asset_path.h"
#include "engine/scene/world.h"

namespace eng {

namespace {

using json = nlohmann::json;

// The range of every number a scene file gives, the one place where they are set: a number the
// engine cannot live with (a negative frame rate, a million particles, an integer past int) is an
// error at load, like a wrong type. Keyed by the reader's section and the key; a number read
// without a line here is refused with an error that says so (a new field needs its line).
struct NumberRange {
  // Together these pick the line. The section is the one handed to the Reader, which for
  // components is also the component's key in the file.
  std::string_view section, key;
  // Both ends are allowed values unless aboveMin is set.
  double min, max;
  std::string_view what = "a number";  // as the error names it: "seconds", "a number"
  bool aboveMin = false;               // min itself is outside
};
constexpr double kInt = 2147483647.0;  // whole numbers that are not counts still fit an int
// For an array value the line applies to each element: position [1, 2, 20000] fails on its third
// number because 20000 is over 1e4.
constexpr NumberRange kNumberRanges[] = {
    {"object", "position", -1e4, 1e4},
    {"object", "rotation", -3600, 3600},
    {"object", "scale", -1e3, 1e3},
    {"sprite", "size", 0, 1e3},
    {"sprite", "pivot", -10, 10},
    {"sprite", "color", -1e3, 1e3},  // stored as set, clamped when drawn
    {"sprite", "sortingOrder", -32768, 32767},
    {"sprite", "layer", -32768, 32767},
    {"clip", "fps", 0.01, 1000},
    {"sound", "volume", 0, 1},
    {"particles", "duration", 0.01, 3600},
    {"particles", "emissionRate", 0, 10000},
    {"particles", "burst", 0, 5000},
    {"particles", "lifetime", 0.01, 600},
    {"particles", "lifetimeJitter", 0, 1},
    {"particles", "speed", -1e3, 1e3},
    {"particles", "speedJitter", 0, 1},
    {"particles", "direction", -3600, 3600},
    {"particles", "spread", 0, 360},
    {"particles", "gravity", -1e3, 1e3},
    {"particles", "spawnArea", 0, 1e3},
    {"particles", "startSize", 0, 100},
    {"particles", "endSize", 0, 100},
    {"particles", "spinSpeed", -1e4, 1e4},
    {"particles", "startColor", -1e3, 1e3},
    {"particles", "endColor", -1e3, 1e3},
    {"particles", "maxParticles", 0, 5000},  // live particles of one emitter
    {"particles", "sortingOrder", -32768, 32767},
    {"particles", "coneAxis", -1e3, 1e3},
    {"particles", "bounce", 0, 10},
    {"button", "pressedScale", 0, 2, "a number", true},
    {"button", "pressedTint", -1e3, 1e3},
    {"button", "disabledTint", -1e3, 1e3},
    {"button", "hold", 0, 10, "seconds"},
    {"button", "lockedShake", 0, 1, "world units"},
    {"light", "color", -1e3, 1e3},
    {"light", "intensity", 0, 100},
    {"light", "range", 0, 1e4},
    {"uiImage", "size", 0, 1e3},
    {"uiImage", "color", -1e3, 1e3},
    {"uiImage", "sortingOrder", -32768, 32767},
    {"text", "fontSize", 0.01, 100},
    {"text", "color", -1e3, 1e3},
    {"text", "outline", -1e3, 1e3},
    {"text", "sortingOrder", -32768, 32767},
    {"collider2D", "box", 0, 1e4},
    {"collider2D", "circle", 0, 1e4},
    {"collider2D", "offset", -1e4, 1e4},
    {"collider2D", "press", 0, 1e4},
    {"collider3D", "size", 0, 1e4},
    {"collider3D", "center", -1e4, 1e4},
    {"rigidBody", "mass", 0, 1e4, "a number", true},
    {"rigidBody", "friction", 0, 100},
    {"rigidBody", "restitution", 0, 1},
    {"rigidBody", "linearDamping", 0, 1},
    {"rigidBody", "angularDamping", 0, 1},
    {"camera", "position", -1e4, 1e4},
    {"camera", "rotation", -3600, 3600},
    {"camera", "orthoSize", 0, 1e3, "a number", true},
    // Behaviour fields by type: the game reads them as it likes, so only finite and sane.
    {"fields", "float", -1e6, 1e6},
    {"fields", "int", -kInt - 1, kInt},
    {"fields", "vector3", -1e6, 1e6},
};

// Null when the table has no line for it.
const NumberRange* rangeOf(std::string_view section, std::string_view key) {
  // The first match wins, so a second line for the same section and key would have no effect.
  for (const NumberRange& r : kNumberRanges)
    if (r.section == section && r.key == key) return &r;
  return nullptr;
}

// A bound as a person writes it: 1000, 0.01, 2147483647, 1e+06.
std::string bound(double v) {
  // Ten digits are enough to print 2147483647 in full; the stream's default of six would give
  // 2.14748e+09.
  std::ostringstream os;
  os << std::setprecision(10) << v;
  return os.str();
}

// One JSON number checked against its range; the message when it is outside, empty when not.
std::string outOfRange(const json& v, const NumberRange* range, bool whole) {
  // A missing line refuses even a sensible number, so a forgotten range shows up the first time a
  // scene uses the key. Callers test the JSON type before calling, since get<double>() throws the
  // library's own exception on anything that is not a number or boolean.
  if (!range) return "the engine gives this number no range yet (kNumberRanges in engine/scene/scene_file.cpp)";
  const NumberRange& r = *range;
  double d;
  // Unsigned values are read as unsigned because 18446744073709551615 read as int64_t would become
  // -1 and could pass a range such as that of sortingOrder.
  if (whole && v.is_number_unsigned()) d = static_cast<double>(v.get<uint64_t>());
  else if (whole) d = static_cast<double>(v.get<int64_t>());
  else d = v.get<double>();
  double lo = r.min, hi = r.max;
  // Checked as it is kept, a float, against bounds kept the same way: a number too small for a
  // float (1e-39) would be kept as a denormal that divides to infinity, so it counts as nothing.
  if (!whole && std::isfinite(d) && std::abs(d) <= FLT_MAX) {
    // The bounds must be rounded like the value: 0.01 as a float is about 0.0099999998, so an fps
    // of exactly 0.01 would fall below the double bound 0.01 and be refused. Values beyond FLT_MAX
    // skip this step, as casting them to float is undefined, and fail against the double bounds
    // instead.
    float f = static_cast<float>(d);
    // With aboveMin and a minimum of 0, a mass of 1e-39 becomes 0 here and is refused, since 0 is
    // not above 0.
    d = std::fpclassify(f) == FP_SUBNORMAL ? 0.0 : f;
    lo = static_cast<float>(lo);
    hi = static_cast<float>(hi);
  }
  if (std::isfinite(d) && (r.aboveMin ? d > lo : d >= lo) && d <= hi) return "";
  if (r.aboveMin) return "expected " + std::string(r.what) + " above " + bound(r.min) + ", at most " + bound(r.max);
  // Prints the bounds from the table and not the rounded lo and hi, so the message says 0.01 and
  // not 0.009999999776.
  return "expected " + std::string(r.what) + " from " + bound(r.min) + " to " + bound(r.max);
}

// Reads one JSON object, checking types, ranges and that every key is known.
class Reader {
 public:
  // Keeps references to the file name, the root and the JSON value, and a view of the section, so
  // all four must outlive the reader. The pointer string is its own copy.
  Reader(const std::string& file, const std::string& root, const json& j, std::string ptr, std::string_view section)
      : file_(file), root_(root), j_(j), ptr_(std::move(ptr)), section_(section) {
    // The empty key makes the error point at the value itself. Testing here lets the other methods
    // take for granted that they look into an object.
    if (!j_.is_object()) fail("", "expected an object");
  }

  // Builds the error's path from the reader's pointer and the key: "/objects/0" with "scale" gives
  // "/objects/0/scale". As it does not return, callers need no else branch after a failed check.
  [[noreturn]] void fail(const std::string& key, const std::string& msg) const {
    throw SceneError(file_, key.empty() ? ptr_ : ptr_ + "/" + key, msg);
  }
  // Refuses a misspelt key, which would otherwise be skipped while the default was used in its
  // place. A new field has to be added to the list given here as well as to the code that reads
  // it.
  void allow(std::initializer_list<const char*> keys) const {
    for (auto& [k, v] : j_.items()) {
      bool known = false;
      for (const char* a : keys) known |= k == a;
      if (!known) fail(k, "unknown field");
    }
  }
  // A key whose value is null counts as present, so it fails the type check and does not fall back
  // to the default.
  bool has(const char* key) const { return j_.contains(key); }
  // Throws the library's exception when the key is absent, so callers check has() first.
  const json& at(const char* key) const { return j_.at(key); }
  std::string child(const std::string& key) const { return ptr_ + "/" + key; }

  // The default is returned without a range check; only numbers from the file are tested. Type
  // comes before range because outOfRange expects a number.
  float num(const char* key, float def) const {
    if (!has(key)) return def;
    if (!at(key).is_number()) fail(key, "expected a number");
    if (auto why = outOfRange(at(key), rangeOf(section_, key), false); !why.empty()) fail(key, why);
    return at(key).get<float>();
  }
  // Judges by how the number is written: 3 is accepted and 3.0 is refused, because the parser
  // stores the latter as floating point.
  int integer(const char* key, int def) const {
    if (!has(key)) return def;
    if (!at(key).is_number_integer()) fail(key, "expected a whole number");
    if (auto why = outOfRange(at(key), rangeOf(section_, key), true); !why.empty()) fail(key, why);
    // The narrowing loses nothing as long as the range in kNumberRanges lies within int, which any
    // new line for a whole number must respect.
    return static_cast<int>(at(key).get<int64_t>());
  }
  bool boolean(const char* key, bool def) const {
    if (!has(key)) return def;
    if (!at(key).is_boolean()) fail(key, "expected true or false");
    return at(key).get<bool>();
  }
  std::string str(const char* key, const std::string& def) const {
    if (!has(key)) return def;
    if (!at(key).is_string()) fail(key, "expected a string");
    return at(key).get<std::string>();
  }
  // A path from the file has to pass checkAssetPath under the root, whose reason becomes the error
  // text. A default is returned without that check.
  std::string asset(const char* key, const std::string& def, bool required) const {
    if (!has(key)) {
      if (required) fail(key, "missing");
      return def;
    }
    std::string p = str(key, def), why;
    if (!checkAssetPath(root_, p, why)) fail(key, why);
    return p;
  }
  // Needs the key to be present, which vec2, vec3 and color make sure of. Length and type errors
  // point at the whole array, range errors at the element.
  std::vector<float> floats(const char* key, size_t minN, size_t maxN) const {
    const json& a = at(key);
    if (!a.is_array() || a.size() < minN || a.size() > maxN) fail(key, "expected an array of " + count(minN, maxN) + " numbers");
    const NumberRange* range = rangeOf(section_, key);
    std::vector<float> out;
    for (size_t i = 0; i < a.size(); ++i) {
      if (!a[i].is_number()) fail(key, "expected an array of " + count(minN, maxN) + " numbers");
      // A bad third number of "position" is reported under "position/2", as indices count from
      // zero.
      if (auto why = outOfRange(a[i], range, false); !why.empty()) fail(std::string(key) + "/" + std::to_string(i), why);
      out.push_back(a[i].get<float>());
    }
    return out;
  }
  Vec2 vec2(const char* key, Vec2 def) const {
    if (!has(key)) return def;
    auto f = floats(key, 2, 2);
    return {f[0], f[1]};
  }
  // Two numbers are enough, and z then comes from the default: scale [2, 2] read with the default
  // {1, 1, 1} gives {2, 2, 1}, while position [3, 4] gets z 0.
  Vec3 vec3(const char* key, Vec3 def) const {
    if (!has(key)) return def;
    auto f = floats(key, 2, 3);
    return {f[0], f[1], f.size() > 2 ? f[2] : def.z};
  }
  // Three numbers mean an opaque colour: alpha becomes 1 and is not taken from the default, which
  // counts only when the key is absent.
  Color color(const char* key, Color def) const {
    if (!has(key)) return def;
    auto f = floats(key, 3, 4);
    return {f[0], f[1], f[2], f.size() > 3 ? f[3] : 1.0f};
  }

 private:
  // Gives "2" for equal limits and "3 or 4" otherwise, which reads right because callers pass
  // limits that are equal or one apart.
  static std::string count(size_t a, size_t b) { return a == b ? std::to_string(a) : std::to_string(a) + " or " + std::to_string(b); }
  // Borrowed, like root_ and j_, so a Reader is meant for use during the parse and not for
  // keeping.
  const std::string& file_;
  const std::string& root_;
  const json& j_;
  std::string ptr_;
  std::string_view section_;
};

// Carries what the read functions share during one parse. parseScene makes a new one for each
// call, so the counts below start at zero for each scene.
struct Ctx {
  const std::string& file;
  const Registry& registry;
  const std::string& root;
  // Running totals over the whole object tree, checked against the engine's limits in readObject.
  // They are mutable because the context is passed down as const.
  mutable int colliders2D = 0, moving2D = 0, colliders3D = 0, bodies3D = 0;
  Reader reader(const json& j, const std::string& ptr, std::string_view section) const {
    return Reader(file, root, j, ptr, section);
  }
};

// Only the image is required. Size, pivot and color fall back to the values a new Sprite already
// has, so those defaults are set in one place.
Sprite readSprite(const Reader& r) {
  r.allow({"image", "size", "pivot", "color", "flipX", "sortingOrder", "layer", "visible"});
  Sprite s;
  s.image = r.asset("image", "", true);
  s.size = r.vec2("size", s.size);
  s.pivot = r.vec2("pivot", s.pivot);
  s.color = r.color("color", s.color);
  s.flipX = r.boolean("flipX", false);
  s.sortingOrder = r.integer("sortingOrder", 0);
  s.layer = r.integer("layer", 0);
  s.visible = r.boolean("visible", true);
  return s;
}

// Reads the clips first, because the default clip is then looked up among them by name. The
// pointer is passed in separately to build the paths of clips and frames.
SpriteAnimator readAnimator(const Ctx& c, const Reader& r, const std::string& ptr) {
  r.allow({"clips", "default", "playOnLoad"});
  SpriteAnimator a;
  // An empty list passes this test; the default name is then empty and the findClip check below
  // decides.
  if (!r.has("clips") || !r.at("clips").is_array()) r.fail("clips", "expected an array of clips");
  for (size_t i = 0; i < r.at("clips").size(); ++i) {
    Reader cr = c.reader(r.at("clips")[i], ptr + "/clips/" + std::to_string(i), "clip");
    cr.allow({"name", "frames", "fps", "loop"});
    AnimationClip clip;
    clip.name = cr.str("name", "");
    // The name is how "default" refers to a clip, so an empty one is refused.
    if (clip.name.empty()) cr.fail("name", "a clip needs a name");
    clip.fps = cr.num("fps", clip.fps);
    clip.loop = cr.boolean("loop", true);
    if (!cr.has("frames") || !cr.at("frames").is_array() || cr.at("frames").empty())
      cr.fail("frames", "expected an array of image paths");
    // Frames are plain strings and a Reader takes only objects, so their paths and errors are put
    // together by hand.
    for (size_t f = 0; f < cr.at("frames").size(); ++f) {
      const json& fr = cr.at("frames")[f];
      std::string why, at = ptr + "/clips/" + std::to_string(i) + "/frames/" + std::to_string(f);
      if (!fr.is_string()) throw SceneError(c.file, at, "expected a string");
      if (!checkAssetPath(c.root, fr.get<std::string>(), why)) throw SceneError(c.file, at, why);
      clip.frames.push_back(fr.get<std::string>());
    }
    a.clips.push_back(std::move(clip));
  }
  // Without "default" the first clip in file order is used. A name given in the file must match
  // one of the clips.
  a.defaultClip = r.str("default", a.clips.empty() ? "" : a.clips.front().name);
  if (!a.findClip(a.defaultClip)) r.fail("default", "no clip named \"" + a.defaultClip + "\"");
  a.playOnLoad = r.boolean("playOnLoad", false);
  return a;
}

ParticleEmitter readParticles(const Reader& r) {
  ParticleEmitter p;
  // Pairs a JSON key with the member it fills, so that one loop can read the plain float settings.
  struct F {
    const char* name;
    float ParticleEmitter::*member;
  };
  // A new float setting needs an entry here, its key in the allow list below and a line under
  // "particles" in kNumberRanges. Without the last, any scene that uses it is refused.
  static const F floats[] = {{"duration", &ParticleEmitter::duration},   {"emissionRate", &ParticleEmitter::emissionRate},
                             {"lifetime", &ParticleEmitter::lifetime},   {"lifetimeJitter", &ParticleEmitter::lifetimeJitter},
                             {"speed", &ParticleEmitter::speed},         {"speedJitter", &ParticleEmitter::speedJitter},
                             {"direction", &ParticleEmitter::direction}, {"spread", &ParticleEmitter::spread},
                             {"startSize", &ParticleEmitter::startSize}, {"endSize", &ParticleEmitter::endSize},
                             {"spinSpeed", &ParticleEmitter::spinSpeed}, {"bounce", &ParticleEmitter::bounce}};
  r.allow({"image", "duration", "looping", "playOnLoad", "emissionRate", "burst", "lifetime", "lifetimeJitter", "speed",
           "speedJitter", "direction", "spread", "gravity", "spawnArea", "startSize", "endSize", "spinSpeed", "startColor",
           "endColor", "maxParticles", "sortingOrder", "additive", "coneAxis", "collides", "bounce", "dieOnCollision", "randomRotation"});
  // The member's present value is passed as the default, so an absent key leaves the emitter as it
  // was constructed.
  for (auto& f : floats) p.*(f.member) = r.num(f.name, p.*(f.member));
  p.image = r.asset("image", p.image, false);
  p.looping = r.boolean("looping", p.looping);
  p.playOnLoad = r.boolean("playOnLoad", p.playOnLoad);
  p.burst = r.integer("burst", p.burst);
  p.gravity = r.vec3("gravity", p.gravity);
  p.spawnArea = r.vec2("spawnArea", p.spawnArea);
  p.startColor = r.color("startColor", p.startColor);
  p.endColor = r.color("endColor", p.endColor);
  p.maxParticles = r.integer("maxParticles", p.maxParticles);
  p.sortingOrder = r.integer("sortingOrder", p.sortingOrder);
  p.additive = r.boolean("additive", p.additive);
  p.coneAxis = r.vec3("coneAxis", p.coneAxis);
  p.collides = r.boolean("collides", p.collides);
  p.dieOnCollision = r.boolean("dieOnCollision", p.dieOnCollision);
  p.randomRotation = r.boolean("randomRotation", p.randomRotation);
  return p;
}

// One field's value as the file gives it; object references stay names until the scene exists.
FieldValue readValue(const Ctx& c, const FieldInfo& f, const json& v, const std::string& at, const std::string& owner) {
  // Throws on each call, so the code after a failed check can rely on the type. The message names
  // the field's declared type.
  auto bad = [&] { throw SceneError(c.file, at, "expected " + std::string(fieldTypeName(f.type))); };
  // Looks the range up by the type of the field and not by its name, so float fields of different
  // behaviours share one line of the table.
  auto inRange = [&](const json& n, const char* kind, bool whole, const std::string& where) {
    if (auto why = outOfRange(n, rangeOf("fields", kind), whole); !why.empty()) throw SceneError(c.file, where, why);
  };
  switch (f.type) {
    case FieldType::Float: if (!v.is_number()) bad(); inRange(v, "float", false, at); return v.get<float>();
    case FieldType::Int:
      if (!v.is_number_integer()) bad();
      inRange(v, "int", true, at);
      return static_cast<int>(v.get<int64_t>());
    case FieldType::Bool: if (!v.is_boolean()) bad(); return v.get<bool>();
    // Object, sprite, sound and emitter fields are stored as a string holding the name.
    // checkComponentFields and instantiateScene depend on this when they take the string out of
    // the value.
    case FieldType::String:
    case FieldType::Object:
    case FieldType::Sprite:
    case FieldType::Sound:
    case FieldType::Emitter: if (!v.is_string()) bad(); return v.get<std::string>();
    // Needs exactly three numbers, unlike Reader::vec3, which also takes two. A wrong type is
    // reported for the whole field, a number out of range for its element.
    case FieldType::Vector3: {
      if (!v.is_array() || v.size() != 3) bad();
      for (auto& e : v)
        if (!e.is_number()) bad();
      for (size_t i = 0; i < 3; ++i) inRange(v[i], "vector3", false, at + "/" + std::to_string(i));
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
    // Each entry is an object whose keys are matched against the record's own field list, and each
    // value goes through readValue again. recordFields must be set for a field of this type, as it
    // is dereferenced without a test.
    case FieldType::RecordList: {
      if (!v.is_array()) bad();
      RecordList out;
      for (size_t i = 0; i < v.size(); ++i) {
        std::string here = at + "/" + std::to_string(i);
        if (!v[i].is_object()) throw SceneError(c.file, here, "expected an object");
        // The reference holds while the entry is filled, because nothing is added to this list
        // until the next turn of the loop; nested lists are built separately.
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
  }
  // Reached only by a type without a case above. bad() throws, and the return is there because the
  // compiler cannot tell that.
  bad();
  return {};
}

// The result points at the type in the registry and at its field descriptions, so the registry has
// to outlive the SceneDesc.
BehaviourDesc readBehaviour(const Ctx& c, const json& j, const std::string& ptr) {
  Reader r = c.reader(j, ptr, "behaviour");
  r.allow({"type", "fields"});
  BehaviourDesc b;
  std::string type = r.str("type", "");
  b.type = c.registry.find(type);
  if (!b.type) r.fail("type", "unknown behaviour \"" + type + "\"");
  // Only fields written in the file are stored. The others keep whatever value the behaviour has
  // when its type creates it.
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

// Reads one object and, by recursion, its children. The order of the components matters:
// collider2D takes its default size from the sprite, and rigidBody looks at the collider3D read
// before it.
ObjectDesc readObject(const Ctx& c, const json& j, const std::string& ptr, int depth = 0) {
  Reader r = c.reader(j, ptr, "object");
  // Top-level objects have depth 0, so depth 63 is the last one accepted and 64 levels fit. The
  // test comes before any child is read, which bounds the recursion.
  if (depth >= kMaxDepth) r.fail("", "objects nest deeper than " + std::to_string(kMaxDepth) + " levels");
  r.allow({"name", "tag", "active", "position", "rotation", "scale", "components", "behaviours", "children"});
  ObjectDesc o;
  if (!r.has("name")) r.fail("name", "missing");
  o.name = r.str("name", "");
  o.tag = r.str("tag", o.tag);
  o.active = r.boolean("active", true);
  o.position = r.vec3("position", {});
  // A single number turns the object about z alone: 90 becomes {0, 0, 90}. Both forms use the same
  // range line for "rotation".
  if (r.has("rotation") && r.at("rotation").is_number()) o.rotation = {0, 0, r.num("rotation", 0)};
  else o.rotation = r.vec3("rotation", {});
  o.scale = r.vec3("scale", {1, 1, 1});
  if (r.has("components")) {
    std::string cp = ptr + "/components";
    Reader cr = c.reader(r.at("components"), cp, "components");
    cr.allow({"sprite", "animator", "button", "sound", "particles", "light", "uiImage", "text", "collider2D", "collider3D",
              "rigidBody"});
    // One name serves as the key to read, the end of the error path and the section for number
    // ranges, so a component's key must match its section in kNumberRanges.
    auto sub = [&](const char* k) { return c.reader(cr.at(k), cp + "/" + k, k); };
    if (cr.has("sprite")) o.sprite = readSprite(sub("sprite"));
    if (cr.has("animator")) o.animator = readAnimator(c, sub("animator"), cp + "/animator");
    if (cr.has("button")) {
      Reader br = sub("button");
      br.allow({"handler", "target", "enabled", "pressedScale", "pressedTint", "disabledTint", "click", "hold", "holdHint", "grownUps",
                "lockedShake", "lockedSound"});
      TapButton b;
      b.enabled = br.boolean("enabled", true);
      b.handler = br.str("handler", "");
      b.target = br.str("target", "");
      b.pressedScale = br.num("pressedScale", b.pressedScale);
      b.pressedTint = br.color("pressedTint", b.pressedTint);
      b.disabledTint = br.color("disabledTint", b.disabledTint);
      // There are three cases: an absent key keeps the TapButton default, an empty string gives an
      // empty path, and any other string is checked as an asset. The empty string is caught first
      // so that it does not go through checkAssetPath.
      b.click = br.has("click") && br.str("click", "").empty() ? "" : br.asset("click", b.click, false);
      b.hold = br.num("hold", b.hold);
      b.lockedShake = br.num("lockedShake", b.lockedShake);
      b.lockedSound =
          br.has("lockedSound") && br.str("lockedSound", "").empty() ? "" : br.asset("lockedSound", b.lockedSound, false);
      b.holdHint = br.str("holdHint", b.holdHint);
      b.grownUps = br.boolean("grownUps", false);
      if (b.handler.empty()) br.fail("handler", "a button needs a handler");
      o.button = std::move(b);
    }
    if (cr.has("sound")) {
      Reader sr = sub("sound");
      sr.allow({"clip", "volume", "loop", "playOnLoad"});
      SoundSource s;
      s.clip = sr.asset("clip", "", true);
      s.loop = sr.boolean("loop", false);
      s.playOnLoad = sr.boolean("playOnLoad", false);
      // Kept beside the sound in the description; create() applies it with setVolume once the
      // components are attached.
      o.soundVolume = sr.num("volume", 1);
      o.sound = std::move(s);
    }
    if (cr.has("particles")) o.particles = readParticles(sub("particles"));
    if (cr.has("light")) {
      Reader lr = sub("light");
      lr.allow({"color", "intensity", "range"});
      Light l;
      l.color = lr.color("color", l.color);
      l.intensity = lr.num("intensity", l.intensity);
      l.range = lr.num("range", l.range);
      o.light = l;
    }
    if (cr.has("uiImage")) {
      Reader ur = sub("uiImage");
      ur.allow({"texture", "size", "color", "sortingOrder"});
      UiImage u;
      u.texture = ur.asset("texture", "", true);
      u.size = ur.vec2("size", u.size);
      u.color = ur.color("color", u.color);
      u.sortingOrder = ur.integer("sortingOrder", u.sortingOrder);
      o.uiImage = u;
    }
    if (cr.has("text")) {
      Reader tr = sub("text");
      tr.allow({"text", "fontSize", "color", "outline", "sortingOrder"});
      UiText t;
      t.text = tr.str("text", "");
      t.fontSize = tr.num("fontSize", t.fontSize);
      t.color = tr.color("color", t.color);
      t.outline = tr.color("outline", t.outline);
      t.sortingOrder = tr.integer("sortingOrder", t.sortingOrder);
      o.uiText = t;
    }
    if (cr.has("collider2D")) {
      Reader kr = sub("collider2D");
      kr.allow({"box", "circle", "offset", "trigger", "body", "press"});
      Collider2D k;
      // The presence of "circle" decides the shape, and "box" is read only without it.
      if (kr.has("circle")) {
        k.shape = Collider2D::Shape::Circle;
        k.radius = kr.num("circle", 0.5f);
      } else {
        // With no "box" the collider takes the sprite's size, so a sprite of [2, 1] gets a 2 by 1
        // box. Without a sprite the default of Collider2D applies.
        k.size = kr.vec2("box", o.sprite ? o.sprite->size : k.size);
      }
      k.offset = kr.vec2("offset", {});
      k.trigger = kr.boolean("trigger", false);
      k.press = kr.vec2("press", {});
      std::string body = kr.str("body", "static");
      if (body == "moving") k.body = Collider2D::Body::Moving;
      else if (body == "simulated") k.body = Collider2D::Body::Simulated;
      else if (body != "static") kr.fail("body", "expected \"static\", \"moving\" or \"simulated\"");
      // Counting before comparing lets exactly kMaxColliders2D through and stops at the next one.
      // Nested and inactive objects count too.
      if (++c.colliders2D > kMaxColliders2D)
        kr.fail("", "a scene holds at most " + std::to_string(kMaxColliders2D) + " 2D colliders");
      // The body test stands first so that static colliders do not raise the moving count.
      if (k.body != Collider2D::Body::Static && ++c.moving2D > kMaxMovingColliders2D)
        kr.fail("body", "a scene holds at most " + std::to_string(kMaxMovingColliders2D) + " moving or simulated 2D colliders");
      o.collider2D = k;
    }
    if (cr.has("collider3D")) {
      Reader kr = sub("collider3D");
      kr.allow({"size", "center", "shape"});
      Collider3D k{kr.vec3("size", {1, 1, 1}), kr.vec3("center", {})};
      std::string shape = kr.str("shape", "box");
      if (shape == "plane") k.shape = Collider3D::Shape::Plane;
      else if (shape != "box") kr.fail("shape", "expected \"box\" or \"plane\"");
      if (++c.colliders3D > kMaxColliders3D)
        kr.fail("", "a scene holds at most " + std::to_string(kMaxColliders3D) + " 3D colliders");
      o.collider3D = k;
    }
    if (cr.has("rigidBody")) {
      Reader br = sub("rigidBody");
      br.allow({"mass", "friction", "restitution", "linearDamping", "angularDamping"});
      RigidBody b;
      b.mass = br.num("mass", b.mass);
      b.friction = br.num("friction", b.friction);
      b.restitution = br.num("restitution", b.restitution);
      b.linearDamping = br.num("linearDamping", b.linearDamping);
      b.angularDamping = br.num("angularDamping", b.angularDamping);
      // Works only because collider3D was read above; a plane or a missing collider is refused
      // here.
      if (!o.collider3D || o.collider3D->shape != Collider3D::Shape::Box)
        br.fail("", "a rigid body needs a box collider3D on the same object");
      if (++c.bodies3D > kMaxRigidBodies) br.fail("", "a scene holds at most " + std::to_string(kMaxRigidBodies) + " rigid bodies");
      o.rigidBody = b;
    }
  }
  if (r.has("behaviours")) {
    if (!r.at("behaviours").is_array()) r.fail("behaviours", "expected an array");
    for (size_t i = 0; i < r.at("behaviours").size(); ++i)
      o.behaviours.push_back(readBehaviour(c, r.at("behaviours")[i], ptr + "/behaviours/" + std::to_string(i)));
  }
  // Each child is read one level deeper, with its index in the path, so an error in a deep object
  // still leads to its exact place.
  if (r.has("children")) {
    if (!r.at("children").is_array()) r.fail("children", "expected an array");
    for (size_t i = 0; i < r.at("children").size(); ++i)
      o.children.push_back(readObject(c, r.at("children")[i], ptr + "/children/" + std::to_string(i), depth + 1));
  }
  return o;
}

// The field types whose value is a name in the description and becomes a GameObject in
// instantiateScene. A new reference type also has to be stored as a string by readValue.
bool isReference(FieldType t) {
  return t == FieldType::Object || t == FieldType::Sprite || t == FieldType::Sound || t == FieldType::Emitter;
}

// Returns null for types that demand no component, plain object references among them;
// checkComponentFields uses that to skip fields. This switch and the two carries() functions must
// cover the same types.
const char* componentName(FieldType t) {
  switch (t) {
    case FieldType::Sprite: return ComponentAccess<Sprite>::kWhat;
    case FieldType::Sound: return ComponentAccess<SoundSource>::kWhat;
    case FieldType::Emitter: return ComponentAccess<ParticleEmitter>::kWhat;
    default: return nullptr;
  }
}

// Asks the description, before anything is live. Types that need no component give true, so an
// Object field accepts any object.
bool carries(const ObjectDesc& o, FieldType t) {
  switch (t) {
    case FieldType::Sprite: return o.sprite.has_value();
    case FieldType::Sound: return o.sound.has_value();
    case FieldType::Emitter: return o.particles.has_value();
    default: return true;
  }
}

// The same question for a live object, asked in instantiateScene, where the name may have led to
// an object that is not in the file.
bool carries(GameObject o, FieldType t) {
  switch (t) {
    case FieldType::Sprite: return o.hasSprite();
    case FieldType::Sound: return o.hasSound();
    case FieldType::Emitter: return o.hasParticles();
    default: return true;
  }
}

// A sprite, sound or emitter field must name an object of the file that carries one. Names the
// file does not hold are left to the load, as they may be objects that survived the last scene.
void checkComponentFields(const SceneDesc& desc) {
  // A flat list in file order, each parent before its children. It points into desc, which does
  // not change while the list is in use.
  std::vector<const ObjectDesc*> all;
  // A lambda cannot call itself by name, so it is passed to itself as the first argument.
  auto collect = [&](auto& self, const ObjectDesc& o) -> void {
    all.push_back(&o);
    for (auto& c : o.children) self(self, c);
  };
  for (auto& o : desc.objects) collect(collect, o);
  auto visit = [&](auto& self, const ObjectDesc& o, const std::string& ptr) -> void {
    // Looks at the direct fields of a behaviour. References inside record lists are tested in
    // instantiateScene, which logs an error and does not throw.
    for (size_t b = 0; b < o.behaviours.size(); ++b)
      for (auto& [field, value] : o.behaviours[b].fields) {
        const char* what = componentName(field->type);
        if (!what) continue;
        const std::string& name = std::get<std::string>(value);
        // The first object with this name whose own active flag is set decides. If there is none,
        // the name is left for instantiateScene to look up.
        auto it = std::find_if(all.begin(), all.end(), [&](const ObjectDesc* d) { return d->name == name && d->active; });
        if (it != all.end() && !carries(**it, field->type))
          throw SceneError(desc.file, ptr + "/behaviours/" + std::to_string(b) + "/fields/" + field->name,
                           "object \"" + name + "\" has no " + what);
      }
    for (size_t i = 0; i < o.children.size(); ++i) self(self, o.children[i], ptr + "/children/" + std::to_string(i));
  };
  // Builds the same paths as the parse did, so the error points at the field in the file.
  for (size_t i = 0; i < desc.objects.size(); ++i) visit(visit, desc.objects[i], "/objects/" + std::to_string(i));
}

// Builds one object and then its children, so the parent is live when a child needs it. Behaviours
// are only created and noted in made; their fields wait until the whole scene exists. The notes
// point into the description, which must stay alive and unmoved until instantiateScene is done.
void create(World& w, const ObjectDesc& o, GameObject parent, std::vector<std::pair<Behaviour*, const BehaviourDesc*>>& made) {
  GameObject obj = w.createObject(o.name, parent);
  ObjectData& d = *w.data(obj.id());
  d.tag = o.tag;
  w.setActive(obj.id(), o.active);
  Transform& t = w.transformAt(obj.id().index);
  t.position = o.position;
  // The file may give up to 3600 degrees either way, so each angle goes through wrapDegrees first,
  // as the camera's do.
  t.euler = {wrapDegrees(o.rotation.x), wrapDegrees(o.rotation.y), wrapDegrees(o.rotation.z)};
  t.scale = o.scale;
  // Visits each live component slot beside its optional in the description and makes a separate
  // copy of those present. The decay strips const and the reference from the described type, so
  // the new component has the plain type.
  d.zip(o, [](auto& live, const auto& described) {
    if (described) live = std::make_unique<std::decay_t<decltype(*described)>>(*described);
  });
  // Comes after the copies, as the components have to be in place to be attached, and before the
  // volume is set.
  w.attachComponents(obj.id());
  if (d.sound) d.sound->setVolume(o.soundVolume);
  // One queue entry per object is enough, even when its sound, particles and animator all ask to
  // play.
  if ((d.sound && d.sound->playOnLoad) || (d.particles && d.particles->playOnLoad) || (d.animator && d.animator->playOnLoad))
    w.queuePlayOnLoad(obj.id());
  // Parents enter made before their children and behaviours keep their file order, which is also
  // the order in which created() is later called.
  for (auto& b : o.behaviours) made.push_back({&w.attachBehaviour(obj, b.type->create()), &b});
  for (auto& c : o.children) create(w, c, obj, made);
}

}  // namespace

// Gives back a complete description or throws SceneError; there is no partial result. The registry
// must outlive what is returned, because behaviours in it point to registered types.
SceneDesc parseScene(const std::string& file, const std::string& text, const Registry& registry, const std::string& root) {
  json j;
  try {
    j = json::parse(text);
  } catch (const json::exception& e) {  // syntax errors, and numbers too large for a double
    // The empty pointer stands for the whole file, as no value has been reached yet.
    throw SceneError(file, "", std::string("not valid JSON: ") + e.what());
  }
  Ctx c{file, registry, root};
  Reader r = c.reader(j, "", "scene");
  r.allow({"objects", "camera"});
  SceneDesc desc;
  desc.file = file;
  if (!r.has("objects") || !r.at("objects").is_array()) r.fail("objects", "expected an array of objects");
  for (size_t i = 0; i < r.at("objects").size(); ++i)
    desc.objects.push_back(readObject(c, r.at("objects")[i], "/objects/" + std::to_string(i)));
  // Has to wait for all the objects, since a field may name one that comes later in the file.
  checkComponentFields(desc);
  if (r.has("camera")) {
    Reader cr = c.reader(r.at("camera"), "/camera", "camera");
    cr.allow({"position", "rotation", "orthoSize"});
    desc.camera.position = cr.vec3("position", desc.camera.position);
    desc.camera.rotation = cr.vec3("rotation", desc.camera.rotation);
    desc.camera.orthoSize = cr.num("orthoSize", desc.camera.orthoSize);
  }
  return desc;
}

// Returns its findings as messages and does not throw for them, so the caller decides what they
// mean. Buttons on nested objects are checked as well.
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
    // A button without a target sends to the object it sits on.
    const ObjectDesc* target = o;
    if (!o->button->target.empty()) {
      target = nullptr;
      // The first object of that name in file order is taken, active or not.
      for (const ObjectDesc* t : all)
        if (t->name == o->button->target && !target) target = t;
    }
    if (!target) {
      problems.push_back(desc.file + ": button \"" + o->name + "\" targets no object \"" + o->button->target + "\"");
      continue;
    }
    bool handled = false;
    // One behaviour with the handler is enough; the others on the target need not know it.
    for (auto& b : target->behaviours) handled |= b.type->handler(o->button->handler) != nullptr;
    if (!handled)
      problems.push_back(desc.file + ": button \"" + o->name + "\" sends " + o->button->handler + ", which no behaviour of \"" +
                         target->name + "\" handles");
  }
  return problems;
}

// Adds the scene to the world and replaces the camera's settings. The description is only read, so
// it can be used again, but it must live until the call returns.
void instantiateScene(World& w, const SceneDesc& desc) {
  Camera& cam = w.camera();
  cam.position = desc.camera.position;
  cam.rotation = {wrapDegrees(desc.camera.rotation.x), wrapDegrees(desc.camera.rotation.y), wrapDegrees(desc.camera.rotation.z)};
  cam.orthoSize = desc.camera.orthoSize;
  std::vector<std::pair<Behaviour*, const BehaviourDesc*>> made;
  for (auto& o : desc.objects) create(w, o, {}, made);
  // Fields once every object exists, so references can point anywhere in the scene.
  auto resolve = [&](auto& self, const FieldInfo& field, const FieldValue& value, const std::string& owner) -> FieldValue {
    if (isReference(field.type)) {
      // Searches the world and not the description, so a name can also lead to an object that was
      // there before this scene.
      GameObject ref = w.findAny(std::get<std::string>(value));
      if (!ref.alive()) {
        w.log().error(desc.file + ": field " + field.name + " of " + owner + " names no object \"" +
                      std::get<std::string>(value) + "\"");
      } else if (!carries(ref, field.type)) {
        w.log().error(desc.file + ": field " + field.name + " of " + owner + ": object \"" +
                      std::get<std::string>(value) + "\" has no " + componentName(field.type));
        // Clears the reference, so the behaviour gets an empty one and not an object that lacks
        // the component it expects.
        ref = {};
      }
      return ref;
    }
    if (field.type == FieldType::RecordList) {
      // Works on a copy, so the names in the description stay as they were. Each field of each
      // entry goes through the same resolver, with a longer owner name so that the log shows where
      // a bad reference sits.
      RecordList out = std::get<RecordList>(value);
      for (auto& rv : out)
        for (auto& [rf, rval] : rv.fields) rval = self(self, *rf, rval, owner + "." + field.name);
      return out;
    }
    return value;
  };
  // Sets the fields of all behaviours before the next loop starts, so a created() that looks at
  // another behaviour finds its scene values already in place.
  for (auto& [b, bd] : made)
    for (auto& [field, value] : bd->fields) field->set(static_cast<Behaviour*>(b), resolve(resolve, *field, value, bd->type->name));
  for (auto& [behaviour, bd] : made) {
    // A plain copy for the lambda to capture, as structured bindings cannot be captured before
    // C++20.
    Behaviour* b = behaviour;
    // Calls created() only if the world still gives this same behaviour for its handle, as an
    // earlier created() may have changed the scene. The name passed to guarded has the form of the
    // type's name followed by ".created".
    if (w.behaviour(b->handle()) == b) w.guarded(bd->type->name + ".created", [b] { b->created(); });
  }
}

}  // namespace eng
