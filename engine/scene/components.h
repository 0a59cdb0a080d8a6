#pragma once
// Component state. Drawing, mixing and particle simulation read it; game code changes it.
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/particle_emitter.h"
#include "engine/scene/sound_source.h"

namespace eng {

struct Sprite {
  std::string image;  // asset path under assets/
  Vec2 size{1, 1};    // world units at scale 1
  Vec2 pivot{0.5f, 0.5f};
  Color color;        // stored as set; clamped to 0..1 only when drawn
  bool flipX = false;
  int sortingOrder = 0;
  int layer = 0;
  bool visible = true;

  Vec2 boundsMin() const { return {-pivot.x * size.x, -pivot.y * size.y}; }
  Vec2 boundsMax() const { return {(1 - pivot.x) * size.x, (1 - pivot.y) * size.y}; }
};

struct AnimationClip {
  std::string name;
  std::vector<std::string> frames;  // image asset paths
  float fps = 8;
  bool loop = true;
};

struct SpriteAnimator {
  std::vector<AnimationClip> clips;
  std::string defaultClip;
  std::string current;
  bool playOnLoad = false;

  // Plays the current clip, or the default one when none is current.
  void play() {
    if (current.empty()) current = defaultClip;
    playing_ = findClip(current) != nullptr;
  }
  void play(const std::string& clip) {
    current = clip;
    time_ = 0;
    playing_ = findClip(current) != nullptr;
  }
  // Halts on the frame it is showing.
  void stop() { playing_ = false; }
  bool isPlaying() const { return playing_; }
  int frameIndex() const { return frame_; }
  const AnimationClip* findClip(const std::string& name) const {
    for (auto& c : clips)
      if (c.name == name) return &c;
    return nullptr;
  }
  // Advances time; writes the frame to show into the sprite.
  void advance(float dt, Sprite* sprite);

 private:
  bool playing_ = false;
  float time_ = 0;
  int frame_ = 0;
};

struct TapButton {
  bool enabled = true;
  std::string handler;  // named message a tap sends
  std::string target;   // object that receives it; the button's own object when empty
  // What every tap answers with, drawn and played by the engine (never written to the transform).
  float pressedScale = 0.9f;                  // drawn size while a finger is on it
  Color pressedTint{0.8f, 0.8f, 0.8f, 1};     // multiplies its colours meanwhile
  Color disabledTint{0.6f, 0.6f, 0.6f, 1};    // multiplies its own colours while it ignores taps
  std::string click = "sounds/click.wav";     // played on the tap; empty for none
  // A tap while it ignores taps answers "not yet": the drawn button shakes side to side this far
  // (world units; 0 for no shake) and a soft sound plays (empty for none). No handler is sent.
  float lockedShake = 0.08f;
  std::string lockedSound = "sounds/not_yet.wav";
  // A gate for grown-ups: seconds to hold, while a ring fills, before the handler is sent (0: a tap).
  float hold = 0;
  std::string holdHint = "Grown-ups: hold";
  // A way out of the game: the tap opens the grown-ups' gate, and the handler is sent only once
  // the gate's question has been answered (engine/overlay/parental_gate.h).
  bool grownUps = false;
};

struct Light {
  Color color{1, 0.9f, 0.6f, 1};
  float intensity = 1;
  float range = 1;
};

struct UiImage {
  std::string texture;
  Vec2 size{1, 1};
  Color color;
  int sortingOrder = 100;
};

struct UiText {
  std::string text;
  float fontSize = 0.4f;  // world units
  Color color;
  Color outline{0.17f, 0.13f, 0.09f, 1};
  int sortingOrder = 100;
};

struct Collider2D {
  enum class Shape { Box, Circle };
  // static: follows its object and meets only moving or simulated bodies (two static colliders
  // never report each other); moving: follows its object, never sleeps, meets every collider;
  // simulated: Box2D moves the object (gravity, collisions).
  enum class Body { Static, Moving, Simulated };
  Shape shape = Shape::Box;
  Vec2 size{1, 1};
  float radius = 0.5f;
  Vec2 offset{};
  bool trigger = false;
  Body body = Body::Static;
  // A box round the offset where presses also count, for a thin tool that a finger must still
  // catch; physics never sees it, so what the collider meets stays the same. Zero: none.
  Vec2 press{};
};

// A static 3D collider: a box, or a plane through the object facing its local up (ground).
struct Collider3D {
  enum class Shape { Box, Plane };
  Vec3 size{1, 1, 1};
  Vec3 center{};
  Shape shape = Shape::Box;
};

// Makes the object's box collider a body the 3D world moves: gravity, contacts and forces act on
// it and its transform follows the body after each step.
struct RigidBody {
  float mass = 1;
  float friction = 0.5f;
  float restitution = 0.1f;
  float linearDamping = 0.05f;
  float angularDamping = 0.3f;
};

// The components an object can carry, in the order scene files are read and dumped: a component
// is its struct, its table (engine/scene/component_schema.h) and its line here. Adding the line
// without the table does not compile.
#define ENG_COMPONENTS(X)         \
  X(Sprite, sprite)               \
  X(SpriteAnimator, animator)     \
  X(TapButton, button)            \
  X(SoundSource, sound)           \
  X(ParticleEmitter, particles)   \
  X(Light, light)                 \
  X(UiImage, uiImage)             \
  X(UiText, uiText)               \
  X(Collider2D, collider2D)       \
  X(Collider3D, collider3D)       \
  X(RigidBody, rigidBody)

// The body of a set of components made from such a list, each in a `Holder` (the enclosing
// template's parameter): a member per component, each() and zip() in the list's order, and
// get<C>() for the holder of C.
#define ENG_COMPONENT_MEMBER_(Type, member) Holder<Type> member;
#define ENG_COMPONENT_EACH_(Type, member) f(member);
#define ENG_COMPONENT_ZIP_(Type, member) f(member, o.member);
#define ENG_COMPONENT_GET_(Type, member) if constexpr (std::is_same_v<C, Type>) return (member); else
#define ENG_COMPONENT_SET_BODY(LIST)                                                   \
  LIST(ENG_COMPONENT_MEMBER_)                                                          \
  /* Calls f(holder) for each component, in the list's order. */                       \
  template <class F>                                                                   \
  void each(F&& f) {                                                                   \
    LIST(ENG_COMPONENT_EACH_)                                                          \
  }                                                                                    \
  template <class F>                                                                   \
  void each(F&& f) const {                                                             \
    LIST(ENG_COMPONENT_EACH_)                                                          \
  }                                                                                    \
  /* Calls f(mine, theirs) for each component, in the same order on both sets. */      \
  template <class Other, class F>                                                      \
  void zip(const Other& o, F&& f) {                                                    \
    LIST(ENG_COMPONENT_ZIP_)                                                           \
  }                                                                                    \
  template <class C>                                                                   \
  auto& get() {                                                                        \
    LIST(ENG_COMPONENT_GET_) { static_assert(sizeof(C) == 0, "not a component of this set"); } \
  }                                                                                    \
  template <class C>                                                                   \
  const auto& get() const {                                                            \
    LIST(ENG_COMPONENT_GET_) { static_assert(sizeof(C) == 0, "not a component of this set"); } \
  }

// The shipped components, each in a holder: owned pointers on a live object, optionals in a
// scene file's description.
template <template <class...> class Holder>
struct ComponentSet {
  ENG_COMPONENT_SET_BODY(ENG_COMPONENTS)
};

}  // namespace eng
