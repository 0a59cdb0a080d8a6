/*
 * Loads ads from two networks, shows them under the game's pacing rules and logs the reward the
 * player asked for. created() settles which copy lives, and started() then configures both
 * networks before it requests the first ads. Network events come back through game::posted
 * wrappers to the handlers at the end. An interstitial show passes fullScreenAllowed first, and
 * fullScreenAsked records the ask just before the network is called. Rewarded shows skip the first
 * step but still record the ask, and leave the wanted reward in `reward` for rewardCheck to use up
 * when an event reports it.
 */
#include "game/ads/AdController.h"

#include <cstdio>

#include "adnet/networks.h"
#include "engine/world/world.h"
#include "game/ads/posted.h"

using namespace adnet;

// Network B's listener face of the controller: every call goes to the main thread.
class AdController::BListener final : public b::Listener {
 public:
  // The handlers are wrapped once here, so the overrides below only pass their arguments on and
  // touch no controller state on the network's thread.
  explicit BListener(AdController& c)
      : ready_(game::posted(c, &AdController::OnBAdsReady)),
        error_(game::posted(c, &AdController::OnBAdsDidError)),
        start_(game::posted(c, &AdController::OnBAdsDidStart)),
        finish_(game::posted(c, &AdController::OnBAdsDidFinish)) {}
  void OnBAdsReady(const std::string& placementId) override { ready_(placementId); }
  void OnBAdsDidError(const std::string& message) override { error_(message); }
  void OnBAdsDidStart(const std::string& placementId) override { start_(placementId); }
  void OnBAdsDidFinish(const std::string& placementId, b::ShowResult result) override { finish_(placementId, result); }

 private:
  std::function<void(const std::string&)> ready_, error_, start_;
  std::function<void(const std::string&, b::ShowResult)> finish_;
};

// The first controller claims `instance`. A later one destroys its whole game object and returns
// before it is marked as a survivor.
void AdController::created() {
  if (instance && instance != this) {
    destroy(gameObject());
    return;
  }
  instance = this;
  markSurvivor();
}

// The order matters: the listener is added before network B is initialized so that no early event
// is missed, and network A gets its test devices and child-directed settings before the first ad
// request goes out.
void AdController::started() {
  networkA().setiOSAppPauseOnBackground(true);
  listener_ = std::make_shared<BListener>(*this);
  networkB().addListener(listener_);
  networkB().initialize(BGameId, IsBTestAds, childDirected.networkBAgeRestrictedUser);
  std::vector<std::string> deviceIds{a::kSimulatorId, TestingDeviceId};
  networkA().setRequestConfiguration(a::RequestConfiguration{deviceIds, childDirected.networkA});
  LoadAllAds();
}

// Network B finds the listener by its raw address, so listener_ has to hold the object until this
// call is done.
void AdController::destroyed() { networkB().removeListener(listener_.get()); }

// Built afresh for each load, so a change to childDirected or TestingDeviceId reaches the next
// request, though not the configuration already given in started().
a::AdRequest AdController::CreateAdRequest() const {
  a::AdRequest request;
  request.addTestDevice(a::kSimulatorId).addTestDevice(TestingDeviceId).setTags(childDirected.networkA);
  return request;
}

void AdController::LoadAllAds() {
  RequestBannerAd();
  RequestAndLoadInterstitialAd();
  RequestAndLoadRewardedAd();
  RequestAndLoadRewardedInterstitialAd();
}

// The old banner is destroyed before its pointer is replaced, so repeated requests do not stack
// banners.
void AdController::RequestBannerAd() {
  if (bannerView) bannerView->destroy();
  bannerView = networkA().createBannerView(BannerId, a::AdSize::fullWidthAdaptive(), a::AdPosition::Top);
  // Handlers go on before loadAd, since a load that ended at once would otherwise go unreported.
  bannerView->OnAdLoaded += game::posted(*this, &AdController::HandleOnAdLoaded);
  bannerView->OnAdFailedToLoad += game::posted(*this, &AdController::HandleOnAdFailedToLoad);
  bannerView->OnAdOpening += game::posted(*this, &AdController::HandleOnAdOpened);
  bannerView->OnAdClosed += game::posted(*this, &AdController::HandleOnAdClosed);
  bannerView->OnAdLeavingApplication += game::posted(*this, &AdController::HandleOnAdLeavingApplication);
  bannerView->loadAd(CreateAdRequest());
}

