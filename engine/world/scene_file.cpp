/*
 * Turns a scene's JSON text into a SceneDesc, and a SceneDesc into live objects. parseScene runs
 * readScene, which descends through objects, components and behaviours and throws a SceneError
 * holding the JSON pointer of the first problem; a Ctx shared by the whole descent carries the
 * running totals that the scene's limits are checked against. lintScene looks over a finished
 * description for buttons that would reach no handler. instantiateScene then builds the objects,
 * sets the behaviours' fields and calls created, in three passes, because a field may name an
 * object that stands later in the file.
 */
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

#include "engine/audio/audio.h"
#include "engine/scene/asset_path.h"
#include "engine/scene/component_schema.h"
#include "engine/core/log.h"
#include "engine/scene/scene_graph.h"
#include "engine/world/behaviours.h"
#include "engine/world/registry.h"
#include "engine/world/scene_reader.h"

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

using scene_reader::Ctx;
using scene_reader::json;
using scene_reader::outOfRange;
using scene_reader::Reader;
using scene_reader::readComponents;

// Ranges of the numbers that are not a component's: the object's transform, the camera, and
// behaviour fields by type (the game reads those as it likes, so only finite and sane).
constexpr double kInt = 2147483647.0;  // whole numbers that are not counts still fit an int
constexpr Range kObjectPosition{-1e4, 1e4}, kObjectRotation{-3600, 3600}, kObjectScale{-1e3, 1e3};
// Both ends of the whole-number range are values an int can hold, so readValue's cast to int
// cannot overflow once the range is checked.
constexpr Range kFieldFloat{-1e6, 1e6}, kFieldInt{-kInt - 1, kInt}, kFieldVector3{-1e6, 1e6};


// The callback reads the fields that the clip's table leaves to it. It treats whatever key is not
// "name" as the frames, so a further field left to it would need a branch of its own.
AnimationClip readClip(const Ctx& c, const json& j, const std::string& ptr) {
  Reader r = c.reader(j, ptr);
  return r.component<AnimationClip>([&](std::string_view key, AnimationClip& clip) {
    if (key == "name") {
      clip.name = r.str("name", "");
      if (clip.name.empty()) r.fail("name", "a clip needs a name");
      return;
    }
    // An empty list is refused too, so a clip that was read has at least one frame.
    if (!r.has("frames") || !r.at("frames").is_array() || r.at("frames").empty())
      r.fail("frames", "expected an array of image paths");
    for (size_t f = 0; f < r.at("frames").size(); ++f) {
      const json& fr = r.at("frames")[f];
      // The pointer goes down to the single image: the third frame of the second clip is reported
      // under /clips/1/frames/2.
      std::string why, at = ptr + "/frames/" + std::to_string(f);
      if (!fr.is_string()) throw SceneError(c.file, at, "expected a string");
      if (!checkAssetPath(c.root, fr.get<std::string>(), why)) throw SceneError(c.file, at, why);
      clip.frames.push_back(fr.get<std::string>());
    }
  });
}

// The default is checked against the clips already read, so "clips" has to reach this callback
// before "default" does.
SpriteAnimator readAnimator(const Ctx& c, const Reader& r, const std::string& ptr) {
  return r.component<SpriteAnimator>([&](std::string_view key, SpriteAnimator& a) {
    if (key == "clips") {
      if (!r.has("clips") || !r.at("clips").is_array()) r.fail("clips", "expected an array of clips");
      for (size_t i = 0; i < r.at("clips").size(); ++i)
        a.clips.push_back(readClip(c, r.at("clips")[i], ptr + "/clips/" + std::to_string(i)));
    } else {
      // Without a default in the file, the first clip is taken.
      a.defaultClip = r.str("default", a.clips.empty() ? "" : a.clips.front().name);
      if (!a.findClip(a.defaultClip)) r.fail("default", "no clip named \"" + a.defaultClip + "\"");
    }
  });
}

// Declared ahead of its definition because readValue needs it.
bool isReference(FieldType t);

