#pragma once
// Fills a panel with a native ad of network A: asks every 2 s while the panel is hidden, shows
// it with the ad's images and texts once one loads, hides it again when a load fails.
#include <memory>
#include <string>

#include "adnet/network_a.h"
#include "adnet/networks.h"
#include "engine/world/behaviour.h"
#include "game/ads/ChildDirectedSettings.h"

class NativeAdPanel : public eng::Behaviour {
 public:
  NativeAdPanel() = default;  // with no networks: its hooks fail under the failure rule
  explicit NativeAdPanel(adnet::Networks& networks) : networks_(&networks) {}

  static eng::BehaviourRef<NativeAdPanel> Instance() { return instance; }

  std::string AppId;
  std::string NativeAdId;
  eng::GameObject NativePanelChild;  // active exactly while an ad is on show
  eng::GameObject adIcon, BodyImage, adChoices;  // image elements
  eng::GameObject adHeadline, adCallToAction, adAdvertiser;  // text elements
  std::shared_ptr<adnet::a::NativeAd> adNative;
  ChildDirectedSettings childDirected;  // on its initialisation and every request

  void created() override;
  void started() override;

 private:
  static inline eng::BehaviourRef<NativeAdPanel> instance;

  adnet::Networks* networks_ = nullptr;
  adnet::a::Sdk& networkA() const { return adnet::handed(networks_, "NativeAdPanel").networkA(); }

  void Requestnative();
  // No test devices; the child-directed tags, as on every request of the game.
  adnet::a::AdRequest AdRequestBuild() const { return adnet::a::AdRequest().setTags(childDirected.networkA); }
  void DisplayAd();
  void HandleOnNativeAdLoaded(const adnet::a::NativeAdArgs& args);
  void HandleNativeAdFailedToLoad(const adnet::a::AdFailedArgs& args);

  ENG_REFLECT(NativeAdPanel, ENG_FIELD(AppId), ENG_FIELD(NativeAdId), ENG_FIELD(NativePanelChild), ENG_FIELD(adIcon),
              ENG_FIELD(BodyImage), ENG_FIELD(adChoices), ENG_FIELD(adHeadline), ENG_FIELD(adCallToAction),
              ENG_FIELD(adAdvertiser))
};
