#pragma once
// The sandbox networks' ads on the screen, drawn by the engine over the game: a banner strip
// once a banner has loaded, and one full-screen ad at a time (network A's interstitial with a
// close button, its rewarded ads with a countdown, network B's ad with skip). Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "adnet/network_a.h"
#include "adnet/sandbox_settings.h"
#include "engine/overlay/overlay.h"

namespace eng {
class Pointer;
}

namespace adnet {

// A banner view as the screen sees it.
class ShownBanner {
 public:
  virtual ~ShownBanner() = default;
  // Loaded and not destroyed; the most recently loaded such banner is the one on the screen.
  virtual bool onScreen() const = 0;
  virtual uint64_t loadedOrder() const = 0;
  virtual a::AdPosition position() const = 0;
  virtual std::string adUnitId() const = 0;
  virtual void tapped(double now) = 0;
};

enum class Ended { Closed, Skipped, Finished };

struct FullScreenAd {
  enum class Look { NetworkA, NetworkB };
  Look look = Look::NetworkA;
  std::string title;  // "Interstitial", "Rewarded", ...
  std::string art;    // image asset
  ShowSettings show;
  bool rewarded = false;   // counts down to a reward
  bool skippable = false;  // network B: skip until the end
  // Each gets the run time it happened at.
  std::function<void(double)> onReward;  // once, when watched to the end
  std::function<void(double, Ended)> onEnd;
  std::function<void(double)> onClick;  // a tap on the ad itself
};

// Where things are, for drawing and for taps alike.
struct FullScreenLayout {
  eng::ScreenRect close, skip, art, badge, countdown, progress;
};

class TestAdScreen {
 public:
  explicit TestAdScreen(bool autoOutcomes) : auto_(autoOutcomes) {}

  void addBanner(std::weak_ptr<ShownBanner> banner);
  // False, showing nothing, while another full-screen ad is up.
  bool present(FullScreenAd ad, double now);
  bool fullScreenUp() const { return current_ != nullptr; }
  const FullScreenAd* current() const { return current_.get(); }
  // Whether a full-screen ad of this network appeared less than `seconds` before `now` (the
  // one up counts). Each network knows only its own ads, as real ones do.
  bool shownWithin(FullScreenAd::Look network, double seconds, double now) const;
  // Seconds the full-screen ad has been up, 0 without one.
  double shownFor(double now) const { return current_ ? now - shownAt_ : 0; }

  void update(double now, const eng::Pointer& pointer, int screenW, int screenH);
  bool tookPointer() const { return took_; }
  // The button a tap ends the full-screen ad with now: skip before the end of a skippable ad,
  // close otherwise. False without a full-screen ad.
  bool dismissRect(int screenW, int screenH, eng::ScreenRect& out) const;
  void draw(eng::Canvas& canvas) const;

  // The banner strip's height for a screen: full width, height chosen for the device.
  static int bannerHeight(int screenW, int screenH);
  static FullScreenLayout layout(int screenW, int screenH);
  // The banner on the screen now, or null.
  std::shared_ptr<ShownBanner> shownBanner() const;
  eng::ScreenRect bannerRect(const ShownBanner& b, int screenW, int screenH) const;

 private:
  void end(double now, Ended how);

  bool auto_;
  std::vector<std::weak_ptr<ShownBanner>> banners_;
  std::unique_ptr<FullScreenAd> current_;
  double shownAt_ = 0, now_ = 0;
  // The last show of each network (by look), for its pacing.
  double lastShownAt_[2] = {0, 0};
  bool shownAny_[2] = {false, false};
  bool rewardGiven_ = false;
  bool took_ = false;
  bool pressOnBanner_ = false;
};

}  // namespace adnet
