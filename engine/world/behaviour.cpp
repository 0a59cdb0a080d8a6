#include "engine/world/behaviour.h"

#include "engine/scene/component_schema.h"
#include "engine/world/world.h"

namespace eng {

namespace {

// "the name of an object with a sprite", from the kind's row and its component's table.
template <class C>
const std::string& referenceName() {
  static const std::string name = "the name of an object with a " + std::string(ComponentSchema<C>::what);
  return name;
}

}  // namespace

std::string_view fieldTypeName(FieldType t) {
  std::string_view reference;
  if (anyReferenceKind([&](auto* kind) {
        using C = std::remove_pointer_t<decltype(kind)>;
        if (ReferenceKind<C>::type != t) return false;
        reference = referenceName<C>();
        return true;
      }))
    return reference;
  switch (t) {
    case FieldType::Float: return "a number";
    case FieldType::Int: return "a whole number";
    case FieldType::Bool: return "true or false";
    case FieldType::String: return "a string";
    case FieldType::Vector3: return "an array of 3 numbers";
    case FieldType::Object: return "an object name";
    case FieldType::AssetList: return "an array of asset paths";
    case FieldType::RecordList: return "an array of records";
    default: break;  // the component kinds, above
  }
  return "?";
}

const FieldInfo* TypeInfo::field(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const HandlerInfo* TypeInfo::handler(std::string_view n) const {
  for (auto& h : handlers)
    if (h.name.size() == n.size() && h.name == n) return &h;
  return nullptr;
}

Behaviour* resolveBehaviour(SlotId id) {
  World* w = World::withSerial(id.world);
  return w ? w->behaviours().get(id) : nullptr;
}

World& Behaviour::world() const {
  if (!world_) throw NullReference(typeInfo().name + " is not on a scene object yet");
  return *world_;
}
GameObject Behaviour::find(std::string_view name) const { return world().graph().find(name); }
void Behaviour::log(std::string_view text) const { world().log().info(text); }
void Behaviour::logWarning(std::string_view text) const { world().log().warning(text); }
void Behaviour::startSequence(std::string_view name, Task task) { world().behaviours().startSequence(*this, name, std::move(task)); }
void Behaviour::stopSequence(std::string_view name) { world().behaviours().stopSequence(*this, name); }
void Behaviour::loadScene(int buildIndex) const { world().scenes().loadScene(buildIndex); }
void Behaviour::loadScene(std::string_view name) const { world().scenes().loadScene(name); }
void Behaviour::destroy(GameObject obj) const { world().graph().destroy(obj); }
void Behaviour::markSurvivor() const { world().graph().markSurvivor(gameObject()); }
float Behaviour::randomValue() const { return world().random().value(); }
double Behaviour::time() const { return world().time(); }
float Behaviour::deltaTime() const { return world().deltaTime(); }

void Behaviour::invokeRepeating(std::string_view name, double delay, double period, std::function<void()> call) {
  // A failing call is reported and the next one still comes: the calls last the behaviour's life.
  auto loop = [](World& w, std::function<void()> fn, std::string where, double d, double p) -> Task {
    co_await seconds(d);
    for (;;) {
      w.behaviours().guarded(where, fn);
      co_await seconds(p);
    }
  };
  startSequence(name, loop(world(), std::move(call), typeInfo().name + "." + std::string(name), delay, period));
}

}  // namespace eng
