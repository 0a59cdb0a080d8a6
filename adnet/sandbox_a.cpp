// Network A's sandbox: every ad object keeps its state in atomics, because its load answers on
// the network's worker thread while the game asks about it on the main thread.
#include <optional>

#include "adnet/sandbox.h"

namespace adnet {

namespace {

// An ad object goes from Idle to Loading when a load is asked for, then to Loaded or Failed when
// the worker answers. A successful show turns Loaded into Shown, and another load starts the cycle
// again. Destroyed is final: load refuses to leave it, and answers still queued are dropped when
// they find it.
enum State : int { Idle, Loading, Loaded, Failed, Shown, Destroyed };

constexpr const char* kEmptyUnit = "Ad unit id is empty.";
constexpr const char* kPaced = "Too soon after the last full-screen ad.";

// A load's answer is decided when it is asked (so the draws keep the main thread's order)
// and delivered after the latency from the worker thread.
struct Decision {
  bool filled;
  std::string message;
};

// Refusals come before the draw, so a request that is not child-directed or has no unit id takes
// no number from the generator and leaves the outcome of later loads unchanged.
Decision decide(SandboxContext& ctx, const std::string& unit, const LoadSettings& s, bool childDirected) {
  if (!childDirected) return {false, kNotChildDirected};
  if (unit.empty()) return {false, kEmptyUnit};
  bool filled = ctx.draw(s.fill);
  return {filled, filled ? "" : s.failure};
}

// State and load bookkeeping shared by the ad objects.
struct AdCore {
  SandboxA& net;
  std::string unit;
  // Atomic because the main thread sets Loading, Shown and Destroyed while the worker sets Loaded
  // or Failed.
  std::atomic<int> state{Idle};
  std::atomic<uint64_t> loadId{0};
  // Stays 0 until the first filled load; after that it ranks this ad among all those the network
  // has loaded, the highest being the latest.
  std::atomic<uint64_t> loadedOrder{0};

  AdCore(SandboxA& n, std::string u) : net(n), unit(std::move(u)) {}

  // Schedules the answer; `answer(filled, message)` runs on the worker unless a later load or a
  // destroy made it stale.
  template <class Self, class F>
  void load(const std::shared_ptr<Self>& self, const LoadSettings& s, bool childDirected, F answer) {
    // A destroyed ad gets no answer at all, not even a failure event.
    if (state.load() == Destroyed) return;
    Decision d = decide(net.context(), unit, s, childDirected);
    // Each load takes a new number, which makes earlier answers stale. With two loads in a row,
    // the first answer carries 1, finds loadId at 2 and is dropped, so one event is raised, for
    // the second load.
    uint64_t id = ++loadId;
    // This also takes an ad that was already Loaded out of use until the new answer arrives.
    state = Loading;
    // A refusal waits for no latency but still goes through the courier, so the caller never gets
    // its event from inside loadAd. A load asked at 10 s with a latency of 0.5 s is due at 10.5 s,
    // a refused one at 10 s, which the next advance delivers.
    double due = net.context().clock + (unit.empty() || !childDirected ? 0 : s.latency);
    // Holding self keeps the ad alive until its answer has run, even if the game lets go of it
    // first.
    net.courier().at(due, [self, id, d, answer] {
      AdCore& core = self->core;
      if (core.loadId.load() != id || core.state.load() == Destroyed) return;
      if (d.filled) {
        // The order is stored before the state, so a main thread that sees Loaded also sees the
        // order that belongs to this load.
        core.loadedOrder = ++core.net.loadedCount;
        core.state = Loaded;
      } else {
        core.state = Failed;
      }
      answer(*self, d.filled, d.message);
    });
  }
};

class Banner final : public a::BannerView, public ShownBanner, public std::enable_shared_from_this<Banner> {
 public:
  Banner(SandboxA& n, std::string unit, a::AdPosition pos) : core(n, std::move(unit)), pos_(pos) {}
  AdCore core;

  void loadAd(const a::AdRequest& request) override {
    bool ok = core.net.record("banner", core.unit, request);
    core.load(shared_from_this(), core.net.context().settings.a.banner, ok, [](Banner& b, bool filled, const std::string& m) {
      if (filled) b.OnAdLoaded.raise({});
      else b.OnAdFailedToLoad.raise({m});
    });
  }
  void destroy() override {
    // The exchange returns the previous state, so destroying twice counts once.
    if (core.state.exchange(Destroyed) != Destroyed) ++*core.net.bannersDestroyed_;
  }
  // A banner has no show call: it appears when its load fills, and is hidden again while a reload
  // is under way or after one fails.
  bool onScreen() const override { return core.state.load() == Loaded; }
  uint64_t loadedOrder() const override { return core.loadedOrder.load(); }
  a::AdPosition position() const override { return pos_; }
  std::string adUnitId() const override { return core.unit; }
  // A tap asks for a grown-up; one who answers goes to the advertiser's page, out of the game
  // and back.
  void tapped(double) override {
    auto self = shared_from_this();
    core.net.clickThrough("network A's banner", [self](double t) {
      // The three events are raised in one piece of work, so handlers get them in this order with
      // no other work of this network between them.
      self->core.net.courier().at(t, [self] {
        self->OnAdOpening.raise({});
        self->OnAdLeavingApplication.raise({});
        self->OnAdClosed.raise({});
      });
    });
  }

