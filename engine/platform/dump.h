#pragma once
#include <string>

namespace eng {

class World;

// A JSON snapshot of the running game: time, frame, scene and every object with its state.
std::string dumpWorld(World& world);

}  // namespace eng
