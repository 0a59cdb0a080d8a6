#pragma once
// Behaviour types by name, for scene files and for adding behaviours by name.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/world/behaviour.h"

namespace eng {

class Registry {
 public:
  template <class T> void add() { add(T::staticType()); }
  void add(const TypeInfo& type) { types_[type.name] = &type; }
  // The type with its behaviours made by `create`, which may hold what the setup hands them.
  void add(const TypeInfo& type, std::function<std::unique_ptr<Behaviour>()> create) {
    auto made = std::make_shared<TypeInfo>(type);
    made->create = std::move(create);
    types_[made->name] = made.get();
    made_.push_back(std::move(made));
  }
  const TypeInfo* find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second;
  }
  const std::map<std::string, const TypeInfo*, std::less<>>& all() const { return types_; }

 private:
  std::map<std::string, const TypeInfo*, std::less<>> types_;
  std::vector<std::shared_ptr<const TypeInfo>> made_;  // shared, so that a copied registry's pointers hold
};

}  // namespace eng