 private:
  a::AdPosition pos_;
};

class Interstitial final : public a::InterstitialAd, public std::enable_shared_from_this<Interstitial> {
 public:
  Interstitial(SandboxA& n, std::string unit) : core(n, std::move(unit)) {}
  AdCore core;

  void loadAd(const a::AdRequest& request) override {
    bool ok = core.net.record("interstitial", core.unit, request);
    core.load(shared_from_this(), core.net.context().settings.a.interstitial, ok,
              [](Interstitial& i, bool filled, const std::string& m) {
                if (filled) i.OnAdLoaded.raise({});
                else i.OnAdFailedToLoad.raise({m});
              });
  }
  // Pacing hides a loaded ad without discarding it: the state stays Loaded, so this turns true
  // again by itself once the interval has passed.
  bool isLoaded() const override { return core.state.load() == Loaded && !core.net.paced(); }
  void show() override {
    SandboxContext& ctx = core.net.context();
    if (core.state.load() != Loaded) {
      ctx.note("network A: the interstitial is not loaded; nothing is shown");
      return;
    }
    if (core.net.paced()) {
      ctx.note("network A: a full-screen ad was on the screen less than its interval ago; nothing is shown");
      return;
    }
    auto self = shared_from_this();
    FullScreenAd ad;
    ad.title = "Interstitial";
    ad.art = "ads/test_art_a.svg";
    ad.show = ctx.settings.a.interstitial;
    // How the ad ended makes no difference here: skipped or watched through, the game gets the
    // same closing event.
    ad.onEnd = [self](double t, Ended) { self->core.net.courier().at(t, [self] { self->OnAdClosed.raise({}); }); };
    ad.onClick = [self](double) {
      self->core.net.clickThrough("network A's interstitial", [self](double t) {
        self->core.net.courier().at(t, [self] { self->OnAdLeavingApplication.raise({}); });
      });
    };
    // A refusal by the screen leaves the state Loaded, so the same ad can be shown later without a
    // new load.
    if (!ctx.screen.present(std::move(ad), ctx.clock)) {
      ctx.note("network A: another ad is on the screen; the interstitial waits");
      return;
    }
    core.state = Shown;  // one show per ad
    core.net.courier().at(ctx.clock, [self] { self->OnAdOpening.raise({}); });
  }
  void destroy() override {
    if (core.state.exchange(Destroyed) != Destroyed) ++*core.net.interstitialsDestroyed_;
  }
};

class Rewarded final : public a::RewardedAd, public std::enable_shared_from_this<Rewarded> {
 public:
  Rewarded(SandboxA& n, std::string unit) : core(n, std::move(unit)) {}
  AdCore core;

