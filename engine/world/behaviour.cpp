/*
 * Puts a field type into words and finds a type's reflected fields and handlers by exact,
 * case-sensitive name, giving null when none matches.
 */
#include "engine/world/behaviour.h"

#include "engine/scene/component_schema.h"

namespace eng {

namespace {

// "the name of an object with a sprite", from the kind's row and its component's table.
template <class C>
const std::string& referenceName() {
  // Built once per component type and kept until the program exits, so fieldTypeName can return a
  // view of it.
  static const std::string name = "the name of an object with a " + std::string(ComponentSchema<C>::what);
  return name;
}

}  // namespace

std::string_view fieldTypeName(FieldType t) {
  std::string_view reference;
  if (anyReferenceKind([&](auto* kind) {
        using C = std::remove_pointer_t<decltype(kind)>;
        // The pointer argument only carries the type C and is never read.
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
  // With duplicate names the first declared wins; the result points into the vector, so changing
  // fields can invalidate it.
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const HandlerInfo* TypeInfo::handler(std::string_view n) const {
  for (auto& h : handlers)
    if (h.name.size() == n.size() && h.name == n) return &h;
  return nullptr;
}

}  // namespace eng
