#pragma once
// What a scene file may say about each component, one table per component: every field as files
// name it, where the component keeps it, its range, and whether the state dump shows it. The
// scene reader, its range checks and the dump are read off these tables, so a new field is one
// line here (and a new component one table here and its line in ENG_COMPONENTS, components.h).
#include <string_view>
#include <variant>

#include "engine/scene/components.h"

namespace eng {

// The numbers a field accepts: one outside is an error at load, like a wrong type. A number the
// engine cannot live with (a negative frame rate, a million particles) never reaches it.
struct Range {
  double min = 0, max = 0;
  std::string_view what = "a number";  // as the error names it: "seconds", "a number"
  bool aboveMin = false;               // min itself is outside
  constexpr bool given() const { return min < max; }
};
inline constexpr Range kSortingRange{-32768, 32767};
inline constexpr Range kColorRange{-1e3, 1e3};  // stored as set, clamped when drawn

enum FieldFlag : unsigned {
  kRequired = 1,     // the file must give it
  kAsset = 2,        // a path under assets/ that must be a file there
  kNoneOrAsset = 4,  // "" for none, otherwise an asset
  kDumped = 8,       // the state dump shows it
};

// Where a field is kept; none when the component's own reader takes it (a choice of words, a
// field kept outside the component, one that depends on another).
template <class C>
using FieldMember = std::variant<std::monostate, float C::*, int C::*, bool C::*, std::string C::*, Vec2 C::*, Vec3 C::*, Color C::*>;

template <class C>
struct FieldSchema {
  std::string_view key;
  FieldMember<C> member;
  std::string_view about;
  Range range{};  // numbers, and the numbers of arrays
  unsigned flags = 0;
};

// How the state dump shows a component: not at all, as an object of its dumped fields and its
// running state, or as the one dumped field's value.
enum class DumpAs { None, Fields, Value };

template <class C> struct ComponentSchema;

// A component's table: `key` names it in scene files and the dump, `what` in error messages.
#define ENG_COMPONENT_SCHEMA(Type, Key, What, Dump)                             \
  template <> struct ComponentSchema<Type> {                                    \
    static constexpr std::string_view key = Key;                                \
    static constexpr std::string_view what = What;                              \
    static constexpr DumpAs dump = DumpAs::Dump;                                \
    static const FieldSchema<Type> fields[];                                    \
  };

ENG_COMPONENT_SCHEMA(Sprite, "sprite", "sprite", Fields)
inline constexpr FieldSchema<Sprite> ComponentSchema<Sprite>::fields[] = {
    {"image", &Sprite::image, "the picture", {}, kRequired | kAsset | kDumped},
    {"size", &Sprite::size, "world units at scale 1", {0, 1e3}},
    {"pivot", &Sprite::pivot, "the point the object stands on, as fractions of the size", {-10, 10}},
    {"color", &Sprite::color, "multiplies the picture's colours", kColorRange, kDumped},
    {"flipX", &Sprite::flipX, "mirrored left to right", {}, kDumped},
    {"sortingOrder", &Sprite::sortingOrder, "higher draws over lower", kSortingRange, kDumped},
    {"layer", &Sprite::layer, "drawing layer, before the sorting order", kSortingRange},
    {"visible", &Sprite::visible, "drawn at all"},
};

// The animator's clips are a list of records with a table of their own.
ENG_COMPONENT_SCHEMA(AnimationClip, "clip", "animation clip", None)
inline constexpr FieldSchema<AnimationClip> ComponentSchema<AnimationClip>::fields[] = {
    {"name", {}, "how the game asks for the clip; not empty", {}, kRequired},
    {"fps", &AnimationClip::fps, "frames per second", {0.01, 1000}},
    {"loop", &AnimationClip::loop, "starts again after the last frame"},
    {"frames", {}, "image asset paths, at least one", {}, kRequired},
};

ENG_COMPONENT_SCHEMA(SpriteAnimator, "animator", "sprite animator", Fields)
inline constexpr FieldSchema<SpriteAnimator> ComponentSchema<SpriteAnimator>::fields[] = {
    {"clips", {}, "the clips (name, frames, fps, loop)", {}, kRequired},
    {"default", {}, "the clip played when none is asked for; the first when not given"},
    {"playOnLoad", &SpriteAnimator::playOnLoad, "plays the default clip once the scene has loaded"},
};

ENG_COMPONENT_SCHEMA(TapButton, "button", "button", Fields)
inline constexpr FieldSchema<TapButton> ComponentSchema<TapButton>::fields[] = {
    {"enabled", &TapButton::enabled, "answers taps", {}, kDumped},
    {"handler", &TapButton::handler, "the named message a tap sends; not empty", {}, kRequired | kDumped},
    {"target", &TapButton::target, "the object that gets it; the button's own when empty"},
    {"pressedScale", &TapButton::pressedScale, "drawn size while a finger is on it", {0, 2, "a number", true}},
    {"pressedTint", &TapButton::pressedTint, "multiplies its colours meanwhile", kColorRange},
    {"disabledTint", &TapButton::disabledTint, "multiplies its colours while it ignores taps", kColorRange},
    {"click", &TapButton::click, "played on the tap", {}, kNoneOrAsset},
    {"hold", &TapButton::hold, "seconds to hold before the handler is sent (0: a tap)", {0, 10, "seconds"}},
    {"lockedShake", &TapButton::lockedShake, "how far a tap shakes it while it ignores taps", {0, 1, "world units"}},
    {"lockedSound", &TapButton::lockedSound, "played on such a tap", {}, kNoneOrAsset},
    {"holdHint", &TapButton::holdHint, "the words by the ring of a held button"},
    {"grownUps", &TapButton::grownUps, "a way out of the game, behind the grown-ups' gate"},
};

ENG_COMPONENT_SCHEMA(SoundSource, "sound", "sound source", Fields)
inline constexpr FieldSchema<SoundSource> ComponentSchema<SoundSource>::fields[] = {
    {"clip", &SoundSource::clip, "the sound", {}, kRequired | kAsset | kDumped},
    {"loop", &SoundSource::loop, "starts again at its end"},
    {"playOnLoad", &SoundSource::playOnLoad, "plays once the scene has loaded"},
    {"volume", &SoundSource::volume_, "0 silent to 1 full", {0, 1}},
};

ENG_COMPONENT_SCHEMA(ParticleEmitter, "particles", "particle emitter", Fields)
inline constexpr FieldSchema<ParticleEmitter> ComponentSchema<ParticleEmitter>::fields[] = {
    {"duration", &ParticleEmitter::duration, "seconds of emission per cycle", {0.01, 3600}},
    {"emissionRate", &ParticleEmitter::emissionRate, "particles per second", {0, 10000}},
    {"lifetime", &ParticleEmitter::lifetime, "seconds a particle lives", {0.01, 600}},
    {"lifetimeJitter", &ParticleEmitter::lifetimeJitter, "fraction of the lifetime that varies", {0, 1}},
    {"speed", &ParticleEmitter::speed, "world units per second at birth", {-1e3, 1e3}},
    {"speedJitter", &ParticleEmitter::speedJitter, "fraction of the speed that varies", {0, 1}},
    {"direction", &ParticleEmitter::direction, "degrees, 90 is up", {-3600, 3600}},
    {"spread", &ParticleEmitter::spread, "degrees either side of the direction", {0, 360}},
    {"startSize", &ParticleEmitter::startSize, "world units at birth", {0, 100}},
    {"endSize", &ParticleEmitter::endSize, "world units at death", {0, 100}},
    {"spinSpeed", &ParticleEmitter::spinSpeed, "degrees per second, random sign", {-1e4, 1e4}},
    {"bounce", &ParticleEmitter::bounce, "speed kept into a surface struck", {0, 10}},
    {"image", &ParticleEmitter::image, "each particle's picture", {}, kAsset},
    {"looping", &ParticleEmitter::looping, "emits cycle after cycle"},
    {"playOnLoad", &ParticleEmitter::playOnLoad, "emits once the scene has loaded"},
    {"burst", &ParticleEmitter::burst, "particles at the start of each cycle", {0, 5000}},
    {"gravity", &ParticleEmitter::gravity, "world units per second squared", {-1e3, 1e3}},
    {"spawnArea", &ParticleEmitter::spawnArea, "the box round the emitter particles start in", {0, 1e3}},
    {"startColor", &ParticleEmitter::startColor, "colour at birth", kColorRange},
    {"endColor", &ParticleEmitter::endColor, "colour at death", kColorRange},
    {"maxParticles", &ParticleEmitter::maxParticles, "live particles of one emitter", {0, 5000}},
    {"sortingOrder", &ParticleEmitter::sortingOrder, "higher draws over lower", kSortingRange, kDumped},
    {"additive", &ParticleEmitter::additive, "colours add to what is beneath"},
    {"coneAxis", &ParticleEmitter::coneAxis, "the axis of a 3D cone of directions; none when zero", {-1e3, 1e3}},
    {"collides", &ParticleEmitter::collides, "particles strike the 3D colliders"},
    {"dieOnCollision", &ParticleEmitter::dieOnCollision, "a particle that strikes dies, else bounces"},
    {"randomRotation", &ParticleEmitter::randomRotation, "particles start turned at random"},
};

ENG_COMPONENT_SCHEMA(Light, "light", "light", None)
inline constexpr FieldSchema<Light> ComponentSchema<Light>::fields[] = {
    {"color", &Light::color, "the light's colour", kColorRange},
    {"intensity", &Light::intensity, "how strong", {0, 100}},
    {"range", &Light::range, "world units it reaches", {0, 1e4}},
};

ENG_COMPONENT_SCHEMA(UiImage, "uiImage", "image element", None)
inline constexpr FieldSchema<UiImage> ComponentSchema<UiImage>::fields[] = {
    {"texture", &UiImage::texture, "the picture", {}, kRequired | kAsset},
    {"size", &UiImage::size, "world units", {0, 1e3}},
    {"color", &UiImage::color, "multiplies the picture's colours", kColorRange},
    {"sortingOrder", &UiImage::sortingOrder, "higher draws over lower", kSortingRange},
};

ENG_COMPONENT_SCHEMA(UiText, "text", "text element", Value)
inline constexpr FieldSchema<UiText> ComponentSchema<UiText>::fields[] = {
    {"text", &UiText::text, "the words", {}, kDumped},
    {"fontSize", &UiText::fontSize, "world units", {0.01, 100}},
    {"color", &UiText::color, "the letters' colour", kColorRange},
    {"outline", &UiText::outline, "the outline's colour", kColorRange},
    {"sortingOrder", &UiText::sortingOrder, "higher draws over lower", kSortingRange},
};

ENG_COMPONENT_SCHEMA(Collider2D, "collider2D", "2D collider", None)
inline constexpr FieldSchema<Collider2D> ComponentSchema<Collider2D>::fields[] = {
    {"circle", {}, "a circle of this radius; otherwise a box", {0, 1e4}},
    {"box", {}, "the box's width and height; the sprite's size when not given", {0, 1e4}},
    {"offset", &Collider2D::offset, "the shape's centre from the object", {-1e4, 1e4}},
    {"trigger", &Collider2D::trigger, "reports entries instead of colliding"},
    {"press", &Collider2D::press, "a wider box where presses also pick it; none when zero", {0, 1e4}},
    {"body", {}, "\"static\", \"moving\" or \"simulated\""},
};

ENG_COMPONENT_SCHEMA(Collider3D, "collider3D", "3D collider", None)
inline constexpr FieldSchema<Collider3D> ComponentSchema<Collider3D>::fields[] = {
    {"size", &Collider3D::size, "the box's size", {0, 1e4}},
    {"center", &Collider3D::center, "the box's centre from the object", {-1e4, 1e4}},
    {"shape", {}, "\"box\" or \"plane\" (through the object, facing its local up)"},
};

ENG_COMPONENT_SCHEMA(RigidBody, "rigidBody", "rigid body", None)
inline constexpr FieldSchema<RigidBody> ComponentSchema<RigidBody>::fields[] = {
    {"mass", &RigidBody::mass, "kilograms", {0, 1e4, "a number", true}},
    {"friction", &RigidBody::friction, "sliding friction", {0, 100}},
    {"restitution", &RigidBody::restitution, "bounciness", {0, 1}},
    {"linearDamping", &RigidBody::linearDamping, "fraction of speed lost", {0, 1}},
    {"angularDamping", &RigidBody::angularDamping, "fraction of turning lost", {0, 1}},
};

// The range of a field of C, or null when its table gives it none.
template <class C>
constexpr const Range* rangeOf(std::string_view key) {
  for (const auto& f : ComponentSchema<C>::fields)
    if (f.key == key) return f.range.given() ? &f.range : nullptr;
  return nullptr;
}

// Every field kept as numbers has its range: checked when the tables are compiled.
template <class C>
constexpr bool everyNumberHasARange() {
  for (const auto& f : ComponentSchema<C>::fields)
    if (!std::holds_alternative<std::monostate>(f.member) && !std::holds_alternative<bool C::*>(f.member) &&
        !std::holds_alternative<std::string C::*>(f.member) && !f.range.given())
      return false;
  return true;
}

// Whether the table keeps every field itself, so that its component needs no reader of its own.
template <class C>
constexpr bool everyFieldKept() {
  for (const auto& f : ComponentSchema<C>::fields)
    if (std::holds_alternative<std::monostate>(f.member)) return false;
  return true;
}

}  // namespace eng