  void loadAd(const a::AdRequest& request) override {
    bool ok = core.net.record("rewarded", core.unit, request);
    core.load(shared_from_this(), core.net.context().settings.a.rewarded, ok, [](Rewarded& r, bool filled, const std::string& m) {
      if (filled) r.OnAdLoaded.raise({});
      else r.OnAdFailedToLoad.raise({m});
    });
  }
  bool isLoaded() const override { return core.state.load() == Loaded && !core.net.paced(); }
  void show() override {
    SandboxContext& ctx = core.net.context();
    auto self = shared_from_this();
    // Refusals are raised from the worker like other events, not inside show. The queued work
    // copies self and the text because it runs after this call, and its local variables, are gone.
    auto refuse = [&](std::string why) {
      core.net.courier().at(ctx.clock, [self, why] { self->OnAdFailedToShow.raise({why}); });
    };
    int s = core.state.load();
    // Shown is told apart from the other states so that the game learns it needs a new load; Idle,
    // Loading, Failed and Destroyed share the next message.
    if (s == Shown) return refuse("The ad has already been shown.");
    if (s != Loaded) return refuse("The ad is not ready to be shown.");
    if (core.net.paced()) return refuse(kPaced);
    FullScreenAd ad;
    ad.title = "Rewarded";
    ad.art = "ads/test_art_a.svg";
    ad.show = ctx.settings.a.rewarded;
    ad.rewarded = true;
    // Copied now, so a settings change while the ad is up does not alter the reward it pays.
    a::Reward reward = ctx.settings.a.reward;
    ad.onReward = [self, reward](double t) {
      self->core.net.courier().at(t, [self, reward] { self->OnUserEarnedReward.raise(reward); });
    };
    ad.onEnd = [self](double t, Ended) { self->core.net.courier().at(t, [self] { self->OnAdClosed.raise({}); }); };
    // This ad type has no event for leaving the application, so a click is only logged and
    // counted.
    ad.onClick = [self](double) { self->core.net.clickThrough("network A's rewarded ad", nullptr); };
    if (!ctx.screen.present(std::move(ad), ctx.clock)) return refuse("Another ad is on the screen.");
    core.state = Shown;
    core.net.courier().at(ctx.clock, [self] { self->OnAdOpening.raise({}); });
  }
};

class RewardedInterstitial final : public a::RewardedInterstitialAd,
                                   public std::enable_shared_from_this<RewardedInterstitial> {
 public:
  RewardedInterstitial(SandboxA& n, std::string unit) : core(n, std::move(unit)) {}
  AdCore core;

  void show(std::function<void(const a::Reward&)> onReward) override {
    SandboxContext& ctx = core.net.context();
    auto self = shared_from_this();
    auto refuse = [&](std::string why) {
      core.net.courier().at(ctx.clock, [self, why] { self->OnAdFailedToPresentFullScreenContent.raise({why}); });
    };
    // The game receives this object only once it is Loaded, and it has no reload or destroy of its
    // own, so any other state here means it was shown.
    if (core.state.load() != Loaded) return refuse("The ad has already been shown.");
    if (core.net.paced()) return refuse(kPaced);
    FullScreenAd ad;
    ad.title = "Rewarded interstitial";
    ad.art = "ads/test_art_a.svg";
    ad.show = ctx.settings.a.rewardedInterstitial;
    ad.rewarded = true;
    a::Reward reward = ctx.settings.a.reward;
    ad.onReward = [self, reward, onReward](double t) {
      // An empty callback is allowed and schedules nothing; calling it on the worker would throw.
      if (onReward) self->core.net.courier().at(t, [reward, onReward] { onReward(reward); });
    };
    ad.onEnd = [self](double t, Ended) {
      self->core.net.courier().at(t, [self] { self->OnAdDidDismissFullScreenContent.raise({}); });
    };
    ad.onClick = [self](double) { self->core.net.clickThrough("network A's rewarded interstitial", nullptr); };
    if (!ctx.screen.present(std::move(ad), ctx.clock)) return refuse("Another ad is on the screen.");
    core.state = Shown;
    a::AdValue value = ctx.settings.a.paid;
    // One piece of work raises both events, so the game hears that the ad is up before it hears of
    // the payment.
    core.net.courier().at(ctx.clock, [self, value] {
      self->OnAdDidPresentFullScreenContent.raise({});
      self->OnPaidEvent.raise({value});  // paid on the impression
    });
  }
};

// Unlike the other ads, a loader has no state and no stale answers: each loadAd makes its own ad
// and gets its own event, even when several overlap.
class Loader final : public a::AdLoader, public std::enable_shared_from_this<Loader> {
 public:
  Loader(SandboxA& n, std::string unit) : net_(n), unit_(std::move(unit)) {}
  void loadAd(const a::AdRequest& request) override {
    bool ok = net_.record("native", unit_, request);
    SandboxContext& ctx = net_.context();
    const auto& s = ctx.settings.a.native;
    Decision d = decide(ctx, unit_, s, ok);
    std::shared_ptr<SandboxNativeAd> ad;
    // Checked after the draw, so an empty list does not shift the generator, and before the modulo
    // below, which needs a size above zero.
    if (d.filled && ctx.settings.a.creatives.empty()) d = {false, "The sandbox has no native creatives."};
    if (d.filled) {
      // Creatives are handed out in turn across all loaders of the network: with three of them,
      // the fills take 0, 1, 2 and then 0 again.
      ad = std::make_shared<SandboxNativeAd>(ctx.settings.a.creatives[net_.nativeServed++ % ctx.settings.a.creatives.size()]);
      // The list holds weak pointers, so the game decides how long an ad lives; dropping the dead
      // ones at each fill keeps the list from growing.
      std::erase_if(net_.nativeAds, [](auto& w) { return w.expired(); });
      net_.nativeAds.push_back(ad);
    }
    auto self = shared_from_this();
    // The ad is null exactly when the load was not filled, so it selects the event. Until then
    // this work is what keeps the ad alive.
    net_.courier().at(ctx.clock + (unit_.empty() || !ok ? 0 : s.latency), [self, d, ad] {
      if (ad) self->OnNativeAdLoaded.raise({ad});
      else self->OnAdFailedToLoad.raise({d.message});
    });
  }

