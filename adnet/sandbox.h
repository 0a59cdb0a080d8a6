#pragma once
// Sandbox SDKs of networks A and B: real SDKs' shapes and threads, test ads drawn by the engine.
// Each network answers from its own worker thread (adnet/courier.h) after the latency its
// settings give, on the run clock, so a headless run repeats to the frame. Fill or failure of
// each load is drawn from a generator seeded by the run's seed.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "adnet/courier.h"
#include "adnet/network_a.h"
#include "adnet/network_b.h"
#include "adnet/sandbox_settings.h"
#include "adnet/test_ads.h"
#include "engine/overlay/overlay.h"

namespace adnet {

// What both sandboxes share; main thread except where marked.
struct SandboxContext {
  const SandboxSettings& settings;
  TestAdScreen& screen;
  std::mt19937_64 random;
  double clock = 0;  // run time of the frame under way
  eng::OverlayHost* host = nullptr;  // the world the sandbox is put over, while it lasts
  bool draw(double fill);  // one fill decision
  void note(const std::string& text) const;  // a line in the game's debug log
  // Pacing, a network's frequency cap: whether one of its own full-screen ads was on the screen
  // less than `interval` seconds of run time ago. A network cannot see the other's ads; the
  // game's own policy spaces them whichever network shows them.
  bool withinInterval(FullScreenAd::Look network, double interval) const;
};

// The answer to a request that does not say the app's players are children.
inline constexpr const char* kNotChildDirected =
    "The request is not child-directed: this sandbox serves an app for children only requests tagged "
    "child-directed, under the age of consent and rated G.";

// One request as network A received it (for tests and the log).
struct RequestRecord {
  std::string format;  // "banner", "interstitial", "rewarded", "rewardedInterstitial", "native"
  std::string adUnitId;
  std::vector<std::string> testDevices;
  a::ChildDirectedTags tags;  // as the request carried them
  bool refused = false;       // not child-directed, with the global configuration's tags
};

// A native ad of the sandbox; it keeps what the game registered with it.
class SandboxNativeAd final : public a::NativeAd {
 public:
  explicit SandboxNativeAd(NativeCreative c) : c_(std::move(c)) {}
  std::vector<a::Texture> imageTextures() const override { return c_.images; }
  a::Texture iconTexture() const override { return c_.icon; }
  a::Texture adChoicesLogoTexture() const override { return c_.adChoices; }
  std::string headlineText() const override { return c_.headline; }
  std::string callToActionText() const override { return c_.callToAction; }
  std::string advertiserText() const override { return c_.advertiser; }
  bool registerImageGameObjects(const std::vector<eng::GameObject>& objects) override {
    images = objects;
    return true;
  }
  bool registerIconImageGameObject(eng::GameObject o) override { return keep(icon, o); }
  bool registerAdChoicesLogoGameObject(eng::GameObject o) override { return keep(adChoices, o); }
  bool registerHeadlineTextGameObject(eng::GameObject o) override { return keep(headline, o); }
  bool registerCallToActionTextGameObject(eng::GameObject o) override { return keep(callToAction, o); }
  bool registerAdvertiserTextGameObject(eng::GameObject o) override { return keep(advertiser, o); }

  // Registered objects (main thread).
  std::vector<eng::GameObject> images;
  eng::GameObject icon, adChoices, headline, callToAction, advertiser;
  // Whether the object shows a part of this ad: a tap on it is a tap on the ad.
  bool shows(eng::GameObject o) const {
    if (!o.alive()) return false;
    for (auto& i : images)
      if (i == o) return true;
    return o == icon || o == adChoices || o == headline || o == callToAction || o == advertiser;
  }

 private:
  static bool keep(eng::GameObject& slot, eng::GameObject o) {
    slot = o;
    return true;
  }
  NativeCreative c_;
};

class SandboxA final : public a::Sdk {
 public:
  SandboxA(SandboxContext& context, Courier& courier) : ctx_(context), courier_(courier) {}

  void initialize(const std::string& applicationId, const a::ChildDirectedTags& tags) override;
  void setiOSAppPauseOnBackground(bool pause) override { appPauseOnBackground_ = pause; }
  void setRequestConfiguration(const a::RequestConfiguration& config) override { configurations_.push_back(config); }
  std::shared_ptr<a::BannerView> createBannerView(const std::string& adUnitId, a::AdSize size, a::AdPosition position) override;
  std::shared_ptr<a::InterstitialAd> createInterstitialAd(const std::string& adUnitId) override;
  std::shared_ptr<a::RewardedAd> createRewardedAd(const std::string& adUnitId) override;
  void loadRewardedInterstitialAd(const std::string& adUnitId, const a::AdRequest& request,
                                  a::RewardedInterstitialLoaded completion) override;
  std::shared_ptr<a::AdLoader> createAdLoader(const std::string& adUnitId, a::NativeAdType type) override;