// One field's value as the file gives it; object references stay names until the scene exists.
FieldValue readValue(const Ctx& c, const FieldInfo& f, const json& v, const std::string& at, const std::string& owner) {
  // Throws, so the code after a call to it can rely on the value having the right type.
  auto bad = [&] { throw SceneError(c.file, at, "expected " + std::string(fieldTypeName(f.type))); };
  auto inRange = [&](const json& n, const Range& range, bool whole, const std::string& where) {
    if (auto why = outOfRange(n, &range, whole); !why.empty()) throw SceneError(c.file, where, why);
  };
  switch (f.type) {
    // A whole number will do for a float, so 3 is read as 3.0.
    case FieldType::Float: if (!v.is_number()) bad(); inRange(v, kFieldFloat, false, at); return v.get<float>();
    case FieldType::Int:
      // The reverse is refused: the JSON library reads 3.0 as a floating number, which is no
      // integer here.
      if (!v.is_number_integer()) bad();
      inRange(v, kFieldInt, true, at);
      return static_cast<int>(v.get<int64_t>());
    case FieldType::Bool: if (!v.is_boolean()) bad(); return v.get<bool>();
    case FieldType::String: if (!v.is_string()) bad(); return v.get<std::string>();
    // Exactly three numbers. The types are checked for the whole array first, then the ranges one
    // by one, so a y out of range is reported at /1.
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
    // Such a field must come with its recordFields, which is followed without a null check. An
    // entry holds just the fields the file gives it, with nothing filled in for the others.
    case FieldType::RecordList: {
      if (!v.is_array()) bad();
      RecordList out;
      for (size_t i = 0; i < v.size(); ++i) {
        std::string here = at + "/" + std::to_string(i);
        if (!v[i].is_object()) throw SceneError(c.file, here, "expected an object");
        RecordValue& rv = out.emplace_back();
        for (auto& [name, value] : v[i].items()) {
          // The entry keeps this pointer into the recordFields table, so the table must outlive
          // the description.
          const FieldInfo* rf = nullptr;
          for (auto& candidate : *f.recordFields)
            if (candidate.name == name) rf = &candidate;
          if (!rf) throw SceneError(c.file, here + "/" + name, "unknown field of an entry of " + owner + "." + f.name);
          // Reads the nested value by the same rules, so an entry may itself hold references,
          // assets or further lists. The owner is passed on unchanged to name the behaviour in
          // errors.
          rv.fields.emplace_back(rf, readValue(c, *rf, value, here + "/" + name, owner));
        }
      }
      return out;
    }
    // Only the name is kept here; instantiateScene turns it into an object. A type with no case of
    // its own that is not a reference ends in the error.
    default:  // an object or one of its components, by the object's name
      if (!isReference(f.type) || !v.is_string()) bad();
      return v.get<std::string>();
  }
}

// The description points at the type and fields of the registry, so the types registered there
// must outlive it. Fields the file leaves out are absent from the description, and
// instantiateScene does not touch them on the behaviour.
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

}  // namespace

