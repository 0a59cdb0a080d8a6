#pragma once
// A reference to one component of a scene object, as a scene sets it on a behaviour ("spr":
// "Mud1") or as a message passes it. It holds the object's handle, so it goes unset when the
// object is destroyed; using an unset one throws NullReference like any missing object.
#include <tuple>

#include "engine/scene/game_object.h"

namespace eng {

// The kinds of a behaviour's fields. Object and the component kinds hold a GameObject in a
// FieldValue; the scene gives a name.
enum class FieldType { Float, Int, Bool, String, Vector3, Object, Sprite, Sound, Emitter, AssetList, RecordList };

// The components a field or a message may refer to, one row each: the field type that names it
// and how an object is asked for it. The scene reader and the field types' names are derived
// from these rows (with the component's own table for the words an error uses), so a new kind is
// its FieldType, its row and its place in ReferenceKinds.
template <class C> struct ReferenceKind;
#define ENG_REFERENCE_KIND(C, Type, Has, Get)                 \
  template <> struct ReferenceKind<C> {                       \
    static constexpr FieldType type = FieldType::Type;        \
    static bool has(GameObject o) { return o.Has(); }         \
    static C& get(GameObject o) { return o.Get(); }           \
  };
ENG_REFERENCE_KIND(Sprite, Sprite, hasSprite, sprite)
ENG_REFERENCE_KIND(SoundSource, Sound, hasSound, sound)
ENG_REFERENCE_KIND(ParticleEmitter, Emitter, hasParticles, particles)
#undef ENG_REFERENCE_KIND
using ReferenceKinds = std::tuple<Sprite, SoundSource, ParticleEmitter>;

// Calls f(static_cast<C*>(nullptr)) for each kind C until one returns true; whether one did.
template <class F, class... C>
bool anyKindOf(F& f, std::tuple<C...>*) {
  return (f(static_cast<C*>(nullptr)) || ...);
}
template <class F>
bool anyReferenceKind(F&& f) {
  return anyKindOf(f, static_cast<ReferenceKinds*>(nullptr));
}

template <class C>
class ComponentRef {
 public:
  ComponentRef() = default;
  explicit ComponentRef(GameObject obj) : obj_(obj) {}

  GameObject gameObject() const { return obj_; }
  // Set, alive, and the object still carries the component.
  bool isSet() const { return obj_.alive() && ReferenceKind<C>::has(obj_); }
  explicit operator bool() const { return isSet(); }
  C& get() const { return ReferenceKind<C>::get(obj_); }
  C* operator->() const { return &get(); }
  friend bool operator==(const ComponentRef& a, const ComponentRef& b) { return a.obj_ == b.obj_; }

 private:
  GameObject obj_;
};

using SpriteRef = ComponentRef<Sprite>;
using SoundRef = ComponentRef<SoundSource>;
using EmitterRef = ComponentRef<ParticleEmitter>;

}  // namespace eng
