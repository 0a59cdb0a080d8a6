/*
 * Keeps, times and draws the test ads: at most one full-screen ad, or else the newest banner that
 * is on the screen. present() puts a full-screen ad up, and update() then takes the time and the
 * pointer, gives the reward, handles taps and decides when the ad ends. draw() and dismissRect()
 * work from the time stored by the last update(), so update() has to run first in a frame. Taps
 * and drawing share layout() and bannerRect(), which keeps the drawn buttons and the areas that
 * react to them the same.
 */
#include "adnet/test_ads.h"

#include <algorithm>
#include <cmath>

#include "engine/core/pointer.h"

namespace adnet {

namespace {

// Seconds of tolerance for rounding in time differences: an elapsed 4.9999999995 already counts as
// 5.
constexpr double kSlack = 1e-9;
constexpr eng::Color kInk{0.17f, 0.13f, 0.09f, 1};
constexpr eng::Color kWhite{1, 1, 1, 1};
constexpr eng::Color kBadge{1.0f, 0.82f, 0.25f, 1};
constexpr eng::Color kBannerA{0.10f, 0.42f, 0.40f, 1};
constexpr eng::Color kScreenA{0.09f, 0.16f, 0.30f, 1};
constexpr eng::Color kScreenB{0.30f, 0.15f, 0.45f, 1};
constexpr eng::Color kTrack{1, 1, 1, 0.25f};

eng::Vec2 centre(const eng::ScreenRect& r) { return {r.x + r.w * 0.5f, r.y + r.h * 0.5f}; }

void pill(eng::Canvas& c, const eng::ScreenRect& r, eng::Color fill, const std::string& label, eng::Color ink) {
  c.fill(r, fill, r.h * 0.5f);
  c.text(label, centre(r), r.h * 0.42f, ink);
}

}  // namespace

int TestAdScreen::bannerHeight(int screenW, int screenH) {
  (void)screenW;
  // Eight percent of the height within limits: 720 gives 58, 300 gives 32 instead of 24, and 1440
  // gives 90 instead of 115.
  return std::clamp(static_cast<int>(std::lround(screenH * 0.08)), 32, 90);
}

FullScreenLayout TestAdScreen::layout(int w, int h) {
  float W = static_cast<float>(w), H = static_cast<float>(h);
  float m = H * 0.03f, button = H * 0.1f;
  FullScreenLayout l;
  l.close = {W - m - button, m, button, button};
  l.skip = {W - m - H * 0.24f, H * 0.85f, H * 0.24f, button};
  l.badge = {m, m, H * 0.22f, H * 0.075f};
  l.countdown = {W * 0.5f - H * 0.22f, m, H * 0.44f, H * 0.075f};
  l.art = {W * 0.2f, H * 0.15f, W * 0.6f, H * 0.55f};
  // Ends left of the skip button at any size. At 1280 by 720 the bar stops at x 872 and the button
  // starts at about 1086.
  l.progress = {W * 0.15f, H * 0.9f, W * 0.7f - H * 0.3f, H * 0.02f};
  return l;
}

void TestAdScreen::addBanner(std::weak_ptr<ShownBanner> banner) {
  // The screen does not own banners; entries whose owner has let go are dropped whenever another
  // is added.
  std::erase_if(banners_, [](auto& w) { return w.expired(); });
  banners_.push_back(std::move(banner));
}

std::shared_ptr<ShownBanner> TestAdScreen::shownBanner() const {
  std::shared_ptr<ShownBanner> best;
  for (auto& w : banners_)
    if (auto b = w.lock(); b && b->onScreen() && (!best || b->loadedOrder() > best->loadedOrder())) best = b;
  return best;
}

eng::ScreenRect TestAdScreen::bannerRect(const ShownBanner& b, int w, int h) const {
  float bh = static_cast<float>(bannerHeight(w, h));
  float y = b.position() == a::AdPosition::Top ? 0 : static_cast<float>(h) - bh;
  return {0, y, static_cast<float>(w), bh};
}

bool TestAdScreen::present(FullScreenAd ad, double now) {
  // The refused ad is discarded without its onEnd being called, so the caller must act on the
  // false.
  if (current_) return false;
  current_ = std::make_unique<FullScreenAd>(std::move(ad));
  shownAt_ = now;
  int n = static_cast<int>(current_->look);
  lastShownAt_[n] = now;
  // Tells a network that has shown nothing apart from one whose ad appeared at time 0.
  shownAny_[n] = true;
  rewardGiven_ = false;
  return true;
}

bool TestAdScreen::shownWithin(FullScreenAd::Look network, double seconds, double now) const {
  int n = static_cast<int>(network);
  // Counts from the moment the ad appeared, not from its end. For an ad shown at 10 and an
  // interval of 120, time 129 is within it and time 130 is not.
  return shownAny_[n] && now - lastShownAt_[n] + kSlack < seconds;
}

void TestAdScreen::end(double now, Ended how) {
  // The ad leaves the screen before anyone hears of it, so a handler may show the next one.
  std::unique_ptr<FullScreenAd> ad = std::move(current_);
  // The local pointer keeps the ad and its callbacks alive until the handler returns, even if the
  // handler presents another ad.
  if (ad->onEnd) ad->onEnd(now, how);
}

void TestAdScreen::update(double now, const eng::Pointer& pointer, int w, int h) {
  now_ = now;
  took_ = false;
  // The release that ends a press begun on a banner is claimed too, so that it counts as the ad's
  // and not the game's.
  if (pointer.releasedThisFrame() && pressOnBanner_) {
    pressOnBanner_ = false;
    took_ = true;
  }
  if (current_) {
    took_ = true;
    pressOnBanner_ = false;
    // Refers into current_, which end() destroys; that is why each end() below returns at once.
    FullScreenAd& ad = *current_;
    double elapsed = now - shownAt_;
    bool over = elapsed + kSlack >= ad.show.length;
    // Comes before the taps and the automatic endings, so an ad closed in the very frame its
    // countdown runs out still gives the reward first. The flag limits it to one reward per ad.
    if (ad.rewarded && over && !rewardGiven_) {
      rewardGiven_ = true;
      if (ad.onReward) ad.onReward(now);
    }
    if (pointer.pressedThisFrame()) {
      FullScreenLayout l = layout(w, h);
      eng::Vec2 p = pointer.screen();
      if (ad.skippable && !over && l.skip.contains(p)) return end(now, Ended::Skipped);
      // An ad that cannot be skipped may be closed at any time, before its reward as well. A
      // skippable one offers the close button once it is over.
      if ((!ad.skippable || over) && l.close.contains(p)) return end(now, ad.skippable ? Ended::Finished : Ended::Closed);
      if (!ad.skippable && ad.onClick) ad.onClick(now);
    }
    if (!auto_) return;
    const ShowSettings& s = ad.show;
    bool early = elapsed + kSlack >= s.after;
    if (s.outcome == Outcome::Close && early) return end(now, Ended::Closed);
    // With length 5, a Skip set to 2 seconds ends as Skipped at 2. Set to 6 it never applies, and
    // the ad ends as Finished at 5 through the next test.
    if (s.outcome == Outcome::Skip && early && !over) return end(now, Ended::Skipped);
    if (over && (s.outcome == Outcome::Watch || s.outcome == Outcome::Skip))
      return end(now, ad.skippable ? Ended::Finished : Ended::Closed);
    return;
  }
  if (pointer.pressedThisFrame())
    if (auto b = shownBanner(); b && bannerRect(*b, w, h).contains(pointer.screen())) {
      // Set before tapped() runs, so the press is already claimed whatever the banner's handler
      // does.
      pressOnBanner_ = true;
      took_ = true;
      b->tapped(now);
    }
  // Keeps the pointer claimed in the frames between press and release, even when it has left the
  // banner.
  if (pressOnBanner_) took_ = true;
}

bool TestAdScreen::dismissRect(int w, int h, eng::ScreenRect& out) const {
  if (!current_) return false;
  bool over = now_ - shownAt_ + kSlack >= current_->show.length;
  FullScreenLayout l = layout(w, h);
  out = current_->skippable && !over ? l.skip : l.close;
  return true;
}

void TestAdScreen::draw(eng::Canvas& c) const {
  int w = c.width(), h = c.height();
  // A full-screen ad paints over everything, the banner too.
  if (auto b = current_ ? nullptr : shownBanner()) {
    eng::ScreenRect r = bannerRect(*b, w, h);
    c.fill(r, kBannerA);
    c.fill({r.x, r.y + r.h - 3, r.w, 3}, kBadge);
    eng::ScreenRect badge{r.h * 0.2f, r.y + r.h * 0.2f, r.h * 2.1f, r.h * 0.6f};
    pill(c, badge, kBadge, "TEST AD", kInk);
    c.image("ads/test_art_a.svg", {r.w - r.h * 2.4f, r.y + r.h * 0.08f, r.h * 2.2f, r.h * 0.84f});
    c.text("Network A test banner", {r.w * 0.5f, r.y + r.h * 0.5f}, r.h * 0.3f, kWhite);
  }
  if (!current_) return;
  const FullScreenAd& ad = *current_;
  FullScreenLayout l = layout(w, h);
  bool b = ad.look == FullScreenAd::Look::NetworkB;
  double elapsed = now_ - shownAt_;
  bool over = elapsed + kSlack >= ad.show.length;
  c.fill({0, 0, static_cast<float>(w), static_cast<float>(h)}, b ? kScreenB : kScreenA);
  c.fill(l.art, eng::Color{1, 1, 1, 0.08f}, h * 0.03f);
  c.image(ad.art, l.art);
  c.text(std::string(b ? "Network B" : "Network A") + " test ad: " + ad.title, {w * 0.5f, h * 0.78f}, h * 0.045f, kWhite);
  pill(c, l.badge, kBadge, "TEST AD", kInk);
  if (ad.show.length > 0) {
    double left = std::max(0.0, ad.show.length - elapsed);
    // Rounds up, so 4.2 seconds left reads 5 and 0 does not appear before the end. The slack stops
    // 3.0000000001 from reading 4.
    std::string label = ad.rewarded ? (over ? "Reward earned" : "Reward in " + std::to_string(int(std::ceil(left - kSlack))))
                                    : (over ? "Video over" : "Ends in " + std::to_string(int(std::ceil(left - kSlack))));
    pill(c, l.countdown, eng::Color{0, 0, 0, 0.45f}, label, over && ad.rewarded ? kBadge : kWhite);
    c.fill(l.progress, kTrack, l.progress.h * 0.5f);
    // The enclosing test for a positive length also protects this division.
    float k = static_cast<float>(std::clamp(elapsed / ad.show.length, 0.0, 1.0));
    if (k > 0) c.fill({l.progress.x, l.progress.y, l.progress.w * k, l.progress.h}, kBadge, l.progress.h * 0.5f);
  }
  if (ad.skippable && !over) {
    pill(c, l.skip, kWhite, "Skip >", kInk);
  } else {
    c.fill(l.close, kWhite, l.close.w * 0.5f);
    c.text("X", centre(l.close), l.close.h * 0.42f, kInk);
  }
}

}  // namespace adnet
