#include "game/screens/Garden_Scene.h"

#include "engine/scene/world.h"
#include "engine/tween/tween.h"

using eng::tween::Args;
using eng::tween::Ease;
using eng::tween::LoopType;

namespace {
// Out: no flame to see and none coming; lit again once the flames are back to half strength.
constexpr float kOutAlpha = 0.02f, kOutEmission = 1.0f, kLitAgainAlpha = 0.5f;
}  // namespace

void Garden_Scene::started() {
  hint.setLocalScale({0, 0, 0});
  idleSince_ = time() - hintDelay + 1;  // the first time after a second
}

void Garden_Scene::frame() {
  if (world().pointer().held()) {
    idleSince_ = time();
    if (hintShown_) hideHint();
  } else if (!hintShown_ && time() - idleSince_ >= hintDelay) {
    showHint();
  }
  if (!cheered_ && fireOut()) {
    cheered_ = true;
    cheer.particles().play();
    cheer.sound().play();
  } else if (cheered_ && flames->startColor.a > kLitAgainAlpha) {
    cheered_ = false;
  }
}

bool Garden_Scene::fireOut() const {
  return flames->startColor.a < kOutAlpha && flames->emissionRate < kOutEmission;
}

void Garden_Scene::showHint() {
  hintShown_ = true;
  hint.setPosition(hintFrom);
  hint.setLocalScale({1, 1, 1});
  eng::tween::moveTo(hint, Args().position(hintTo).time(1.6f).delay(0.5f).ease(Ease::easeInOutSine).loop(LoopType::loop));
}

void Garden_Scene::hideHint() {
  hintShown_ = false;
  eng::tween::stop(hint);
  hint.setLocalScale({0, 0, 0});
}
