/*
 * Paints overlays through a canvas that turns fills, images and text into SDL renderer calls.
 * drawOverlays() builds one SdlCanvas on the stack for each call, lending it the context's
 * renderer, caches, scratch rectangles and optional trace, then hands it to the overlays in list
 * order, so later ones land on top. worldCovered() and drawOverlays() share one backward search of
 * that list, so both agree on which overlay hides the rest.
 */
#include "engine/gfx/overlay_canvas.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/gfx/draw_trace.h"
#include "engine/gfx/text.h"
#include "engine/gfx/texture_cache.h"
#include "engine/overlay/overlay.h"
#include "engine/world/overlays.h"
#include "engine/world/world.h"

namespace eng {

namespace {

class SdlCanvas final : public Canvas {
 public:
  SdlCanvas(SDL_Renderer* r, TextureCache& tex, TextRenderer& text, Log& log, int w, int h,
            std::vector<SDL_FRect>& rects, DrawTrace* trace)
      : r_(r), tex_(tex), text_(text), log_(log), w_(w), h_(h), rects_(rects), trace_(trace) {}
  int width() const override { return w_; }
  int height() const override { return h_; }

  void fill(const ScreenRect& rect, Color color, float corner) override {
    SDL_Color c{channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
    if (c.a == 0) return;
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r_, c.r, c.g, c.b, c.a);
    float rad = std::clamp(corner, 0.0f, std::min(rect.w, rect.h) * 0.5f);
    // A corner under half a pixel keeps the rectangle's fractional position; only the rounded path
    // below snaps to whole pixels.
    if (rad < 0.5f) {
      SDL_FRect f{rect.x, rect.y, rect.w, rect.h};
      if (trace_) trace_->fillRect(r_, f);
      SDL_RenderFillRectF(r_, &f);
      return;
    }
    // Plain rectangles on whole pixels, one blend throughout: the body between the rounded rows,
    // then each of those rows as wide as the corner arcs allow there. (A triangle fan from the
    // middle costs the renderer every triangle's whole bounding box, most of the panel each.)
    float x0 = std::round(rect.x), y0 = std::round(rect.y), x1 = std::round(rect.x + rect.w), y1 = std::round(rect.y + rect.h);
    // Capped at half the snapped shorter side so the top and bottom rows never overlap and blend
    // twice. A 10 x 5 panel with corner 4 has rad 2.5, which rounds to 3 but is cut to 2, leaving
    // a body one pixel high.
    int r = static_cast<int>(std::min(std::round(rad), std::floor(std::min(x1 - x0, y1 - y0) * 0.5f)));
    rects_.clear();
    if (y1 - y0 > 2 * r) rects_.push_back({x0, y0 + r, x1 - x0, y1 - y0 - 2 * r});
    for (int j = 0; j < r; ++j) {
      // The arc is sampled at the row's middle. With r = 4 the outermost row has dy 3.5 and reach
      // about 1.94, so it starts 2 pixels in; at j = 3 the inset rounds to 0.
      float dy = r - j - 0.5f, reach = std::sqrt(std::max(0.0f, r * r - dy * dy));
      float left = std::round(x0 + r - reach), right = std::round(x1 - r + reach);
      if (right <= left) continue;
      rects_.push_back({left, y0 + j, right - left, 1});
      rects_.push_back({left, y1 - 1 - j, right - left, 1});
    }
    if (rects_.empty()) return;
    if (trace_)
      for (const SDL_FRect& f : rects_) trace_->fillRect(r_, f);
    SDL_RenderFillRectsF(r_, rects_.data(), static_cast<int>(rects_.size()));
  }

  void image(const std::string& path, const ScreenRect& rect, Color tint) override {
    if (path.empty() || rect.w <= 0 || rect.h <= 0) return;
    const CachedTexture* t = tex_.get(path, rect.w, rect.h, log_);
    if (!t || t->width <= 0 || t->height <= 0) return;
    float ratio = static_cast<float>(t->width) / static_cast<float>(t->height);
    float w = rect.w, h = rect.w / ratio;
    // Width is tried first, then height if that is too tall: a 200 x 100 texture in a 100 x 20 box
    // gives h = 50, so it becomes 40 x 20, centred with 30 pixels free on each side.
    if (h > rect.h) {
      h = rect.h;
      w = h * ratio;
    }
    SDL_FRect dst{rect.x + (rect.w - w) * 0.5f, rect.y + (rect.h - h) * 0.5f, w, h};
    // Blend mode and tints stay on the cached texture, which world sprites may have left unblended
    // or coloured, so they are set before each copy.
    SDL_SetTextureBlendMode(t->texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(t->texture, channel(tint.r), channel(tint.g), channel(tint.b));
    SDL_SetTextureAlphaMod(t->texture, channel(tint.a));
    copyRect(r_, t->texture, dst, 0, nullptr, SDL_FLIP_NONE, channel(tint.a), w_, h_, trace_);
  }

  void text(const std::string& str, Vec2 centre, float capPixels, Color color) override {
    // Written as a negation so that NaN is turned away too.
    if (str.empty() || !(capPixels > 0)) return;
    const TextTextures* t = text_.get(str, capPixels, log_);
    if (!t) return;
    float k = capPixels / (t->pointSize * kCapHeightPerEm);
    drawOutlinedText(r_, *t, centre, k, k, 0, false, color, Color{0.17f, 0.13f, 0.09f, color.a}, w_, h_, trace_);
  }

 private:
  SDL_Renderer* r_;
  TextureCache& tex_;
  TextRenderer& text_;
  Log& log_;
  int w_, h_;
  std::vector<SDL_FRect>& rects_;
  DrawTrace* trace_;
};

// The last overlay that paints the whole screen opaque: nothing before it can show.
size_t coveredUpTo(const World& world) {
  const auto& all = world.overlays().all();
  for (size_t i = all.size(); i-- > 0;)
    if (all[i]->coversScreen()) return i;
  // Also the answer when nothing covers the screen, so drawing then starts from the first overlay.
  return 0;
}

}  // namespace

bool worldCovered(const World& world) {
  // Index 0 can mean either "the first covers" or "none does", hence the second look at
  // coversScreen(); the empty check must come first because the index would be out of range.
  return !world.overlays().all().empty() && world.overlays().all()[coveredUpTo(world)]->coversScreen();
}

void drawOverlays(DrawContext& ctx, World& world, int screenW, int screenH) {
  if (world.overlays().all().empty()) return;
  SdlCanvas canvas(ctx.renderer, *ctx.textures, *ctx.text, world.log(), screenW, screenH, ctx.rects, ctx.trace);
  const auto& all = world.overlays().all();
  for (size_t i = coveredUpTo(world); i < all.size(); ++i) all[i]->draw(canvas);
}

}  // namespace eng
