#pragma once
#include <string>

namespace eng {
class World;
}

// The tractor's coat of paint: each whole repair paints it in the next colour of a small set,
// kept with the stickers, and every screen that shows the tractor wears the same one. The
// pictures are made by tools/make_tractor_coats.py, which keeps the same list.
namespace coat {

// The coat after `repaints` whole repairs: "red" (the drawn art) first, then round again.
const char* name(int repaints);
// A tractor picture in that coat: "images/tractor_clean.svg" -> "images/tractor_clean_blue.svg";
// any other picture as it is.
std::string picture(const std::string& image, int repaints);
// Puts the kept coat on every tractor picture of the scene now loaded.
void paint(eng::World& world);

}  // namespace coat
