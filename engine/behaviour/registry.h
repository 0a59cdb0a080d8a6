#pragma once
// Behaviour types by name, for scene files and for adding behaviours by name.
#include <map>
#include <string>
#include <string_view>

#include "engine/behaviour/behaviour.h"

namespace eng {

class Registry {
 public:
  template <class T> void add() { add(T::staticType()); }
  void add(const TypeInfo& type) { types_[type.name] = &type; }
  const TypeInfo* find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second;
  }
  const std::map<std::string, const TypeInfo*, std::less<>>& all() const { return types_; }

 private:
  std::map<std::string, const TypeInfo*, std::less<>> types_;
};

}  // namespace eng
