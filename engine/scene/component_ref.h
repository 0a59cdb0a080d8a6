#pragma once
// A reference to one component of a scene object, as a scene sets it on a behaviour ("spr":
// "Mud1") or as a message passes it. It holds the object's handle, so it goes unset when the
// object is destroyed; using an unset one throws NullReference like any missing object.
#include "engine/scene/game_object.h"

namespace eng {

template <class C> struct ComponentAccess;
template <> struct ComponentAccess<Sprite> {
  static constexpr const char* kWhat = "sprite";
  static bool has(GameObject o) { return o.hasSprite(); }
  static Sprite& get(GameObject o) { return o.sprite(); }
};
template <> struct ComponentAccess<SoundSource> {
  static constexpr const char* kWhat = "sound source";
  static bool has(GameObject o) { return o.hasSound(); }
  static SoundSource& get(GameObject o) { return o.sound(); }
};
template <> struct ComponentAccess<ParticleEmitter> {
  static constexpr const char* kWhat = "particle emitter";
  static bool has(GameObject o) { return o.hasParticles(); }
  static ParticleEmitter& get(GameObject o) { return o.particles(); }
};

template <class C>
class ComponentRef {
 public:
  ComponentRef() = default;
  explicit ComponentRef(GameObject obj) : obj_(obj) {}

  GameObject gameObject() const { return obj_; }
  // Set, alive, and the object still carries the component.
  bool isSet() const { return obj_.alive() && ComponentAccess<C>::has(obj_); }
  explicit operator bool() const { return isSet(); }
  C& get() const { return ComponentAccess<C>::get(obj_); }
  C* operator->() const { return &get(); }
  friend bool operator==(const ComponentRef& a, const ComponentRef& b) { return a.obj_ == b.obj_; }

 private:
  GameObject obj_;
};

using SpriteRef = ComponentRef<Sprite>;
using SoundRef = ComponentRef<SoundSource>;
using EmitterRef = ComponentRef<ParticleEmitter>;

}  // namespace eng
