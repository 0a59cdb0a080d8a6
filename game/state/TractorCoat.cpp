/*
 * Picks the tractor's colour from the count of repairs and rewrites the scene's sprite images to
 * match.
 */
#include "game/state/TractorCoat.h"

#include <iterator>

#include "engine/world/preferences.h"
#include "engine/world/world.h"

namespace coat {

namespace {
constexpr const char* kCoats[] = {"red", "blue", "green", "purple"};
constexpr const char* kTractors[] = {"images/tractor_body.svg", "images/tractor_clean.svg", "images/tractor_dusty.svg"};
}  // namespace

const char* name(int repaints) {
  constexpr int n = static_cast<int>(std::size(kCoats));
  // The second remainder keeps negative counts in range: 5 gives index 1, "blue", and -1 gives 3,
  // "purple".
  return kCoats[((repaints % n) + n) % n];
}

std::string picture(const std::string& image, int repaints) {
  std::string coat = name(repaints);
  if (coat == kCoats[0]) return image;
  // Only the plain names match, so a picture already carrying a colour is left as it is.
  for (const char* t : kTractors)
    if (image == t) return image.substr(0, image.size() - 4) + "_" + coat + ".svg";
  return image;
}

void paint(eng::World& world) {
  int repaints = world.preferences().keepsakes().repaints;
  for (eng::GameObject o : world.graph().objectsInOrder())
    if (o.hasSprite()) o.sprite().image = picture(o.sprite().image, repaints);
}

}  // namespace coat
