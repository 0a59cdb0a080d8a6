#include "game/screens/TweenEffects.h"

#include <stdexcept>
#include <string_view>

#include "engine/tween/tween.h"
#include "engine/world/tweens.h"

using eng::Vec3;
using eng::tween::Args;
using eng::tween::Ease;
using eng::tween::LoopType;

namespace {

enum class Tween { moveTo, moveBy, rotateTo, scaleTo, punchScale };

struct Row {
  std::string_view behaviour;
  Tween tween;
  const char* axes = "";  // those of `to` the tween is given, of "xyz"
  Vec3 to{};
  bool fromHere = false;    // x and y are added to where the object stands when it starts
  bool fromFields = false;  // x, y and time are the behaviour's fields
  float turnFirst = 0;      // degrees about z turned first, so a swing is lopsided
  float time = 1, speed = 0, delay = 0;  // a speed, when given, decides the duration
  Ease ease = Ease::easeOutExpo;
  LoopType loop = LoopType::none;
  double settle = 0;  // seconds to wait first, so the position read is the one the scene settled on
};

constexpr Row kRows[] = {
    {.behaviour = "ArrowEffect", .tween = Tween::rotateTo, .axes = "z", .to = {0, 0, -2}, .speed = 5, .ease = Ease::linear,
     .loop = LoopType::pingPong},
    {.behaviour = "ButtonEffect", .tween = Tween::rotateTo, .axes = "z", .to = {0, 0, -1}, .turnFirst = 5, .speed = 20,
     .ease = Ease::linear, .loop = LoopType::pingPong},
    {.behaviour = "ButtonPinPong", .tween = Tween::scaleTo, .axes = "xy", .to = {1, 1, 0}, .time = 0.5f,
     .ease = Ease::easeOutElastic, .loop = LoopType::pingPong},
    // z goes to 0 on purpose: the arrows sit on the sprite plane.
    {.behaviour = "DownArrowEffect", .tween = Tween::moveTo, .axes = "xyz", .to = {0, -0.2f, 0}, .fromHere = true,
     .time = 0.5f, .ease = Ease::easeOutSine, .loop = LoopType::pingPong},
    {.behaviour = "Effect", .tween = Tween::scaleTo, .axes = "x", .to = {0.98f, 0, 0}, .speed = 0.1f, .ease = Ease::linear,
     .loop = LoopType::pingPong},
    {.behaviour = "IndicatorEffect", .tween = Tween::moveTo, .axes = "xy", .fromHere = true, .fromFields = true,
     .ease = Ease::linear, .loop = LoopType::pingPong, .settle = 0.1},
    {.behaviour = "MoveSample", .tween = Tween::moveBy, .axes = "x", .to = {1, 0, 0}, .delay = 0.1f,
     .ease = Ease::easeInOutExpo, .loop = LoopType::pingPong},
    {.behaviour = "punchScale", .tween = Tween::punchScale, .axes = "xy", .fromFields = true, .loop = LoopType::loop},
    // The shortest-turn rule brings -15000 to -14640: a long clockwise spin that ends by itself.
    {.behaviour = "Rotation", .tween = Tween::rotateTo, .axes = "z", .to = {0, 0, -15000}, .turnFirst = 2, .speed = 100,
     .ease = Ease::linear},
    {.behaviour = "ScaleBtnEffect", .tween = Tween::scaleTo, .axes = "xy", .to = {1.1f, 1.1f, 0}, .time = 0.5f,
     .ease = Ease::easeOutElastic, .loop = LoopType::pingPong},
};

const Row& rowOf(std::string_view behaviour) {
  for (const Row& r : kRows)
    if (r.behaviour == behaviour) return r;
  throw std::logic_error("no tween effect row for " + std::string(behaviour));
}

}  // namespace

void TweenEffect::started() {
  const Row& row = rowOf(typeInfo().name);
  if (row.settle > 0) startSequence("toandfro", settleThenStart(row.settle));
  else start();
}

eng::Task TweenEffect::settleThenStart(double seconds) {
  co_await eng::seconds(seconds);
  start();
}

void TweenEffect::start() {
  const Row& row = rowOf(typeInfo().name);
  eng::GameObject self = gameObject();
  if (row.turnFirst != 0) self.rotate({0, 0, row.turnFirst});
  Vec3 to = row.fromFields ? Vec3{x, y, 0} : row.to;
  if (row.fromHere) {
    Vec3 p = self.position();
    to = {p.x + to.x, p.y + to.y, to.z};
  }
  Args a;
  for (std::string_view axes = row.axes; char axis : axes) a.axis(axis - 'x', axis == 'x' ? to.x : axis == 'y' ? to.y : to.z);
  a.time(row.fromFields ? time : row.time).speed(row.speed).delay(row.delay).ease(row.ease).loop(row.loop);
  switch (row.tween) {
    case Tween::moveTo: eng::tween::moveTo(self, a); break;
    case Tween::moveBy: eng::tween::moveBy(self, a); break;
    case Tween::rotateTo: eng::tween::rotateTo(self, a); break;
    case Tween::scaleTo: eng::tween::scaleTo(self, a); break;
    case Tween::punchScale: eng::tween::punchScale(self, a); break;
  }
}
