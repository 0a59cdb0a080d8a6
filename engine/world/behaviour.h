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
#include "engine/scene/scene_graph.h"
#include "engine/task/task.h"

namespace eng {

class World;
class Behaviour;
class MainThreadQueue;

struct FieldInfo;
struct RecordValue;
using AssetList = std::vector<std::string>;  // asset paths under assets/ (a list of sound clips)
using RecordList = std::vector<RecordValue>;
using FieldValue = std::variant<float, int, bool, std::string, Vec3, GameObject, AssetList, RecordList>;
std::string_view fieldTypeName(FieldType t);

// One entry of a list of plain records (a struct with its own ENG_RECORD table), as read.
struct RecordValue {
  std::vector<std::pair<const FieldInfo*, FieldValue>> fields;
};

// A field of a behaviour or of a record: `set` and `get` take the behaviour (as Behaviour*) or
// the record itself.
struct FieldInfo {
  std::string name;
  FieldType type;
  std::function<void(void*, const FieldValue&)> set;
  std::function<FieldValue(const void*)> get;
  const std::vector<FieldInfo>* recordFields = nullptr;  // RecordList: the fields of one entry
};

template <class C> constexpr FieldType componentFieldType() { return ReferenceKind<C>::type; }

template <class V> struct IsRecordList : std::false_type {};
template <class R> struct IsRecordList<std::vector<R>> : std::bool_constant<requires { R::recordFields(); }> {};

struct HandlerInfo {
  std::string name;
  bool takesObject = false;
  std::function<void(Behaviour&, GameObject)> call;
};

struct Member {
  std::variant<FieldInfo, HandlerInfo> m;

  // Behaviours are handed over as Behaviour*, records as themselves.
  template <class T> static T& self(void* o) {
    using Base = std::conditional_t<std::is_base_of_v<Behaviour, T>, Behaviour, T>;
    return static_cast<T&>(*static_cast<Base*>(o));
  }
  template <class T> static const T& self(const void* o) {
    using Base = std::conditional_t<std::is_base_of_v<Behaviour, T>, Behaviour, T>;
    return static_cast<const T&>(*static_cast<const Base*>(o));
  }

  template <class T, class C>
  static Member field(const char* name, ComponentRef<C> T::*ptr) {
    return {FieldInfo{name, componentFieldType<C>(),
                      [ptr](void* o, const FieldValue& v) { self<T>(o).*ptr = ComponentRef<C>(std::get<GameObject>(v)); },
                      [ptr](const void* o) { return FieldValue((self<T>(o).*ptr).gameObject()); }, nullptr}};
  }

  template <class T, class V>
  static Member field(const char* name, V T::*ptr) {
    auto self = [](void* o) -> T& { return Member::self<T>(o); };
    auto cself = [](const void* o) -> const T& { return Member::self<T>(o); };
    FieldInfo f{name, FieldType::Float, {}, {}, nullptr};
    if constexpr (IsRecordList<V>::value) {
      using R = typename V::value_type;
      f.type = FieldType::RecordList;
      f.recordFields = &R::recordFields();
      f.set = [ptr, self](void* o, const FieldValue& v) {
        V out;
        for (const RecordValue& rv : std::get<RecordList>(v)) {
          R& r = out.emplace_back();
          for (auto& [fi, val] : rv.fields) fi->set(&r, val);
        }
        self(o).*ptr = std::move(out);
      };
      f.get = [ptr, cself](const void* o) {
        RecordList out;
        for (const R& r : cself(o).*ptr) {
          RecordValue& rv = out.emplace_back();
          for (const FieldInfo& fi : R::recordFields()) rv.fields.emplace_back(&fi, fi.get(&r));
        }
        return FieldValue(std::move(out));
      };
      return {f};
    } else {
      if constexpr (std::is_same_v<V, float>) f.type = FieldType::Float;
      else if constexpr (std::is_same_v<V, int>) f.type = FieldType::Int;
      else if constexpr (std::is_same_v<V, bool>) f.type = FieldType::Bool;
      else if constexpr (std::is_same_v<V, std::string>) f.type = FieldType::String;
      else if constexpr (std::is_same_v<V, Vec3>) f.type = FieldType::Vector3;
      else if constexpr (std::is_same_v<V, AssetList>) f.type = FieldType::AssetList;
      else {
        static_assert(std::is_same_v<V, GameObject>, "unsupported field type");
        f.type = FieldType::Object;
      }
      f.set = [ptr, self](void* o, const FieldValue& v) { self(o).*ptr = std::get<V>(v); };
      f.get = [ptr, cself](const void* o) { return FieldValue(cself(o).*ptr); };
      return {f};
    }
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
    return {HandlerInfo{name, false, [fn](Behaviour&, GameObject) { fn(); }}};
  }
};

inline std::vector<FieldInfo> recordFieldList(std::initializer_list<Member> members) {
  std::vector<FieldInfo> out;
  for (auto& m : members) out.push_back(std::get<FieldInfo>(m.m));
  return out;
}

struct TypeInfo {
  std::string name;
  std::vector<FieldInfo> fields;
  std::vector<HandlerInfo> handlers;
  std::function<std::unique_ptr<Behaviour>()> create;
  // Whether the type (or a base below Behaviour) overrides `frame`: only those are visited each frame.
  bool hasFrame = true;

