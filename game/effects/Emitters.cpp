/*
 * Walks the object tree depth first, where an inactive object cuts off its whole branch.
 */
#include "game/effects/Emitters.h"

namespace effects {

std::vector<eng::GameObject> collectEmitters(eng::GameObject root) {
  std::vector<eng::GameObject> out;
  // A lambda cannot name itself, so it receives itself as `self`.
  auto visit = [&](auto& self, eng::GameObject o) -> void {
    if (!o.activeInHierarchy()) return;
    if (o.hasParticles()) out.push_back(o);
    for (int i = 0; i < o.childCount(); ++i) self(self, o.child(i));
  };
  visit(visit, root);
  return out;
}

}  // namespace effects
