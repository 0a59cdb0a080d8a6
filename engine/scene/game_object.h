#pragma once
// The handle by which game code reaches a scene object. Using a handle whose object is missing
// or destroyed throws NullReference, which the engine reports at the hook boundary.
#include <string>
#include <string_view>

#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace eng {

class Behaviour;
struct ObjectData;
struct Sprite;
struct SpriteAnimator;
struct TapButton;
struct SoundSource;
struct ParticleEmitter;
struct Light;
struct UiImage;
struct UiText;
struct Collider2D;
struct Collider3D;
struct RigidBody;

enum class Space { World, Self };

struct Bounds {
  Vec3 min, max;
};

class GameObject {
 public:
  GameObject() = default;
  explicit GameObject(SlotId id) : id_(id) {}

  SlotId id() const { return id_; }
  bool alive() const;
  explicit operator bool() const { return alive(); }
  // Destroyed or never found compares equal to none (a default handle).
  friend bool operator==(const GameObject& a, const GameObject& b) {
    bool la = a.alive(), lb = b.alive();
    return la == lb && (!la || a.id_ == b.id_);
  }

  const std::string& name() const;
  const std::string& tag() const;
  bool activeSelf() const;
  bool activeInHierarchy() const;
  void setActive(bool active) const;
  bool survivesLoads() const;

  Vec3 position() const;
  void setPosition(Vec3 p) const;
  Vec3 localPosition() const;
  void setLocalPosition(Vec3 p) const;
  Vec3 localScale() const;
  void setLocalScale(Vec3 s) const;
  Vec3 lossyScale() const;
  Vec3 eulerAngles() const;  // world, each in [0, 360)
  void setEulerAngles(Vec3 deg) const;
  Vec3 localEulerAngles() const;
  void setLocalEulerAngles(Vec3 deg) const;
  void rotate(Vec3 deg, Space space = Space::Self) const;
  void lookAt(Vec3 target, Vec3 worldUp = {0, 1, 0}) const;
  Vec3 right() const;
  Vec3 up() const;
  Vec3 forward() const;
  Vec3 transformDirection(Vec3 local) const;

  GameObject parent() const;
  int childCount() const;
  GameObject child(int index) const;
  // "a/b/c": names from the root.
  std::string path() const;

  Sprite& sprite() const;
  SpriteAnimator& animator() const;
  TapButton& button() const;
  SoundSource& sound() const;
  ParticleEmitter& particles() const;
  Light& light() const;
  UiImage& uiImage() const;
  UiText& uiText() const;
  Collider3D& collider3D() const;
  RigidBody& rigidBody() const;
  // The sprite's corners through the world transform, as an axis-aligned box.
  Bounds spriteWorldBounds() const;
  bool hasSprite() const;
  bool hasSound() const;
  bool hasParticles() const;
  bool hasButton() const;

  // Behaviours are made and ended above the scene: these are defined with them
  // (engine/world/behaviour.h, engine/world/behaviours.h).
  template <class T> T* behaviour() const;
  template <class T> T& addBehaviour() const;

  ObjectData& data() const;  // throws NullReference

 private:
  SlotId id_;
};

}  // namespace eng
