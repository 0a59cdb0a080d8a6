/*
 * Runs a repeating request whose loader callbacks return through game::posted, so the handlers
 * change the scene on the main thread. NativePanelChild's active state steers the loop: while it
 * is hidden each tick asks for an ad, and once DisplayAd activates it the ticks do nothing. A
 * failure handler hides it, which lets the loop ask again.
 */
#include "game/ads/NativeAdPanel.h"

#include "adnet/networks.h"
#include "engine/scene/components.h"
#include "game/ads/posted.h"

using namespace adnet;

void NativeAdPanel::created() { instance = this; }

void NativeAdPanel::started() {
  networkA().initialize(AppId, childDirected.networkA);
  // A panel that is already active at the start never gets the loop, even if it is hidden later.
  if (!NativePanelChild.activeSelf()) invokeRepeating("Requestnative", 0.5, 2, [this] { Requestnative(); });
}

void NativeAdPanel::Requestnative() {
  if (NativePanelChild.activeSelf()) return;
  std::shared_ptr<a::AdLoader> loader = networkA().createAdLoader(NativeAdId, a::NativeAdType::Native);
  // Both handlers are attached before loadAd, so an early answer cannot be missed.
  loader->OnNativeAdLoaded += game::posted(*this, &NativeAdPanel::HandleOnNativeAdLoaded);
  loader->OnAdFailedToLoad += game::posted(*this, &NativeAdPanel::HandleNativeAdFailedToLoad);
  loader->loadAd(AdRequestBuild());
}

void NativeAdPanel::HandleOnNativeAdLoaded(const a::NativeAdArgs& args) {
  // Stored first, because DisplayAd reads the ad only through this field.
  adNative = args.nativeAd;
  DisplayAd();
}

void NativeAdPanel::DisplayAd() {
  NativePanelChild.setActive(true);
  std::vector<a::Texture> images = adNative->imageTextures();
  a::Texture icon = adNative->iconTexture();
  a::Texture choices = adNative->adChoicesLogoTexture();
  // front() needs an element; an ad without images leaves BodyImage's texture as it was.
  if (!images.empty()) {
    BodyImage.uiImage().texture = images.front();
    adNative->registerImageGameObjects({BodyImage});
  }
  std::string headline = adNative->headlineText();
  std::string callToAction = adNative->callToActionText();
  std::string advertiser = adNative->advertiserText();
  adIcon.uiImage().texture = icon;
  adChoices.uiImage().texture = choices;
  adHeadline.uiText().text = headline;
  adAdvertiser.uiText().text = advertiser;
  adCallToAction.uiText().text = callToAction;
  adNative->registerIconImageGameObject(adIcon);
  adNative->registerAdChoicesLogoGameObject(adChoices);
  adNative->registerHeadlineTextGameObject(adHeadline);
  adNative->registerCallToActionTextGameObject(adCallToAction);
  adNative->registerAdvertiserTextGameObject(adAdvertiser);
}

void NativeAdPanel::HandleNativeAdFailedToLoad(const a::AdFailedArgs& args) {
  std::string text = "Native ad failed to load: " + args.message;
  log(text);
  adHeadline.uiText().text = text;
  NativePanelChild.setActive(false);
}
