#pragma once
// The game's one ad service: network B by placement, network A's banner, interstitial, rewarded
// ad and rewarded interstitial. It survives scene loads; copies destroy themselves.
#include <memory>
#include <optional>
#include <string>

#include "adnet/network_a.h"
#include "adnet/network_b.h"
#include "adnet/networks.h"
#include "engine/world/behaviour.h"
#include "game/ads/ChildDirectedSettings.h"

class AdController : public eng::Behaviour {
 public:
  AdController() = default;  // with no networks: its hooks fail under the failure rule
  explicit AdController(adnet::Networks& networks, FullScreenAdPacing pacing = {})
      : pacing(pacing), networks_(&networks) {}
  static eng::BehaviourRef<AdController> Instance() { return instance; }

  // Settings (the scene sets the ad unit ids; the others have placeholders).
  bool IsBTestAds = true;
  std::string BGameId = "1234567";
  std::string BInterstitialId = "b-interstitial-placement";
  std::string BRewardedId = "b-rewarded-placement";
  std::string BannerId;
  std::string InterstitiaId;
  std::string RewardedId;
  std::string RewardedInterstitialId;
  std::string TestingDeviceId = "6f1d2c3b-8a4e-4b7d-9c2a-5e0f1a3b7d94";
  std::string reward;
  // What the networks are told about the players (not a scene field: the game is for children).
  ChildDirectedSettings childDirected;
  // When a full-screen ad may show at all (not a scene field: no scene may turn it off).
  FullScreenAdPacing pacing;

  // Run-time state.
  std::shared_ptr<adnet::a::BannerView> bannerView;
  std::shared_ptr<adnet::a::InterstitialAd> interstitialAd;
  std::shared_ptr<adnet::a::RewardedAd> rewardedAd;
  std::shared_ptr<adnet::a::RewardedInterstitialAd> rewardedInterstitialAd;

  void created() override;
  void started() override;
  void destroyed() override;

  void LoadAllAds();
  void RequestBannerAd();
  void DestroyBannerAd();
  void RequestAndLoadInterstitialAd();
  void DestroyInterstitialAd();
  void RequestAndLoadRewardedAd();
  void RequestAndLoadRewardedInterstitialAd();

  void ShowInterstitialAd();
  void ShowBInterstitial();
  void ShowBOrAInterstitial();
  void ShowAOrBInterstitial();
  // The reward name travels with the call: Ads_scene passes "100 coins" to this method and the two
  // after it.
  void ShowRewardedAd(std::string userreward);
  void ShowRewardedInterstitialAd(std::string userreward);
  void ShowBRewarded(std::string userreward);

  // The final screen, while it celebrates: no full-screen ad over it.
  void Celebrating(bool on) { celebrating_ = on; }

 private:
  class BListener;
  // Inline, so the header itself defines the one reference that all instances share.
  static inline eng::BehaviourRef<AdController> instance;

  adnet::Networks* networks_ = nullptr;
  // Goes through networks_ on every call instead of holding an Sdk reference, so a controller made
  // without networks can still be constructed and fails only on use.
  adnet::a::Sdk& networkA() const { return adnet::handed(networks_, "AdController").networkA(); }
  adnet::b::Sdk& networkB() const { return adnet::handed(networks_, "AdController").networkB(); }

  adnet::a::AdRequest CreateAdRequest() const;
  bool interstitialLoaded() const;
  // Whether the game's pacing lets a full-screen ad show now; when not, one line names the rule
  // and the networks are not asked. `what` names the operation.
  bool fullScreenAllowed(const char* what);
  // A network was asked to show a full-screen ad.
  void fullScreenAsked();
  bool celebrating_ = false;
  bool askedAny_ = false;
  double lastAskedAt_ = 0;  // game time
  void rewardCheck();
  void adLoadCallback(std::shared_ptr<adnet::a::RewardedInterstitialAd> ad, std::optional<std::string> error);

  // Network A: banner and interstitial.
  void HandleOnAdLoaded(const adnet::a::AdArgs&);
  void HandleOnAdFailedToLoad(const adnet::a::AdFailedArgs& args);
  void HandleOnAdOpened(const adnet::a::AdArgs&);
  void HandleOnAdClosed(const adnet::a::AdArgs&);
  void HandleOnAdLeavingApplication(const adnet::a::AdArgs&);
  // Rewarded ad.
  void HandleRewardedAdLoaded(const adnet::a::AdArgs&);
  void HandleRewardedAdFailedToLoad(const adnet::a::AdFailedArgs& args);
  void HandleRewardedAdOpening(const adnet::a::AdArgs&);
  void HandleRewardedAdFailedToShow(const adnet::a::AdFailedArgs& args);
  void HandleUserEarnedReward(const adnet::a::Reward& args);
  void HandleRewardedAdClosed(const adnet::a::AdArgs&);
  // Rewarded interstitial.
  void HandleAdFailedToPresent(const adnet::a::AdFailedArgs& args);
  void HandleAdDidPresent(const adnet::a::AdArgs&);
  void HandleAdDidDismiss(const adnet::a::AdArgs&);
  void HandlePaidEvent(const adnet::a::PaidArgs& args);
  void userEarnedRewardCallback(const adnet::a::Reward& reward);
  // Network B's listener.
  void OnBAdsReady(const std::string& placementId);
  void OnBAdsDidError(const std::string& message);
  void OnBAdsDidStart(const std::string& placementId);
  void OnBAdsDidFinish(const std::string& placementId, adnet::b::ShowResult result);

  // A shared_ptr can hold the still incomplete BListener because its deleter is fixed when the
  // object is made; a unique_ptr would need the full type wherever the controller is destroyed.
  std::shared_ptr<BListener> listener_;

  // The three show methods that take a reward string are not listed, so Ads_scene wraps them in
  // handlers without arguments.
  ENG_REFLECT(AdController, ENG_FIELD(IsBTestAds), ENG_FIELD(BGameId), ENG_FIELD(BInterstitialId), ENG_FIELD(BRewardedId),
              ENG_FIELD(BannerId), ENG_FIELD(InterstitiaId), ENG_FIELD(RewardedId), ENG_FIELD(RewardedInterstitialId),
              ENG_FIELD(TestingDeviceId), ENG_FIELD(reward), ENG_HANDLER(LoadAllAds), ENG_HANDLER(RequestBannerAd),
              ENG_HANDLER(DestroyBannerAd), ENG_HANDLER(RequestAndLoadInterstitialAd), ENG_HANDLER(DestroyInterstitialAd),
              ENG_HANDLER(RequestAndLoadRewardedAd), ENG_HANDLER(RequestAndLoadRewardedInterstitialAd),
              ENG_HANDLER(ShowInterstitialAd), ENG_HANDLER(ShowBInterstitial), ENG_HANDLER(ShowBOrAInterstitial),
              ENG_HANDLER(ShowAOrBInterstitial))
};