void AdController::DestroyBannerAd() {
  // The pointer is kept, so a non-null bannerView does not mean that a banner is on screen.
  if (bannerView) bannerView->destroy();
}

void AdController::RequestAndLoadInterstitialAd() {
  if (interstitialAd) interstitialAd->destroy();
  interstitialAd = networkA().createInterstitialAd(InterstitiaId);
  // The interstitial shares these handlers with the banner, so their log lines do not tell which
  // of the two sent the event.
  interstitialAd->OnAdLoaded += game::posted(*this, &AdController::HandleOnAdLoaded);
  interstitialAd->OnAdFailedToLoad += game::posted(*this, &AdController::HandleOnAdFailedToLoad);
  interstitialAd->OnAdOpening += game::posted(*this, &AdController::HandleOnAdOpened);
  interstitialAd->OnAdClosed += game::posted(*this, &AdController::HandleOnAdClosed);
  interstitialAd->OnAdLeavingApplication += game::posted(*this, &AdController::HandleOnAdLeavingApplication);
  interstitialAd->loadAd(CreateAdRequest());
}

void AdController::DestroyInterstitialAd() {
  if (interstitialAd) interstitialAd->destroy();
}

void AdController::RequestAndLoadRewardedAd() {
  rewardedAd = networkA().createRewardedAd(RewardedId);
  rewardedAd->OnAdLoaded += game::posted(*this, &AdController::HandleRewardedAdLoaded);
  rewardedAd->OnAdFailedToLoad += game::posted(*this, &AdController::HandleRewardedAdFailedToLoad);
  rewardedAd->OnAdOpening += game::posted(*this, &AdController::HandleRewardedAdOpening);
  rewardedAd->OnAdFailedToShow += game::posted(*this, &AdController::HandleRewardedAdFailedToShow);
  rewardedAd->OnUserEarnedReward += game::posted(*this, &AdController::HandleUserEarnedReward);
  rewardedAd->OnAdClosed += game::posted(*this, &AdController::HandleRewardedAdClosed);
  rewardedAd->loadAd(CreateAdRequest());
}

// Unlike the other ads, this one reaches its field only when adLoadCallback runs, so a request
// leaves rewardedInterstitialAd unchanged until then.
void AdController::RequestAndLoadRewardedInterstitialAd() {
  a::AdRequest request = CreateAdRequest();
  networkA().loadRewardedInterstitialAd(RewardedInterstitialId, request, game::posted(*this, &AdController::adLoadCallback));
}

void AdController::adLoadCallback(std::shared_ptr<a::RewardedInterstitialAd> ad, std::optional<std::string> error) {
  // A failed load leaves the field as it was and logs nothing.
  if (error) return;
  rewardedInterstitialAd = ad;
  rewardedInterstitialAd->OnAdFailedToPresentFullScreenContent += game::posted(*this, &AdController::HandleAdFailedToPresent);
  rewardedInterstitialAd->OnAdDidPresentFullScreenContent += game::posted(*this, &AdController::HandleAdDidPresent);
  rewardedInterstitialAd->OnAdDidDismissFullScreenContent += game::posted(*this, &AdController::HandleAdDidDismiss);
  rewardedInterstitialAd->OnPaidEvent += game::posted(*this, &AdController::HandlePaidEvent);
}

// --- Showing ---------------------------------------------------------------------------------

bool AdController::interstitialLoaded() const { return interstitialAd && interstitialAd->isLoaded(); }

