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

OfflineA g_offlineA;
OfflineB g_offlineB;
a::Sdk* g_a = &g_offlineA;
b::Sdk* g_b = &g_offlineB;

}  // namespace

a::Sdk& networkA() { return *g_a; }
b::Sdk& networkB() { return *g_b; }

void install(a::Sdk* networkA, b::Sdk* networkB) {
  g_a = networkA ? networkA : &g_offlineA;
  g_b = networkB ? networkB : &g_offlineB;
}

}  // namespace adnet