// The components whose tables leave fields to them, or that are checked across fields and
// across the scene; the rest are read off their tables alone.
namespace scene_reader {

// C++ wants an explicit specialisation declared before the first use that would instantiate the
// general template, so these stand above readObject, which calls readComponents.
template <>
struct ComponentReader<SpriteAnimator> {
  static SpriteAnimator read(const Ctx& c, const Reader& r, const std::string& ptr, const ObjectDesc&) {
    return readAnimator(c, r, ptr);
  }
};

// Without a handler, a tap on the button would end in Presses::route with nothing sent, so the
// file is refused instead.
template <>
struct ComponentReader<TapButton> {
  static TapButton read(const Ctx&, const Reader& r, const std::string&, const ObjectDesc&) {
    TapButton b = r.component<TapButton>();
    if (b.handler.empty()) r.fail("handler", "a button needs a handler");
    return b;
  }
};

// The totals run over the whole scene, so the emitter named in the error is the one that crossed
// the limit, not necessarily the largest. One with at most 200 live particles and a largest area
// of 0.5 adds 100 square units.
template <>
struct ComponentReader<ParticleEmitter> {
  static ParticleEmitter read(const Ctx& c, const Reader& r, const std::string&, const ObjectDesc&) {
    ParticleEmitter e = r.component<ParticleEmitter>();
    int live = e.mostLive();
    c.liveParticles += live;
    c.particleArea += double(live) * e.largestArea();
    if (c.liveParticles > kMaxLiveParticles)
      r.fail("", "a scene holds at most " + std::to_string(kMaxLiveParticles) + " live particles (this emitter can have " +
                     std::to_string(live) + " at once)");
    if (c.particleArea > kMaxParticleArea)
      r.fail("", "a scene's live particles cover at most " + std::to_string(int(kMaxParticleArea)) +
                     " square units at their largest (this emitter's up to " + std::to_string(std::llround(double(live) * e.largestArea())) + ")");
    return e;
  }
};

// Reads the size from the object's sprite when the box gives none, which needs the sprite to have
// been read into the description before the collider.
template <>
struct ComponentReader<Collider2D> {
  static Collider2D read(const Ctx& c, const Reader& kr, const std::string&, const ObjectDesc& o) {
    Collider2D k = kr.component<Collider2D>([&](std::string_view key, Collider2D& k) {
      if (key == "circle") {
        // Without a circle, the shape stays as the component's default has it.
        if (!kr.has("circle")) return;
        k.shape = Collider2D::Shape::Circle;
        k.radius = kr.num("circle", 0.5f, rangeOf<Collider2D>("circle"));
      } else if (key == "box") {
        // A circle wins: when both are given, the box is not read at all.
        if (!kr.has("circle")) k.size = kr.vec2("box", o.sprite ? o.sprite->size : k.size, rangeOf<Collider2D>("box"));
      } else {
        std::string body = kr.str("body", "static");
        if (body == "moving") k.body = Collider2D::Body::Moving;
        else if (body == "simulated") k.body = Collider2D::Body::Simulated;
        else if (body != "static") kr.fail("body", "expected \"static\", \"moving\" or \"simulated\"");
      }
    });
    // Counted before the comparison, so a scene may hold exactly the limit and the next collider
    // fails.
    if (++c.colliders2D > kMaxColliders2D)
      kr.fail("", "a scene holds at most " + std::to_string(kMaxColliders2D) + " 2D colliders");
    // The second count goes up for moving and simulated bodies alone, because the && stops at a
    // static one.
    if (k.body != Collider2D::Body::Static && ++c.moving2D > kMaxMovingColliders2D)
      kr.fail("body", "a scene holds at most " + std::to_string(kMaxMovingColliders2D) + " moving or simulated 2D colliders");
    return k;
  }
};

template <>
struct ComponentReader<Collider3D> {
  // The callback ignores its key and reads the shape, so shape must be the one field that the
  // table leaves to it.
  static Collider3D read(const Ctx& c, const Reader& kr, const std::string&, const ObjectDesc&) {
    Collider3D k = kr.component<Collider3D>([&](std::string_view, Collider3D& k) {
      std::string shape = kr.str("shape", "box");
      if (shape == "plane") k.shape = Collider3D::Shape::Plane;
      else if (shape != "box") kr.fail("shape", "expected \"box\" or \"plane\"");
    });
    if (++c.colliders3D > kMaxColliders3D)
      kr.fail("", "a scene holds at most " + std::to_string(kMaxColliders3D) + " 3D colliders");
    return k;
  }
};

// Looks at the collider already stored in the description, so collider3D has to be read before the
// body. A plane is refused as well as a missing collider.
template <>
struct ComponentReader<RigidBody> {
  static RigidBody read(const Ctx& c, const Reader& br, const std::string&, const ObjectDesc& o) {
    RigidBody b = br.component<RigidBody>();
    if (!o.collider3D || o.collider3D->shape != Collider3D::Shape::Box)
      br.fail("", "a rigid body needs a box collider3D on the same object");
    if (++c.bodies3D > kMaxRigidBodies) br.fail("", "a scene holds at most " + std::to_string(kMaxRigidBodies) + " rigid bodies");
    return b;
  }
};

}  // namespace scene_reader

