#pragma once
// Network A's SDK as the game sees it: banners, interstitials, rewarded ads, rewarded
// interstitials and native ads. The sandbox implements it here; a real binding (JNI on Android)
// implements the same classes. Events and completions may arrive on any thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "adnet/event.h"
#include "engine/scene/game_object.h"

namespace adnet::a {

// The id the network gives its own emulator in test-device lists.
inline constexpr const char* kSimulatorId = "SIMULATOR";

// The tags an app for children sets, globally and on each request: treat the app as directed
// at children, treat its user as under the age of consent, and serve only ads for general
// audiences. Unspecified leaves the network to decide.
enum class TagForChildDirectedTreatment { Unspecified, True, False };
enum class TagForUnderAgeOfConsent { Unspecified, True, False };
enum class MaxAdContentRating { Unspecified, G, PG, T, MA };

struct ChildDirectedTags {
  TagForChildDirectedTreatment tagForChildDirectedTreatment = TagForChildDirectedTreatment::Unspecified;
  TagForUnderAgeOfConsent tagForUnderAgeOfConsent = TagForUnderAgeOfConsent::Unspecified;
  MaxAdContentRating maxAdContentRating = MaxAdContentRating::Unspecified;
  bool operator==(const ChildDirectedTags&) const = default;
  // All three set for a child.
  bool childDirected() const {
    return tagForChildDirectedTreatment == TagForChildDirectedTreatment::True &&
           tagForUnderAgeOfConsent == TagForUnderAgeOfConsent::True && maxAdContentRating == MaxAdContentRating::G;
  }
};

struct RequestConfiguration {
  std::vector<std::string> testDeviceIds;
  ChildDirectedTags tags;
};

// One ad request; every load takes its own.
class AdRequest {
 public:
  AdRequest& addTestDevice(std::string id) {
    testDevices_.push_back(std::move(id));
    return *this;
  }
  AdRequest& setTags(const ChildDirectedTags& tags) {
    tags_ = tags;
    return *this;
  }
  const std::vector<std::string>& testDevices() const { return testDevices_; }
  const ChildDirectedTags& tags() const { return tags_; }

 private:
  std::vector<std::string> testDevices_;
  ChildDirectedTags tags_;
};

// Banner sizes: the full-width adaptive one leaves the height to the network.
struct AdSize {
  bool fullWidth = false;
  int width = 320, height = 50;  // fixed sizes only
  static AdSize fullWidthAdaptive() { return AdSize{true, 0, 0}; }
};

enum class AdPosition { Top, Bottom };

struct AdArgs {};
struct AdFailedArgs {
  std::string message;
};
struct Reward {
  std::string type;
  double amount = 0;
};
struct AdValue {
  int64_t valueMicros = 0;
  std::string currencyCode;
};
struct PaidArgs {
  AdValue value;
};

// An image of a native ad: an asset the engine draws.
using Texture = std::string;

class BannerView {
 public:
  virtual ~BannerView() = default;
  virtual void loadAd(const AdRequest& request) = 0;
  virtual void destroy() = 0;

  Event<AdArgs> OnAdLoaded;
  Event<AdFailedArgs> OnAdFailedToLoad;
  Event<AdArgs> OnAdOpening;
  Event<AdArgs> OnAdClosed;
  Event<AdArgs> OnAdLeavingApplication;
};

class InterstitialAd {
 public:
  virtual ~InterstitialAd() = default;
  virtual void loadAd(const AdRequest& request) = 0;
  virtual bool isLoaded() const = 0;
  virtual void show() = 0;
  virtual void destroy() = 0;

  Event<AdArgs> OnAdLoaded;
  Event<AdFailedArgs> OnAdFailedToLoad;
  Event<AdArgs> OnAdOpening;
  Event<AdArgs> OnAdClosed;
  Event<AdArgs> OnAdLeavingApplication;
};

class RewardedAd {
 public:
  virtual ~RewardedAd() = default;
  virtual void loadAd(const AdRequest& request) = 0;
  virtual bool isLoaded() const = 0;
  virtual void show() = 0;

  Event<AdArgs> OnAdLoaded;
  Event<AdFailedArgs> OnAdFailedToLoad;
  Event<AdArgs> OnAdOpening;
  Event<AdFailedArgs> OnAdFailedToShow;
  Event<Reward> OnUserEarnedReward;
  Event<AdArgs> OnAdClosed;
};

class RewardedInterstitialAd {
 public:
  virtual ~RewardedInterstitialAd() = default;
  virtual void show(std::function<void(const Reward&)> onReward) = 0;

  Event<AdFailedArgs> OnAdFailedToPresentFullScreenContent;
  Event<AdArgs> OnAdDidPresentFullScreenContent;
  Event<AdArgs> OnAdDidDismissFullScreenContent;
  Event<PaidArgs> OnPaidEvent;
};
// The load's answer: the ad, or an error text.
using RewardedInterstitialLoaded =
    std::function<void(std::shared_ptr<RewardedInterstitialAd> ad, std::optional<std::string> error)>;

class NativeAd {
 public:
  virtual ~NativeAd() = default;
  virtual std::vector<Texture> imageTextures() const = 0;
  virtual Texture iconTexture() const = 0;
  virtual Texture adChoicesLogoTexture() const = 0;
  virtual std::string headlineText() const = 0;
  virtual std::string callToActionText() const = 0;
  virtual std::string advertiserText() const = 0;
  // Which scene objects show which part, for the network's view and click tracking.
  virtual bool registerImageGameObjects(const std::vector<eng::GameObject>& objects) = 0;
  virtual bool registerIconImageGameObject(eng::GameObject object) = 0;
  virtual bool registerAdChoicesLogoGameObject(eng::GameObject object) = 0;
  virtual bool registerHeadlineTextGameObject(eng::GameObject object) = 0;
  virtual bool registerCallToActionTextGameObject(eng::GameObject object) = 0;
  virtual bool registerAdvertiserTextGameObject(eng::GameObject object) = 0;
};

struct NativeAdArgs {
  std::shared_ptr<NativeAd> nativeAd;
};

enum class NativeAdType { Native };

class AdLoader {
 public:
  virtual ~AdLoader() = default;
  virtual void loadAd(const AdRequest& request) = 0;

  Event<NativeAdArgs> OnNativeAdLoaded;
  Event<AdFailedArgs> OnAdFailedToLoad;
};

class Sdk {
 public:
  virtual ~Sdk() = default;
  // The tags go with the application id, so the network treats the app as for children from
  // its first request.
  virtual void initialize(const std::string& applicationId, const ChildDirectedTags& tags) = 0;
  // iOS only: whether the app pauses while an ad is up. Recorded, no effect here.
  virtual void setiOSAppPauseOnBackground(bool pause) = 0;
  virtual void setRequestConfiguration(const RequestConfiguration& config) = 0;

  virtual std::shared_ptr<BannerView> createBannerView(const std::string& adUnitId, AdSize size, AdPosition position) = 0;
  virtual std::shared_ptr<InterstitialAd> createInterstitialAd(const std::string& adUnitId) = 0;
  virtual std::shared_ptr<RewardedAd> createRewardedAd(const std::string& adUnitId) = 0;
  virtual void loadRewardedInterstitialAd(const std::string& adUnitId, const AdRequest& request,
                                          RewardedInterstitialLoaded completion) = 0;
  virtual std::shared_ptr<AdLoader> createAdLoader(const std::string& adUnitId, NativeAdType type) = 0;
};

}  // namespace adnet::a
