#include "game/screens/Rotation.h"

#include "engine/tween/tween.h"

using eng::tween::Args;
using eng::tween::Ease;

void Rotation::started() {
  gameObject().rotate({0, 0, 2});
  // The shortest-turn rule brings -15000 to -14640: a long clockwise spin that ends by itself.
  eng::tween::rotateTo(gameObject(), Args().z(-15000).speed(100).ease(Ease::linear));
}