namespace {

ObjectDesc readObject(const Ctx& c, const json& j, const std::string& ptr, int depth = 0) {
  Reader r = c.reader(j, ptr);
  // Top objects are at depth 0, so 64 levels pass and an object on the 65th fails before its own
  // children are read.
  if (depth >= kMaxDepth) r.fail("", "objects nest deeper than " + std::to_string(kMaxDepth) + " levels");
  r.allow({"name", "tag", "active", "position", "rotation", "scale", "components", "behaviours", "children"});
  ObjectDesc o;
  if (!r.has("name")) r.fail("name", "missing");
  o.name = r.str("name", "");
  o.tag = r.str("tag", o.tag);
  o.active = r.boolean("active", true);
  o.position = r.vec3("position", {}, &kObjectPosition);
  // A single number is a turn about z: 90 gives {0, 0, 90}. Anything else must be a vector.
  if (r.has("rotation") && r.at("rotation").is_number()) o.rotation = {0, 0, r.num("rotation", 0, &kObjectRotation)};
  else o.rotation = r.vec3("rotation", {}, &kObjectRotation);
  o.scale = r.vec3("scale", {1, 1, 1}, &kObjectScale);
  // The object is passed along while it is being filled, which is how a collider's reader can see
  // the sprite beside it.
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

// True for a plain object field and for the component kinds. The lambda uses just the type of the
// pointer it is given, not what it points at.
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
    // data() passes no length on, so the schema's name must be a view of text that ends in a null,
    // as a whole string literal does.
    if (ReferenceKind<C>::type == t) what = ComponentSchema<C>::what.data();
    return what != nullptr;
  });
  return what;
}

