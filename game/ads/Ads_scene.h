#pragma once
#include "engine/world/behaviour.h"

// The "ads" scene: a button for every show operation of the ad controller and a native panel,
// so that a person or a script can try every path. The status line shows the last log line.
class Ads_scene : public eng::Behaviour {
 public:
  void frame() override;

 private:
  void ShowInterstitialAdBtnAction();
  void ShowBInterstitialBtnAction();
  void ShowBOrAInterstitialBtnAction();
  void ShowAOrBInterstitialBtnAction();
  void ShowRewardedAdBtnAction();
  void ShowRewardedInterstitialAdBtnAction();
  void ShowBRewardedBtnAction();
  void Back_buttonBtnAction();

  size_t seen_ = 0;

  ENG_REFLECT(Ads_scene, ENG_HANDLER(ShowInterstitialAdBtnAction), ENG_HANDLER(ShowBInterstitialBtnAction),
              ENG_HANDLER(ShowBOrAInterstitialBtnAction), ENG_HANDLER(ShowAOrBInterstitialBtnAction),
              ENG_HANDLER(ShowRewardedAdBtnAction), ENG_HANDLER(ShowRewardedInterstitialAdBtnAction),
              ENG_HANDLER(ShowBRewardedBtnAction), ENG_HANDLER(Back_buttonBtnAction))
};
