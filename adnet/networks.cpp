#include "adnet/networks.h"

namespace adnet {

namespace {

// No network at all: objects are made, loads never answer, nothing is ever ready.
class OfflineBanner final : public a::BannerView {
  void loadAd(const a::AdRequest&) override {}
  void destroy() override {}
};
class OfflineInterstitial final : public a::InterstitialAd {
  void loadAd(const a::AdRequest&) override {}
  bool isLoaded() const override { return false; }
  void show() override {}
  void destroy() override {}
};
class OfflineRewarded final : public a::RewardedAd {
  void loadAd(const a::AdRequest&) override {}
  bool isLoaded() const override { return false; }
  void show() override {}
};
class OfflineLoader final : public a::AdLoader {
  void loadAd(const a::AdRequest&) override {}
};

// The create calls return objects and not null, so game code can subscribe and call load as usual.
// A rewarded interstitial's completion is dropped uncalled, so nothing may block on it.
class OfflineA final : public a::Sdk {
  void initialize(const std::string&, const a::ChildDirectedTags&) override {}
  void setiOSAppPauseOnBackground(bool) override {}
  void setRequestConfiguration(const a::RequestConfiguration&) override {}
  std::shared_ptr<a::BannerView> createBannerView(const std::string&, a::AdSize, a::AdPosition) override {
    return std::make_shared<OfflineBanner>();
  }
  std::shared_ptr<a::InterstitialAd> createInterstitialAd(const std::string&) override {
    return std::make_shared<OfflineInterstitial>();
  }
  std::shared_ptr<a::RewardedAd> createRewardedAd(const std::string&) override {
    return std::make_shared<OfflineRewarded>();
  }
  void loadRewardedInterstitialAd(const std::string&, const a::AdRequest&, a::RewardedInterstitialLoaded) override {}
  std::shared_ptr<a::AdLoader> createAdLoader(const std::string&, a::NativeAdType) override {
    return std::make_shared<OfflineLoader>();
  }
};

class OfflineB final : public b::Sdk {
  void initialize(const std::string&, bool, bool) override {}
  void addListener(std::shared_ptr<b::Listener>) override {}
  void removeListener(const b::Listener*) override {}
  bool isReady() const override { return false; }
  bool isReady(const std::string&) const override { return false; }
  void show() override {}
  void show(const std::string&) override {}
};

}  // namespace

Networks::Networks()
    : offlineA_(std::make_unique<OfflineA>()), offlineB_(std::make_unique<OfflineB>()), a_(offlineA_.get()),
      b_(offlineB_.get()) {}

Networks::~Networks() = default;

// Both pointers are set on each call: use(&x, nullptr) selects x for A and puts B offline, even if
// B had a real SDK before.
void Networks::use(a::Sdk* networkA, b::Sdk* networkB) {
  a_ = networkA ? networkA : offlineA_.get();
  b_ = networkB ? networkB : offlineB_.get();
}

}  // namespace adnet
