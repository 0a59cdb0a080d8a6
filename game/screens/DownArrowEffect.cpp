#include "game/screens/DownArrowEffect.h"

#include "engine/tween/tween.h"

using eng::tween::Args;
using eng::tween::Ease;
using eng::tween::LoopType;

void DownArrowEffect::started() {
  eng::Vec3 p = gameObject().position();
  // z goes to 0 on purpose: the arrows sit on the sprite plane.
  eng::tween::moveTo(gameObject(),
                     Args().position({p.x, p.y - 0.2f, 0}).time(0.5f).ease(Ease::easeOutSine).loop(LoopType::pingPong));
}
