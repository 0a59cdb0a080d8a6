/*
 * Turns members of a C++ class into named entries that code holding only a Behaviour& can set,
 * read or call. ENG_FIELD and ENG_HANDLER wrap each member in closures, and TypeInfo::make sorts
 * these into one table per class, which staticType() and typeInfo() both return. A value travels
 * as a FieldValue into a closure that casts the Behaviour back to the declaring class, so an entry
 * may only be used on a behaviour of that class. BehaviourRef keeps a slot id instead of a pointer
 * and looks the behaviour up at each use.
 */
#pragma once
// Behaviours: the game's code attached to scene objects. Each declares one reflection table,
//   ENG_REFLECT(IndicatorEffect, ENG_FIELD(xAxis), ENG_FIELD(time), ENG_HANDLER(toandfro))
// which the scene loader, named messages, button taps, tween completions and the state dump share.
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component_ref.h"
#include "engine/scene/game_object.h"
#include "engine/task/task.h"

namespace eng {

class World;
class Behaviour;

// Object and the component kinds hold a GameObject in a FieldValue; the scene gives a name.
enum class FieldType { Float, Int, Bool, String, Vector3, Object, Sprite, Sound, Emitter };
using FieldValue = std::variant<float, int, bool, std::string, Vec3, GameObject>;
std::string_view fieldTypeName(FieldType t);

// The closures hold the member pointer, so callers need neither the class nor the member's C++
// type. `set` expects the alternative that matches `type`; std::get throws std::bad_variant_access
// on another, such as an int given to a Float field.
struct FieldInfo {
  std::string name;
  FieldType type;
  std::function<void(Behaviour&, const FieldValue&)> set;
  std::function<FieldValue(const Behaviour&)> get;
};

struct HandlerInfo {
  std::string name;
  // False means `call` ignores its object argument, so a caller may pass an empty one.
  bool takesObject = false;
  std::function<void(Behaviour&, GameObject)> call;
};

template <class C> constexpr FieldType componentFieldType() {
  if constexpr (std::is_same_v<C, Sprite>) return FieldType::Sprite;
  else if constexpr (std::is_same_v<C, SoundSource>) return FieldType::Sound;
  else {
    // The condition depends on C, so it stops the build only when this is instantiated for a
    // component with no field type.
    static_assert(std::is_same_v<C, ParticleEmitter>, "no field type for this component");
    return FieldType::Emitter;
  }
}

struct Member {
  // One variant for both kinds lets a single ENG_REFLECT list mix fields and handlers in any
  // order.
  std::variant<FieldInfo, HandlerInfo> m;

  // Chosen over the plain field template for ComponentRef members because it is the more
  // specialised match. The value crosses as the GameObject: setting builds a new ComponentRef from
  // it, and reading gives the reference's object back.
  template <class T, class C>
  static Member field(const char* name, ComponentRef<C> T::*ptr) {
    return {FieldInfo{name, componentFieldType<C>(),
                      [ptr](Behaviour& b, const FieldValue& v) {
                        static_cast<T&>(b).*ptr = ComponentRef<C>(std::get<GameObject>(v));
                      },
                      [ptr](const Behaviour& b) { return FieldValue((static_cast<const T&>(b).*ptr).gameObject()); }}};
  }

  template <class T, class V>
  static Member field(const char* name, V T::*ptr) {
    // The member's C++ type picks the tag at compile time, which keeps `type` in step with the
    // alternative that std::get<V> asks for below.
    FieldType type;
    if constexpr (std::is_same_v<V, float>) type = FieldType::Float;
    else if constexpr (std::is_same_v<V, int>) type = FieldType::Int;
    else if constexpr (std::is_same_v<V, bool>) type = FieldType::Bool;
    else if constexpr (std::is_same_v<V, std::string>) type = FieldType::String;
    else if constexpr (std::is_same_v<V, Vec3>) type = FieldType::Vector3;
    else {
      static_assert(std::is_same_v<V, GameObject>, "unsupported field type");
      type = FieldType::Object;
    }
    return {FieldInfo{name, type,
                      [ptr](Behaviour& b, const FieldValue& v) { static_cast<T&>(b).*ptr = std::get<V>(v); },
                      [ptr](const Behaviour& b) { return FieldValue(static_cast<const T&>(b).*ptr); }}};
  }
  template <class T>
  static Member handler(const char* name, void (T::*fn)()) {
    return {HandlerInfo{name, false, [fn](Behaviour& b, GameObject) { (static_cast<T&>(b).*fn)(); }}};
  }
  template <class T>
  static Member handler(const char* name, void (T::*fn)(GameObject)) {
    return {HandlerInfo{name, true, [fn](Behaviour& b, GameObject o) { (static_cast<T&>(b).*fn)(o); }}};
  }
  // The argument arrives as an object; a handler may take it as a reference to its sprite and so on.
  template <class T, class C>
  static Member handler(const char* name, void (T::*fn)(ComponentRef<C>)) {
    return {HandlerInfo{name, true, [fn](Behaviour& b, GameObject o) { (static_cast<T&>(b).*fn)(ComponentRef<C>(o)); }}};
  }
  // Static handlers (a completion method that only flips a flag).
  static Member handler(const char* name, void (*fn)()) {
    // `&Self::h` on a static method is an ordinary function pointer, so it lands here, and the
    // behaviour is not used.
    return {HandlerInfo{name, false, [fn](Behaviour&, GameObject) { fn(); }}};
  }
};

struct TypeInfo {
  std::string name;
  std::vector<FieldInfo> fields;
  std::vector<HandlerInfo> handlers;
  std::function<std::unique_ptr<Behaviour>()> create;