// The rules are tried in order and the log names the first that holds the ad back.
bool AdController::fullScreenAllowed(const char* what) {
  const char* rule = nullptr;
  // The quiet start runs on the run clock, which also counts paused frames, while the spacing
  // below uses game time. The 1e-9 absorbs rounding in the summed steps: with quietStart 120, a
  // run time of 119.9 is held back and 119.9999999999 passes. With spacing 60 and an ask at 100,
  // 159 is too soon and 160 passes. askedAny_ keeps the initial lastAskedAt_ of 0 from counting as
  // an ask.
  if (world().clocks().runTime() + 1e-9 < pacing.quietStart) rule = "the first minutes of play";
  else if (askedAny_ && world().time() - lastAskedAt_ + 1e-9 < pacing.spacing) rule = "too soon after the last one";
  else if (celebrating_ && pacing.quietWhileCelebrating) rule = "the final screen is celebrating";
  if (!rule) return true;
  log(std::string("full-screen ad held back: ") + rule + " (" + what + ")");
  return false;
}

// Counted when asked rather than when the ad appears, so that two asks in one frame cannot both
// pass; a show the network then fails only waits the spacing out.
void AdController::fullScreenAsked() {
  askedAny_ = true;
  lastAskedAt_ = world().time();
}

void AdController::ShowInterstitialAd() {
  if (!fullScreenAllowed("ShowInterstitialAd")) return;
  if (interstitialLoaded()) {
    fullScreenAsked();
    interstitialAd->show();
  } else {
    // Nothing is shown this time and no ask is recorded, so the next try need not wait for the
    // spacing.
    RequestAndLoadInterstitialAd();
  }
}

void AdController::ShowBInterstitial() {
  if (!fullScreenAllowed("ShowBInterstitial")) return;
  // Readiness is not checked here, so the ask counts even if network B has nothing to show.
  fullScreenAsked();
  networkB().show();
}

// Network B has first choice and network A is the fallback. With neither ready, only network A is
// asked to load.
void AdController::ShowBOrAInterstitial() {
  if (!fullScreenAllowed("ShowBOrAInterstitial")) return;
  if (networkB().isReady()) {
    fullScreenAsked();
    networkB().show();
  } else if (interstitialLoaded()) {
    fullScreenAsked();
    interstitialAd->show();
  } else {
    RequestAndLoadInterstitialAd();
  }
}

void AdController::ShowAOrBInterstitial() {
  if (!fullScreenAllowed("ShowAOrBInterstitial")) return;
  if (interstitialLoaded()) {
    log("interstitial loaded");
    fullScreenAsked();
    interstitialAd->show();
    return;
  }
  if (networkB().isReady()) {
    fullScreenAsked();
    networkB().show();
  } else {
    log("interstitial not loaded");
  }
  // Reached whenever network A had nothing loaded, even if network B was just asked to show, so
  // that network A may be ready next time.
  RequestAndLoadInterstitialAd();
}

// The rewarded shows are the player's own choice, never pushed at a break: the pacing does not
// hold them back, but the next interstitial waits its spacing after one.
void AdController::ShowRewardedAd(std::string userreward) {
  // A null pointer means that no ad was ever requested; the wanted reward is then dropped and the
  // player has to ask again. A set pointer does not prove that the ad has loaded.
  if (!rewardedAd) {
    RequestAndLoadRewardedAd();
    return;
  }
  // Stored before show(), so that the reward is in place when the earned event arrives.
  reward = std::move(userreward);
  fullScreenAsked();
  rewardedAd->show();
}

void AdController::ShowRewardedInterstitialAd(std::string userreward) {
  if (rewardedInterstitialAd) {
    reward = std::move(userreward);
    fullScreenAsked();
    rewardedInterstitialAd->show(game::posted(*this, &AdController::userEarnedRewardCallback));
  }
  // Runs in both cases: to fetch a first ad, or a replacement for the one just shown.
  RequestAndLoadRewardedInterstitialAd();
}

