#include "game/screens/IndicatorEffect.h"

#include "engine/tween/tween.h"

using eng::tween::Args;
using eng::tween::Ease;
using eng::tween::LoopType;

void IndicatorEffect::started() { startSequence("toandfro", toandfro()); }

eng::Task IndicatorEffect::toandfro() {
  // A moment's pause, so the position read is the one the scene has settled on.
  co_await eng::seconds(0.1);
  eng::Vec3 p = gameObject().position();
  eng::tween::moveTo(gameObject(),
                     Args().x(p.x + xAxis).y(p.y + yAxis).time(time).ease(Ease::linear).loop(LoopType::pingPong));
}
