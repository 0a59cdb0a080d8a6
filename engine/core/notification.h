#pragma once
// A notification without arguments: listeners run in the order they were added. One that is
// added or removed while the notification is being raised takes part from the next raise.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace eng {

class Notification {
 public:
  using Id = uint32_t;

  Id add(std::function<void()> listener) {
    listeners_.emplace_back(++lastId_, std::move(listener));
    return lastId_;
  }
  void remove(Id id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
  }
  void raise() const {
    if (listeners_.empty()) return;
    auto snapshot = listeners_;
    for (auto& l : snapshot) l.second();
  }
  size_t size() const { return listeners_.size(); }

 private:
  std::vector<std::pair<Id, std::function<void()>>> listeners_;
  Id lastId_ = 0;
};

}  // namespace eng