  template <class T>
  static TypeInfo make(const char* name, std::initializer_list<Member> members) {
    TypeInfo t;
    t.name = name;
    for (auto& m : members) {
      if (auto* f = std::get_if<FieldInfo>(&m.m)) t.fields.push_back(*f);
      else t.handlers.push_back(std::get<HandlerInfo>(m.m));
    }
    t.create = [] { return std::unique_ptr<Behaviour>(new T()); };
    t.hasFrame = !std::is_same_v<decltype(&T::frame), void (Behaviour::*)()>;
    return t;
  }
  const FieldInfo* field(std::string_view n) const;
  const HandlerInfo* handler(std::string_view n) const;
};

#define ENG_REFLECT(Type, ...)                                                          \
 public:                                                                                \
  static const ::eng::TypeInfo& staticType() {                                          \
    using Self [[maybe_unused]] = Type;                                                 \
    static const ::eng::TypeInfo info = ::eng::TypeInfo::make<Type>(#Type, {__VA_ARGS__}); \
    return info;                                                                        \
  }                                                                                     \
  const ::eng::TypeInfo& typeInfo() const override { return staticType(); }

#define ENG_FIELD(f) ::eng::Member::field(#f, &Self::f)

// The field table of a plain record that scenes give as entries of a list field:
//   struct ParticleHelper { float minAlpha = 0; ...; ENG_RECORD(ParticleHelper, ENG_FIELD(minAlpha), ...) };
#define ENG_RECORD(Type, ...)                                                       \
  static const std::vector<::eng::FieldInfo>& recordFields() {                      \
    using Self [[maybe_unused]] = Type;                                             \
    static const std::vector<::eng::FieldInfo> fields = ::eng::recordFieldList({__VA_ARGS__}); \
    return fields;                                                                  \
  }
#define ENG_HANDLER(h) ::eng::Member::handler(#h, &Self::h)

class Behaviour {
 public:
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
  // Scene loads, carried out at the end of the frame: by build index, or by the build list's name
  // for a scene (a side screen) that has none.
  void loadScene(int buildIndex) const;
  void loadScene(std::string_view name) const;
  void destroy(GameObject obj) const;
  void markSurvivor() const;
  float randomValue() const;
  double time() const;
  float deltaTime() const;

 private:
  friend class Behaviours;
  SlotId owner_;
  SlotId self_;  // names the world too: the one that owns the behaviour
  bool started_ = false;
  bool removed_ = false;
};

// The live behaviour behind a handle, or null.
Behaviour* resolveBehaviour(SlotId id);
// The behaviour's world's queue for work from other threads, which outlives the world
// (World::mainThreadQueue).
std::shared_ptr<MainThreadQueue> mainThreadQueueOf(const Behaviour& b);

// ---------------------------------------------------------------------------------------------

template <class T>
T* GameObject::behaviour() const {
  SceneGraph* g = SceneGraph::withSerial(id_.world);
  ObjectData* d = g ? g->data(id_) : nullptr;
  if (!d) return nullptr;
  for (auto& b : d->behaviours)
    if (!b->removed())
      if (auto* t = dynamic_cast<T*>(b.get())) return t;
  return nullptr;
}

// A reference to a behaviour that goes to none when the behaviour or its object is destroyed.
template <class T>
class BehaviourRef {
 public:
  BehaviourRef() = default;
  BehaviourRef(const T* b) : id_(b ? b->handle() : SlotId{}) {}
  T* get() const { return static_cast<T*>(resolveBehaviour(id_)); }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  friend bool operator==(const BehaviourRef& a, const BehaviourRef& b) { return a.get() == b.get(); }
  friend bool operator==(const BehaviourRef& a, const T* b) { return a.get() == b; }

 private:
  SlotId id_;
};

}  // namespace eng