// Whether an object carries the component a field of type t refers to (any object does for the rest).
template <class Object>
bool carries(const Object& o, FieldType t) {
  // Stays true when no component kind matches, which is what lets a plain object field accept
  // whatever object it names.
  bool has = true;
  anyReferenceKind([&](auto* kind) {
    using C = std::remove_pointer_t<decltype(kind)>;
    if (ReferenceKind<C>::type != t) return false;
    // A live object is asked through ReferenceKind, a described one by whether its optional
    // component is filled; the same check thus serves before and after the scene exists.
    if constexpr (std::is_same_v<Object, GameObject>) has = ReferenceKind<C>::has(o);
    else has = o.template get<C>().has_value();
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
        // The first object of that name whose own active flag is set is the one checked. If there
        // is none, no error is raised here.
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
  if (d.sound) {
    d.sound->owner = id;
    w.audio.attach(*d.sound);
  }
  if (d.particles) d.particles->owner = id;
}

// Builds the parent before its children and queues behaviours in the same order, so a parent's
// created runs before those of its children. The queue points into the description, which must
// stay unchanged until the load is done.
void create(const SceneTarget& w, const ObjectDesc& o, GameObject parent, std::vector<std::pair<Behaviour*, const BehaviourDesc*>>& made) {
  GameObject obj = w.graph.createObject(o.name, parent);
  ObjectData& d = *w.graph.data(obj.id());
  d.tag = o.tag;
  w.graph.setActive(obj.id(), o.active);
  Transform& t = w.graph.editTransform(obj.id());
  t.position = o.position;
  t.euler = {wrapDegrees(o.rotation.x), wrapDegrees(o.rotation.y), wrapDegrees(o.rotation.z)};
  t.scale = o.scale;
  // Copies the described components into ones the object owns. The description is left as it was
  // and can be instantiated again.
  d.zip(o, [](auto& live, const auto& described) {
    if (described) live = std::make_unique<std::decay_t<decltype(*described)>>(*described);
  });
  attachComponents(w, obj.id());
  // Queued, not played, and queued once even if the sound, the emitter and the animator all ask
  // for it.
  if ((d.sound && d.sound->playOnLoad) || (d.particles && d.particles->playOnLoad) || (d.animator && d.animator->playOnLoad))
    w.playOnLoad.push_back(obj.id());
  for (auto& b : o.behaviours) made.push_back({&w.behaviours.attach(obj, b.type->create()), &b});
  for (auto& c : o.children) create(w, c, obj, made);
}


SceneDesc readScene(const std::string& file, const std::string& text, const Registry& registry, const std::string& root) {
  json j;
  try {
    j = json::parse(text);
  } catch (const json::exception& e) {  // syntax errors, and numbers too large for a double
    throw SceneError(file, "", std::string("not valid JSON: ") + e.what());
  }
  // Made anew for this text, so the scene's limits count from zero and take in this file alone.
  Ctx c{file, registry, root};
  Reader r = c.reader(j, "");
  r.allow({"objects", "camera"});
  SceneDesc desc;
  desc.file = file;
  if (!r.has("objects") || !r.at("objects").is_array()) r.fail("objects", "expected an array of objects");
  for (size_t i = 0; i < r.at("objects").size(); ++i)
    desc.objects.push_back(readObject(c, r.at("objects")[i], "/objects/" + std::to_string(i)));
  // Has to follow the loop, as a field may name an object that is read after it.
  checkComponentFields(desc);
  // Without a camera in the file, the description's default camera stands.
  if (r.has("camera")) {
    desc.camera = c.reader(r.at("camera"), "/camera").component<CameraDesc>();
  }
  return desc;
}

}  // namespace

// The reader throws at the first problem; the error stops here, as a value.
Result<SceneDesc> parseScene(const std::string& file, const std::string& text, const Registry& registry,
                             const std::string& root) {
  // Catches SceneError alone, which is why readScene turns the JSON parser's own exceptions into
  // one. Others, such as running out of memory, pass through.
  try {
    return readScene(file, text, registry, root);
  } catch (const SceneError& e) {
    return Result<SceneDesc>::failed(e.what());
  }
}

// Works on the description, before there is a live object, and gathers the problems instead of
// stopping at the first. An empty list means that each button's handler is known to some behaviour
// on its target.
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
    // A button without a target sends to itself, as Presses::tapButton does.
    const ObjectDesc* target = o;
    if (!o->button->target.empty()) {
      target = nullptr;
      // Where several objects share the name, the first in file order is judged, a parent coming
      // before its children.
      for (const ObjectDesc* t : all)
        if (t->name == o->button->target && !target) target = t;
    }
    if (!target) {
      problems.push_back(desc.file + ": button \"" + o->name + "\" targets no object \"" + o->button->target + "\"");
      continue;
    }
    bool handled = false;
    // One behaviour that handles the message is enough.
    for (auto& b : target->behaviours) handled |= b.type->handler(o->button->handler) != nullptr;
    if (!handled)
      problems.push_back(desc.file + ": button \"" + o->name + "\" sends " + o->button->handler + ", which no behaviour of \"" +
                         target->name + "\" handles");
  }
  return problems;
}

// Sets up the camera and adds the scene's objects to the graph. A reference that cannot be met is
// logged and left empty, so one bad name does not stop the rest of the load.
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
        // Emptied so that the behaviour does not get an object lacking the component its field
        // stands for.
        ref = {};
      }
      return ref;
    }
    if (field.type == FieldType::RecordList) {
      // A copy, because the description is const; the names in its entries are replaced by objects
      // one by one. The owner grows a step for errors, so an entry of "steps" in "Crane" is
      // reported as of Crane.steps.
      RecordList out = std::get<RecordList>(value);
      for (auto& rv : out)
        for (auto& [rf, rval] : rv.fields) rval = self(self, *rf, rval, owner + "." + field.name);
      return out;
    }
    return value;
  };
  // Fields are set on all the new behaviours before the first created runs, so created can use
  // another behaviour's fields whatever their order in the file.
  for (auto& [b, bd] : made)
    for (auto& [field, value] : bd->fields) field->set(static_cast<Behaviour*>(b), resolve(resolve, *field, value, bd->type->name));
  for (auto& [behaviour, bd] : made) {
    Behaviour* b = behaviour;
    // An earlier created may have removed a behaviour still waiting in this list; one no longer
    // found under its handle gets no call.
    if (w.behaviours.get(b->handle()) == b) w.behaviours.guarded(bd->type->name + ".created", [b] { b->created(); });
  }
}

}  // namespace eng
