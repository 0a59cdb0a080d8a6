#include "game/screens/TweenEffects.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "engine/world/tweens.h"

using eng::Vec3;
using eng::tween::Args;
using eng::tween::Ease;
using eng::tween::Kind;
using eng::tween::LoopType;

namespace {

struct Row {
  TweenEffectId effect;
  Kind tween;
  const char* axes = "";  // those of `to` the tween is given, of "xyz"
  Vec3 to{};
  bool fromHere = false;    // x and y are added to where the object stands when it starts
  bool fromFields = false;  // x, y and time are what the scene set
  float turnFirst = 0;      // degrees about z turned first, so a swing is lopsided
  float time = 1, speed = 0, delay = 0;  // a speed, when given, decides the duration
  Ease ease = Ease::easeOutExpo;
  LoopType loop = LoopType::none;
  double settle = 0;  // seconds to wait first, so the position read is the one the scene settled on
};

constexpr std::array<Row, static_cast<size_t>(TweenEffectId::count)> kRows{{
    {.effect = TweenEffectId::arrow, .tween = Kind::RotateTo, .axes = "z", .to = {0, 0, -2}, .speed = 5, .ease = Ease::linear,
     .loop = LoopType::pingPong},
    {.effect = TweenEffectId::button, .tween = Kind::RotateTo, .axes = "z", .to = {0, 0, -1}, .turnFirst = 5, .speed = 20,
     .ease = Ease::linear, .loop = LoopType::pingPong},
    {.effect = TweenEffectId::buttonPinPong, .tween = Kind::ScaleTo, .axes = "xy", .to = {1, 1, 0}, .time = 0.5f,
     .ease = Ease::easeOutElastic, .loop = LoopType::pingPong},
    // z goes to 0 on purpose: the arrows sit on the sprite plane.
    {.effect = TweenEffectId::downArrow, .tween = Kind::MoveTo, .axes = "xyz", .to = {0, -0.2f, 0}, .fromHere = true,
     .time = 0.5f, .ease = Ease::easeOutSine, .loop = LoopType::pingPong},
    {.effect = TweenEffectId::breathe, .tween = Kind::ScaleTo, .axes = "x", .to = {0.98f, 0, 0}, .speed = 0.1f, .ease = Ease::linear,
     .loop = LoopType::pingPong},
    {.effect = TweenEffectId::indicator, .tween = Kind::MoveTo, .axes = "xy", .fromHere = true, .fromFields = true,
     .ease = Ease::linear, .loop = LoopType::pingPong, .settle = 0.1},
    {.effect = TweenEffectId::moveSample, .tween = Kind::MoveBy, .axes = "x", .to = {1, 0, 0}, .delay = 0.1f,
     .ease = Ease::easeInOutExpo, .loop = LoopType::pingPong},
    {.effect = TweenEffectId::punch, .tween = Kind::PunchScale, .axes = "xy", .fromFields = true, .loop = LoopType::loop},
    // The shortest-turn rule brings -15000 to -14640: a long clockwise spin that ends by itself.
    {.effect = TweenEffectId::rotation, .tween = Kind::RotateTo, .axes = "z", .to = {0, 0, -15000}, .turnFirst = 2, .speed = 100,
     .ease = Ease::linear},
    {.effect = TweenEffectId::scaleButton, .tween = Kind::ScaleTo, .axes = "xy", .to = {1.1f, 1.1f, 0}, .time = 0.5f,
     .ease = Ease::easeOutElastic, .loop = LoopType::pingPong},
}};

// A row out of place would start another effect's tween: caught here, at build time.
constexpr bool rowsInOrder() {
  for (size_t i = 0; i < kRows.size(); ++i)
    if (static_cast<size_t>(kRows[i].effect) != i) return false;
  return true;
}
static_assert(rowsInOrder(), "kRows lists the effects in the order of TweenEffectId, one row each");

constexpr const Row& rowOf(TweenEffectId id) { return kRows[static_cast<size_t>(id)]; }

}  // namespace

void TweenEffect::started() {
  const Row& row = rowOf(id_);
  if (row.settle > 0) startSequence("toandfro", settleThenStart(row.settle));
  else start();
}

eng::Task TweenEffect::settleThenStart(double seconds) {
  co_await eng::seconds(seconds);
  start();
}

void TweenEffect::start() {
  const Row& row = rowOf(id_);
  eng::GameObject self = gameObject();
  if (row.turnFirst != 0) self.rotate({0, 0, row.turnFirst});
  const FromScene scene = row.fromFields ? fromScene() : FromScene{};
  Vec3 to = row.fromFields ? Vec3{scene.x, scene.y, 0} : row.to;
  if (row.fromHere) {
    Vec3 p = self.position();
    to = {p.x + to.x, p.y + to.y, to.z};
  }
  Args a;
  for (std::string_view axes = row.axes; char axis : axes) a.axis(axis - 'x', axis == 'x' ? to.x : axis == 'y' ? to.y : to.z);
  a.time(row.fromFields ? scene.time : row.time).speed(row.speed).delay(row.delay).ease(row.ease).loop(row.loop);
  switch (row.tween) {
    case Kind::MoveTo: eng::tween::moveTo(self, a); break;
    case Kind::MoveBy: eng::tween::moveBy(self, a); break;
    case Kind::RotateTo: eng::tween::rotateTo(self, a); break;
    case Kind::ScaleTo: eng::tween::scaleTo(self, a); break;
    case Kind::PunchScale: eng::tween::punchScale(self, a); break;
  }
}