  template <class T>
  static TypeInfo make(const char* name, std::initializer_list<Member> members) {
    TypeInfo t;
    t.name = name;
    for (auto& m : members) {
      // Members are copied, since an initializer_list gives const access only. Fields and handlers
      // each keep their order from the list.
      if (auto* f = std::get_if<FieldInfo>(&m.m)) t.fields.push_back(*f);
      else t.handlers.push_back(std::get<HandlerInfo>(m.m));
    }
    // Needs T to have a default constructor; field values are set afterwards through the table.
    t.create = [] { return std::unique_ptr<Behaviour>(new T()); };
    return t;
  }
  const FieldInfo* field(std::string_view n) const;
  const HandlerInfo* handler(std::string_view n) const;
};

// The table is built on the first call and lives until the program ends, so its address can be
// kept, as Registry does. Being expanded inside the class, it can name private members. It leaves
// the access at public for whatever follows it.
#define ENG_REFLECT(Type, ...)                                                          \
 public:                                                                                \
  static const ::eng::TypeInfo& staticType() {                                          \
    using Self [[maybe_unused]] = Type;                                                 \
    static const ::eng::TypeInfo info = ::eng::TypeInfo::make<Type>(#Type, {__VA_ARGS__}); \
    return info;                                                                        \
  }                                                                                     \
  const ::eng::TypeInfo& typeInfo() const override { return staticType(); }

// Relies on the Self alias that ENG_REFLECT declares, and the text of the argument becomes the
// lookup name, so renaming a member changes the name that scene files must use.
#define ENG_FIELD(f) ::eng::Member::field(#f, &Self::f)
#define ENG_HANDLER(h) ::eng::Member::handler(#h, &Self::h)

class Behaviour {
 public:
  // Virtual because TypeInfo::create hands behaviours out as unique_ptr<Behaviour>, which deletes
  // them through the base.
  virtual ~Behaviour() = default;
  virtual const TypeInfo& typeInfo() const = 0;

  // Hooks, in the order and at the moments the frame gives (engine/platform/frame.h).
  virtual void created() {}
  virtual void started() {}
  virtual void frame() {}
  virtual void pressBegan() {}
  virtual void pressDragged() {}
  virtual void pressEnded() {}
  virtual void particleHit(GameObject /*other*/) {}
  virtual void triggerEntered(GameObject /*other*/) {}
  virtual void destroyed() {}

  GameObject gameObject() const { return GameObject(owner_); }
  SlotId handle() const { return self_; }
  World& world() const;
  bool hasStarted() const { return started_; }
  bool removed() const { return removed_; }

 protected:
  GameObject find(std::string_view name) const;
  void log(std::string_view text) const;
  void logWarning(std::string_view text) const;
  void startSequence(std::string_view name, Task task);
  void stopSequence(std::string_view name);
  // First call after delay seconds, then every period, for the behaviour's life.
  void invokeRepeating(std::string_view name, double delay, double period, std::function<void()> call);
  void loadScene(int buildIndex) const;
  void destroy(GameObject obj) const;
  void markSurvivor() const;
  float randomValue() const;
  double time() const;
  float deltaTime() const;

 private:
  friend class World;
  // Private, with World as the one friend: subclasses read this state through the accessors above
  // and cannot set it.
  SlotId owner_;
  SlotId self_;
  bool started_ = false;
  bool removed_ = false;
};

// The live behaviour behind a handle, or null.
Behaviour* resolveBehaviour(SlotId id);

// A reference to a behaviour that goes to none when the behaviour or its object is destroyed.
template <class T>
class BehaviourRef {
 public:
  BehaviourRef() = default;
  // Takes the id b has at this moment; a null b gives an empty reference.
  BehaviourRef(const T* b) : id_(b ? b->handle() : SlotId{}) {}
  // The cast is unchecked and rests on id_ having come from a T. The result may be null once the
  // behaviour is gone, so test the reference before using `->`.
  T* get() const { return static_cast<T*>(resolveBehaviour(id_)); }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  // Compares what the ids resolve to, so two references whose behaviours are both gone are equal,
  // even if they once named different ones.
  friend bool operator==(const BehaviourRef& a, const BehaviourRef& b) { return a.get() == b.get(); }
  friend bool operator==(const BehaviourRef& a, const T* b) { return a.get() == b; }

 private:
  SlotId id_;
};

}  // namespace eng