  // What the game asked for, in order (main thread).
  struct Init {
    std::string applicationId;
    a::ChildDirectedTags tags;
  };
  const std::vector<Init>& initializations() const { return initializations_; }
  const std::vector<a::RequestConfiguration>& configurations() const { return configurations_; }
  // A request's tags where it sets them, else the last global configuration's.
  a::ChildDirectedTags effectiveTags(const a::AdRequest& request) const;
  const std::vector<RequestRecord>& requests() const { return requests_; }
  bool appPauseOnBackground() const { return appPauseOnBackground_; }
  int bannersCreated() const { return bannersCreated_; }
  int bannersDestroyed() const { return bannersDestroyed_->load(); }
  int interstitialsDestroyed() const { return interstitialsDestroyed_->load(); }
  // Whether initialisation has finished (any thread).
  bool initialized() const { return initialized_->load(); }

  // Internal to the ad objects.
  SandboxContext& context() { return ctx_; }
  // A tap on an ad: the grown-ups' gate first; once it is passed the player leaves for the
  // advertiser's page (a log line) and `left` runs with the run time (main thread).
  void clickThrough(const std::string& what, std::function<void(double)> left);
  int clickThroughs() const { return clickThroughs_; }
  // Inside the interval after the last full-screen ad (main thread).
  bool paced() const { return ctx_.withinInterval(FullScreenAd::Look::NetworkA, ctx_.settings.a.fullScreenInterval); }
  Courier& courier() { return courier_; }
  // Returns whether the request is child-directed; a refused one is noted in the log.
  bool record(std::string format, const std::string& unit, const a::AdRequest& request);
  std::atomic<uint64_t> loadedCount{0};
  std::shared_ptr<std::atomic<int>> bannersDestroyed_ = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<std::atomic<int>> interstitialsDestroyed_ = std::make_shared<std::atomic<int>>(0);
  size_t nativeServed = 0;
  std::vector<std::weak_ptr<SandboxNativeAd>> nativeAds;  // served, for their taps (main thread)
  // A press on a scene object that shows a served native ad: the gate, then the page. True when
  // the press was the ad's (the game does not see it).
  bool nativeTap(eng::GameObject pressed);

 private:
  SandboxContext& ctx_;
  Courier& courier_;
  bool appPauseOnBackground_ = false;
  int bannersCreated_ = 0;
  int clickThroughs_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // for what waits behind the gate
  std::vector<Init> initializations_;
  std::vector<a::RequestConfiguration> configurations_;
  std::vector<RequestRecord> requests_;
  std::shared_ptr<std::atomic<bool>> initialized_ = std::make_shared<std::atomic<bool>>(false);
};

class SandboxB final : public b::Sdk {
 public:
  SandboxB(SandboxContext& context, Courier& courier);

  void initialize(const std::string& gameId, bool testMode, bool ageRestrictedUser) override;
  void addListener(std::shared_ptr<b::Listener> listener) override;
  void removeListener(const b::Listener* listener) override;
  bool isReady() const override { return isReady(ctx_.settings.b.defaultPlacement); }
  bool isReady(const std::string& placementId) const override;
  void show() override { show(ctx_.settings.b.defaultPlacement); }
  void show(const std::string& placementId) override;

  struct Init {
    std::string gameId;
    bool testMode;
    bool ageRestrictedUser;
  };
  const std::vector<Init>& initializations() const { return initializations_; }
  size_t listenerCount() const;
  const std::vector<std::string>& shows() const { return shows_; }

 private:
  struct Placement {
    const FullScreenSettings* settings;
    std::atomic<bool> ready{false};
  };
  void load(const std::string& id, double at);
  template <class F> void tell(F&& f);  // every listener, on the worker thread

  SandboxContext& ctx_;
  Courier& courier_;
  std::map<std::string, std::unique_ptr<Placement>> placements_;  // fixed after construction
  std::atomic<bool> initialized_{false};
  mutable std::mutex listenersMutex_;
  std::vector<std::shared_ptr<b::Listener>> listeners_;
  std::vector<Init> initializations_;
  std::vector<std::string> shows_;
};

// Both networks and their screen, as one overlay the app adds to the world.
class Sandbox final : public eng::Overlay {
 public:
  Sandbox(SandboxSettings settings, uint64_t seed);
  ~Sandbox() override;

  SandboxA& networkA() { return a_; }
  SandboxB& networkB() { return b_; }
  TestAdScreen& screen() { return screen_; }
  // Changes reach the requests made after them.
  SandboxSettings& settings() { return settings_; }
  std::thread::id workerA() const { return courierA_.workerId(); }
  std::thread::id workerB() const { return courierB_.workerId(); }

  // Waits until both workers are idle (off lockstep, before the world that hears them goes).
  void settle() {
    courierA_.settle();
    courierB_.settle();
  }

  void attached(eng::OverlayHost& host) override;
  void detached() override;
  void frameStart(double runTime, const eng::Pointer& pointer, int screenW, int screenH) override;
  bool tookPointer() const override { return screen_.tookPointer() || nativeTook_; }
  bool pausesGame() const override { return screen_.fullScreenUp(); }
  void draw(eng::Canvas& canvas) const override { screen_.draw(canvas); }
  bool coversScreen() const override { return screen_.fullScreenUp(); }
  bool dismissRect(int screenW, int screenH, eng::ScreenRect& out) const override {
    return screen_.dismissRect(screenW, screenH, out);
  }

 private:
  SandboxSettings settings_;
  TestAdScreen screen_;
  bool nativeTook_ = false;
  SandboxContext ctx_;
  Courier courierA_, courierB_;
  SandboxA a_;
  SandboxB b_;
};

}  // namespace adnet