void AdController::ShowBRewarded(std::string userreward) {
  // Asks about the rewarded placement itself, where the interstitial paths call isReady() without
  // one.
  if (networkB().isReady(BRewardedId)) {
    reward = std::move(userreward);
    fullScreenAsked();
    networkB().show(BRewardedId);
  } else {
    log("network B rewarded ad is not ready");
  }
}

// --- Rewards and events ----------------------------------------------------------------------

void AdController::rewardCheck() {
  // Matches the exact text only, and any other reward is cleared without a line. Clearing makes a
  // reward count once: after "100 coins" is logged, a second event finds an empty string and logs
  // nothing.
  if (reward == "100 coins") log(" give 100 coins to player");
  reward.clear();
}

void AdController::HandleOnAdLoaded(const a::AdArgs&) { log("HandleAdLoaded event received"); }
void AdController::HandleOnAdFailedToLoad(const a::AdFailedArgs& args) {
  log("HandleFailedToReceiveAd event received with message: " + args.message);
}
void AdController::HandleOnAdOpened(const a::AdArgs&) { log("HandleAdOpened event received"); }
void AdController::HandleOnAdClosed(const a::AdArgs&) { log("HandleAdClosed event received"); }
void AdController::HandleOnAdLeavingApplication(const a::AdArgs&) { log("HandleAdLeavingApplication event received"); }

void AdController::HandleRewardedAdLoaded(const a::AdArgs&) { log("HandleRewardedAdLoaded event received"); }
void AdController::HandleRewardedAdFailedToLoad(const a::AdFailedArgs& args) {
  log("HandleRewardedAdFailedToLoad event received with message: " + args.message);
}
void AdController::HandleRewardedAdOpening(const a::AdArgs&) { log("HandleRewardedAdOpening event received"); }
void AdController::HandleRewardedAdFailedToShow(const a::AdFailedArgs& args) {
  log("HandleRewardedAdFailedToShow event received with message: " + args.message);
}
void AdController::HandleUserEarnedReward(const a::Reward& args) {
  // What is given depends on the text stored by the show call; the network's amount and type are
  // only logged.
  rewardCheck();
  char amount[32];
  // Drops trailing zeros, so 10.0 prints as 10 and 0.5 stays 0.5. The longest result, with sign,
  // 15 digits and exponent, fits well within 32 characters.
  std::snprintf(amount, sizeof amount, "%.15G", args.amount);  // general number format
  log("HandleRewardedAdRewarded event received for " + std::string(amount) + " " + args.type);
}
void AdController::HandleRewardedAdClosed(const a::AdArgs&) { log("HandleRewardedAdClosed event received"); }

void AdController::HandleAdFailedToPresent(const a::AdFailedArgs&) { log("Rewarded interstitial ad has failed to present."); }
void AdController::HandleAdDidPresent(const a::AdArgs&) { log("Rewarded interstitial ad has presented."); }
void AdController::HandleAdDidDismiss(const a::AdArgs&) { log("Rewarded interstitial ad has dismissed presentation."); }
void AdController::HandlePaidEvent(const a::PaidArgs&) {
  rewardCheck();
  log("Rewarded interstitial ad has received a paid event.");
}
void AdController::userEarnedRewardCallback(const a::Reward&) {}

void AdController::OnBAdsReady(const std::string&) {}
void AdController::OnBAdsDidError(const std::string&) {}
void AdController::OnBAdsDidStart(const std::string&) {}
// Only a finished ad leads to rewardCheck; after a failed or skipped one `reward` keeps its text
// until a later show overwrites it or a later event uses it.
void AdController::OnBAdsDidFinish(const std::string&, b::ShowResult result) {
  switch (result) {
    case b::ShowResult::Failed: logWarning("The ad did not finish due to an error."); break;
    case b::ShowResult::Skipped: break;
    case b::ShowResult::Finished: rewardCheck(); break;
  }
}
