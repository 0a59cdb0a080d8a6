#include "game/ads/Ads_scene.h"

#include "engine/core/utf8.h"
#include "engine/scene/components.h"
#include "engine/world/world.h"
#include "game/ads/AdController.h"

namespace {
// The reward the scene's rewarded buttons ask for: the one name the controller grants.
const char* const kCoins = "100 coins";
constexpr size_t kMaxStatusBytes = 160;

template <class F>
void withController(F&& f) {
  if (AdController* ads = AdController::Instance().get()) f(*ads);
}
}  // namespace

void Ads_scene::frame() {
  const auto& lines = world().log().lines();
  if (lines.size() == seen_) return;
  seen_ = lines.size();
  // A line can be as long as what it quotes (an object name from a script): the status line
  // shows its start.
  find("Status").uiText().text = eng::shortenUtf8(lines.back().text, kMaxStatusBytes);
}

void Ads_scene::ShowInterstitialAdBtnAction() { withController([](AdController& a) { a.ShowInterstitialAd(); }); }
void Ads_scene::ShowBInterstitialBtnAction() { withController([](AdController& a) { a.ShowBInterstitial(); }); }
void Ads_scene::ShowBOrAInterstitialBtnAction() { withController([](AdController& a) { a.ShowBOrAInterstitial(); }); }
void Ads_scene::ShowAOrBInterstitialBtnAction() { withController([](AdController& a) { a.ShowAOrBInterstitial(); }); }
void Ads_scene::ShowRewardedAdBtnAction() { withController([](AdController& a) { a.ShowRewardedAd(kCoins); }); }
void Ads_scene::ShowRewardedInterstitialAdBtnAction() {
  withController([](AdController& a) { a.ShowRewardedInterstitialAd(kCoins); });
}
void Ads_scene::ShowBRewardedBtnAction() { withController([](AdController& a) { a.ShowBRewarded(kCoins); }); }
void Ads_scene::Back_buttonBtnAction() { loadScene(0); }