 private:
  SandboxA& net_;
  std::string unit_;
};

}  // namespace

bool SandboxA::nativeTap(eng::GameObject pressed) {
  for (auto& w : nativeAds)
    if (auto ad = w.lock(); ad && ad->shows(pressed)) {
      // The press belongs to the ad as soon as it matches, whether or not the grown-up's gate is
      // passed afterwards.
      clickThrough("network A's native ad", nullptr);
      return true;
    }
  return false;
}

void SandboxA::clickThrough(const std::string& what, std::function<void(double)> left) {
  if (!ctx_.host) return;
  // The answer may come much later, so the callback holds only a weak pointer to alive_ and must
  // test it before touching any member through this.
  ctx_.host->askGrownUp(what, [this, alive = std::weak_ptr<int>(alive_), what, left] {
    if (alive.expired()) return;  // the sandbox has gone meanwhile
    ctx_.note("network A: leaving the application for the advertiser's page of " + what);
    ++clickThroughs_;
    // The time passed on is that of the frame in which the gate was passed, not that of the tap.
    if (left) left(ctx_.clock);
  });
}

a::ChildDirectedTags SandboxA::effectiveTags(const a::AdRequest& request) const {
  // Only the latest configuration counts, and tags given to initialize are not consulted.
  a::ChildDirectedTags global = configurations_.empty() ? a::ChildDirectedTags{} : configurations_.back().tags;
  a::ChildDirectedTags t = request.tags();
  // Each tag falls back separately, and an explicit False is kept. A request that sets only the G
  // rating is child-directed if the global configuration has True for the other two.
  if (t.tagForChildDirectedTreatment == a::TagForChildDirectedTreatment::Unspecified)
    t.tagForChildDirectedTreatment = global.tagForChildDirectedTreatment;
  if (t.tagForUnderAgeOfConsent == a::TagForUnderAgeOfConsent::Unspecified)
    t.tagForUnderAgeOfConsent = global.tagForUnderAgeOfConsent;
  if (t.maxAdContentRating == a::MaxAdContentRating::Unspecified) t.maxAdContentRating = global.maxAdContentRating;
  return t;
}

bool SandboxA::record(std::string format, const std::string& unit, const a::AdRequest& request) {
  bool ok = effectiveTags(request).childDirected();
  if (!ok) ctx_.note("network A: refused a " + format + " request that is not child-directed");
  // The record keeps the tags as sent, while the refusal was judged on the merged ones. The format
  // is moved here, so the note above has to come first.
  requests_.push_back({std::move(format), unit, request.testDevices(), request.tags(), !ok});
  return ok;
}

void SandboxA::initialize(const std::string& applicationId, const a::ChildDirectedTags& tags) {
  initializations_.push_back({applicationId, tags});
  if (applicationId.empty()) ctx_.note("network A: initialised without an application id");
  if (!tags.childDirected()) ctx_.note("network A: initialised without the child-directed tags");
  // The work holds the shared flag instead of this, so it needs nothing else of the sandbox.
  // Missing tags or an empty id are noted in the log but do not stop initialisation.
  auto done = initialized_;
  courier_.at(ctx_.clock + ctx_.settings.a.initLatency, [done] { *done = true; });
}

std::shared_ptr<a::BannerView> SandboxA::createBannerView(const std::string& adUnitId, a::AdSize, a::AdPosition position) {
  ++bannersCreated_;
  auto b = std::make_shared<Banner>(*this, adUnitId, position);
  // The screen learns of the banner before any load; onScreen keeps it undrawn until one fills.
  ctx_.screen.addBanner(b);
  return b;
}

std::shared_ptr<a::InterstitialAd> SandboxA::createInterstitialAd(const std::string& adUnitId) {
  return std::make_shared<Interstitial>(*this, adUnitId);
}

std::shared_ptr<a::RewardedAd> SandboxA::createRewardedAd(const std::string& adUnitId) {
  return std::make_shared<Rewarded>(*this, adUnitId);
}

void SandboxA::loadRewardedInterstitialAd(const std::string& adUnitId, const a::AdRequest& request,
                                          a::RewardedInterstitialLoaded completion) {
  bool ok = record("rewardedInterstitial", adUnitId, request);
  auto ad = std::make_shared<RewardedInterstitial>(*this, adUnitId);
  // The queued answer is the only owner of the new ad. On a fill the completion receives a share
  // of it; otherwise the ad goes away with the work.
  ad->core.load(ad, ctx_.settings.a.rewardedInterstitial, ok,
                [completion](RewardedInterstitial& r, bool filled, const std::string& m) {
                  if (!completion) return;
                  if (filled) completion(r.shared_from_this(), std::nullopt);
                  else completion(nullptr, m);
                });
}

std::shared_ptr<a::AdLoader> SandboxA::createAdLoader(const std::string& adUnitId, a::NativeAdType) {
  return std::make_shared<Loader>(*this, adUnitId);
}

}  // namespace adnet
