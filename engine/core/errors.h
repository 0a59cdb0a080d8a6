#pragma once
#include <stdexcept>
#include <string>

namespace eng {

// Thrown when game code uses a missing object or asks an object for a component it lacks.
// Caught at the boundary of every hook, handler, message, sequence step and tween completion.
class NullReference : public std::runtime_error {
 public:
  explicit NullReference(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace eng
