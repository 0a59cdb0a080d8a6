#include "adnet/sandbox.h"

#include "engine/core/pointer.h"
#include "engine/scene/game_object.h"

namespace adnet {

bool SandboxContext::draw(double fill) {
  if (fill >= 1) return true;
  if (fill <= 0) return false;
  return std::uniform_real_distribution<double>(0, 1)(random) < fill;
}

bool SandboxContext::withinInterval(FullScreenAd::Look network, double interval) const {
  return screen.shownWithin(network, interval, clock);
}

void SandboxContext::note(const std::string& text) const {
  if (host) host->note(text);
}

Sandbox::Sandbox(SandboxSettings settings, uint64_t seed)
    : settings_(std::move(settings)),
      screen_(settings_.autoOutcomes),
      ctx_{settings_, screen_, std::mt19937_64(seed), 0, nullptr},
      courierA_(settings_.lockstep),
      courierB_(settings_.lockstep),
      a_(ctx_, courierA_),
      b_(ctx_, courierB_) {}

void Sandbox::attached(eng::OverlayHost& host) { ctx_.host = &host; }
void Sandbox::detached() { ctx_.host = nullptr; }

// The workers' work reaches the networks, which go before the couriers would: the workers stop first.
Sandbox::~Sandbox() {
  courierB_.stop();
  courierA_.stop();
}

void Sandbox::frameStart(double runTime, const eng::Pointer& pointer, int screenW, int screenH) {
  ctx_.clock = runTime;
  screen_.update(runTime, pointer, screenW, screenH);
  // A native ad is made of the game's own objects: a press on one of them is a tap on the ad.
  nativeTook_ = false;
  if (pointer.pressedThisFrame() && !screen_.tookPointer())
    if (ctx_.host && !a_.nativeAds.empty()) nativeTook_ = a_.nativeTap(eng::GameObject(ctx_.host->pickObject(pointer.screen())));
  // Each network's worker delivers what is due by now; the game's posted work runs after this.
  courierA_.advance(runTime);
  courierB_.advance(runTime);
}

}  // namespace adnet
