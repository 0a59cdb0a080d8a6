/*
 * Watches the pointer and the fire each frame until the fire is out. An idle pointer brings up the
 * hand and a press hides it. Once the fire's varied quantities have stayed low long enough, putOut
 * pins them at their minimum, awards the sticker and starts the sequence that ends with the
 * buttons.
 */
#include "game/screens/Garden_Scene.h"

#include "engine/world/tweens.h"
#include "engine/world/world.h"
#include "game/effects/Fire.h"
#include "game/screens/StickerFlight.h"
#include "game/screens/TweenEffects.h"
#include "game/screens/shown.h"

using eng::tween::Args;
using eng::tween::Ease;
using eng::tween::LoopType;

namespace {

// Water and growth fight over a frame, so "at the minimum" allows a sliver of the range.
constexpr float kSliver = 0.02f;
// With a range of 0 to 10, anything up to 0.2 counts as low.
bool low(float value, float min, float max) { return value <= min + kSliver * (max - min); }

}  // namespace

void Garden_Scene::started() {
  game::hide(hint);
  hideEndButtons();
  // With a hintDelay of 2.5 the idle clock starts 1.5 seconds in the past, leaving one second to
  // wait.
  idleSince_ = time() - hintDelay + 1;  // the first time after a second
}

void Garden_Scene::frame() {
  if (out_) return;
  if (world().pointer().held()) {
    idleSince_ = time();
    if (hintShown_) hideHint();
  } else if (!hintShown_ && time() - idleSince_ >= hintDelay) {
    showHint();
  }
  Fire* f = fire.behaviour<Fire>();
  if (!f) throw eng::NullReference("\"" + fire.name() + "\" carries no Fire");
  // This hook runs before the fire's own, so it sees the water's work of this frame.
  if (!atMinimum(*f)) {
    // A negative value means not low at present, so one frame of growth starts the count again
    // from nothing.
    lowSince_ = -1;
    return;
  }
  if (lowSince_ < 0) lowSince_ = time();
  // The tiny addition keeps rounding in the subtraction from costing an extra frame.
  if (time() - lowSince_ + 1e-9 < outFor) return;
  putOut(*f);
}

bool Garden_Scene::atMinimum(const Fire& f) const {
  // Quantities whose flag is off are skipped, so a fire that varies nothing counts as at its
  // minimum.
  for (const ParticleHelper& p : f.particles) {
    if (p.varyAlpha && !low(p.part->startColor.a, p.minAlpha, p.maxAlpha)) return false;
    if (p.varyEmission && !low(p.part->emissionRate, p.minEmission, p.maxEmission)) return false;
    if (p.varyIntensity && !low(p.light.light().intensity, p.minIntensity, p.maxIntensity)) return false;
    if (p.varyRange && !low(p.light.light().range, p.minRange, p.maxRange)) return false;
  }
  return true;
}

void Garden_Scene::putOut(Fire& f) {
  // Makes frame return at once from now on, so the sticker and the celebration come once.
  out_ = true;
  // The last embers go, and with every record's flags off nothing grows them back.
  for (ParticleHelper& p : f.particles) {
    if (p.varyAlpha) p.part->startColor.a = p.minAlpha;
    if (p.varyEmission) p.part->emissionRate = p.minEmission;
    if (p.varyIntensity) p.light.light().intensity = p.minIntensity;
    if (p.varyRange) p.light.light().range = p.minRange;
    p.varyAlpha = p.varyEmission = p.varyIntensity = p.varyRange = false;
  }
  log("garden: the fire is out");
  StickerFlight::earn(world(), "garden", find("BarrelArt").position() + eng::Vec3{0, 1.2f, 0});
  if (hintShown_) hideHint();
  cheer.particles().play();
  cheer.sound().play();
  startSequence("celebrate", celebrate());
}

eng::Task Garden_Scene::celebrate() {
  co_await eng::seconds(0.4);
  find("Celebration").sound().play();
  find("Confetti").particles().play();
  co_await eng::seconds(2);
  showEndButtons();
}

void Garden_Scene::showHint() {
  hintShown_ = true;
  hint.setPosition(hintFrom);
  game::show(hint);
  eng::tween::moveTo(hint, Args().position(hintTo).time(1.6f).delay(0.5f).ease(Ease::easeInOutSine).loop(LoopType::loop));
}

void Garden_Scene::hideHint() {
  hintShown_ = false;
  // The hand's tween loops without end, so it has to be stopped here as well as hidden.
  eng::tween::stop(hint);
  game::hide(hint);
}
