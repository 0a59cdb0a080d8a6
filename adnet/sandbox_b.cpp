// Network B's sandbox: placements load after initialisation and again after every show, each
// answer from the network's worker thread; listeners hear of readiness, starts and finishes.
#include "adnet/sandbox.h"

namespace adnet {

// Each Placement points into ctx_.settings, so a settings entry must not be erased while this
// object lives. The unique_ptr gives each Placement a fixed address, because load() hands raw
// pointers to queued answers.
SandboxB::SandboxB(SandboxContext& context, Courier& courier) : ctx_(context), courier_(courier) {
  for (auto& [id, s] : ctx_.settings.b.placements) {
    auto p = std::make_unique<Placement>();
    p->settings = &s;
    placements_.emplace(id, std::move(p));
  }
}

template <class F>
void SandboxB::tell(F&& f) {
  // The list is copied under the lock and called after its release, so a handler may add or remove
  // listeners. A listener removed meanwhile can still get this one event; the copied shared_ptr
  // keeps it alive for that.
  std::vector<std::shared_ptr<b::Listener>> now;
  {
    std::lock_guard lock(listenersMutex_);
    now = listeners_;
  }
  for (auto& l : now) f(*l);
}

void SandboxB::initialize(const std::string& gameId, bool testMode, bool ageRestrictedUser) {
  initializations_.push_back({gameId, testMode, ageRestrictedUser});
  // The first call decides, even when it is refused below; later calls are recorded and have no
  // other effect.
  if (initializations_.size() > 1) return;  // the network starts once per process
  auto refuse = [this](std::string why) {
    courier_.at(ctx_.clock, [this, why] { tell([&](b::Listener& l) { l.OnBAdsDidError(why); }); });
  };
  if (gameId.empty()) return refuse("Game id is empty.");
  if (!ageRestrictedUser) {
    ctx_.note("network B: refused to start for a player who is not marked age-restricted");
    return refuse(
        "The player is not marked age-restricted: this sandbox serves an app for children only when "
        "it says so at initialisation.");
  }
  double at = ctx_.clock + ctx_.settings.b.initLatency;
  // Queued ahead of the loads, because a placement with latency 0 is due at this same moment. With
  // initLatency 0.5 and latency 1, the first answer is due 1.5 seconds from now.
  courier_.at(at, [this] { initialized_ = true; });
  for (auto& [id, p] : placements_) load(id, at);
}

// Decided now on the main thread, answered after the latency on the worker.
void SandboxB::load(const std::string& id, double at) {
  Placement* p = placements_.at(id).get();
  bool filled = ctx_.draw(p->settings->fill);
  std::string failure = p->settings->failure;
  courier_.at(at + p->settings->latency, [this, id, p, filled, failure] {
    if (filled) {
      p->ready = true;
      tell([&](b::Listener& l) { l.OnBAdsReady(id); });
    } else {
      tell([&](b::Listener& l) { l.OnBAdsDidError(failure); });
    }
  });
}

void SandboxB::addListener(std::shared_ptr<b::Listener> listener) {
  if (!listener) return;
  std::lock_guard lock(listenersMutex_);
  listeners_.push_back(std::move(listener));
}

void SandboxB::removeListener(const b::Listener* listener) {
  std::lock_guard lock(listenersMutex_);
  std::erase_if(listeners_, [&](auto& l) { return l.get() == listener; });
}

size_t SandboxB::listenerCount() const {
  std::lock_guard lock(listenersMutex_);
  return listeners_.size();
}

// An unknown id answers false here, which lets show() call placements_.at() afterwards without
// risking its exception.
bool SandboxB::isReady(const std::string& placementId) const {
  auto it = placements_.find(placementId);
  return initialized_.load() && it != placements_.end() && it->second->ready.load() &&
         !ctx_.withinInterval(FullScreenAd::Look::NetworkB, ctx_.settings.b.fullScreenInterval);
}

void SandboxB::show(const std::string& placementId) {
  shows_.push_back(placementId);
  auto fail = [&](std::string why) {
    // The queued call runs after show() has returned, so it needs its own copy of the id and not
    // the caller's reference.
    std::string id = placementId;
    courier_.at(ctx_.clock, [this, id, why] {
      tell([&](b::Listener& l) {
        l.OnBAdsDidError(why);
        l.OnBAdsDidFinish(id, b::ShowResult::Failed);
      });
    });
  };
  if (!isReady(placementId)) return fail("Placement \"" + placementId + "\" is not ready.");
  Placement* p = placements_.at(placementId).get();
  FullScreenAd ad;
  ad.look = FullScreenAd::Look::NetworkB;
  ad.title = placementId;
  ad.art = "ads/test_art_b.svg";
  ad.show = *p->settings;
  ad.skippable = true;
  std::string id = placementId;
  ad.onEnd = [this, id](double t, Ended how) {
    b::ShowResult r = how == Ended::Skipped ? b::ShowResult::Skipped : b::ShowResult::Finished;
    courier_.at(t, [this, id, r] { tell([&](b::Listener& l) { l.OnBAdsDidFinish(id, r); }); });
    // The finish is due at t and the next answer at t plus the latency.
    load(id, t);  // the network fetches the placement's next ad by itself
  };
  if (!ctx_.screen.present(std::move(ad), ctx_.clock)) return fail("Another ad is on the screen.");
  // Cleared after present() succeeds: an ad refused because another is on the screen stays ready
  // for a later show.
  p->ready = false;
  courier_.at(ctx_.clock, [this, id] { tell([&](b::Listener& l) { l.OnBAdsDidStart(id); }); });
}

}  // namespace adnet
