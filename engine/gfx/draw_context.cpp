#include "engine/gfx/draw_context.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/draw_trace.h"
#include "engine/gfx/text.h"
#include "engine/scene/camera.h"

namespace eng {

uint8_t channel(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

Color times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

bool place(const Mat4& m, const Camera& cam, Placement& p) {
  float ax = m.m[0], ay = m.m[1], bx = m.m[4], by = m.m[5];
  p.sx = std::hypot(ax, ay);
  p.sy = std::hypot(bx, by);
  if (p.sx < 1e-6f || p.sy < 1e-6f) return false;  // hidden by a zero scale
  p.mirrored = ax * by - ay * bx < 0;
  p.angle = std::atan2(-bx, by) * kRadToDeg;
  p.origin = cam.worldToScreen(m.translation());
  return true;
}

namespace {

// The copy's bounds on screen, turned when it is.
void copyBounds(const SDL_FRect& dst, double angle, const SDL_FPoint* centre, float& x0, float& y0, float& x1, float& y1) {
  x0 = std::min(dst.x, dst.x + dst.w), x1 = std::max(dst.x, dst.x + dst.w);
  y0 = std::min(dst.y, dst.y + dst.h), y1 = std::max(dst.y, dst.y + dst.h);
  if (angle != 0) {
    // The turned rectangle's bounds: its middle turned about the centre, then its half extents.
    float cx = centre ? dst.x + centre->x : dst.x + dst.w * 0.5f, cy = centre ? dst.y + centre->y : dst.y + dst.h * 0.5f;
    double a = angle * kDegToRad, ca = std::cos(a), sa = std::sin(a);
    float mx = dst.x + dst.w * 0.5f - cx, my = dst.y + dst.h * 0.5f - cy;
    float tx = cx + static_cast<float>(mx * ca - my * sa), ty = cy + static_cast<float>(mx * sa + my * ca);
    float hw = static_cast<float>(std::abs(dst.w) * 0.5 * std::abs(ca) + std::abs(dst.h) * 0.5 * std::abs(sa));
    float hh = static_cast<float>(std::abs(dst.w) * 0.5 * std::abs(sa) + std::abs(dst.h) * 0.5 * std::abs(ca));
    x0 = tx - hw, x1 = tx + hw, y0 = ty - hh, y1 = ty + hh;
  }
}

}  // namespace

bool copyShows(const SDL_FRect& dst, double angle, const SDL_FPoint* centre, uint8_t alpha, int screenW, int screenH) {
  if (alpha == 0 || dst.w == 0 || dst.h == 0) return false;
  float x0, y0, x1, y1;
  copyBounds(dst, angle, centre, x0, y0, x1, y1);
  // A pixel of margin for the linear filter.
  return !(x1 < -2 || y1 < -2 || x0 > screenW + 2 || y0 > screenH + 2);
}

void copyRect(SDL_Renderer* r, SDL_Texture* t, const SDL_FRect& dst, double angle, const SDL_FPoint* centre,
              SDL_RendererFlip flip, uint8_t alpha, int screenW, int screenH, DrawTrace* trace) {
  if (!t || !copyShows(dst, angle, centre, alpha, screenW, screenH)) return;
  bool plain = angle == 0 && flip == SDL_FLIP_NONE;
  float x0, y0, x1, y1;
  copyBounds(dst, angle, centre, x0, y0, x1, y1);
  if (trace) trace->copy(r, t, dst, angle, centre, plain ? -1 : flip);
  int tw = 0, th = 0;
  if (plain && dst.w > 0 && dst.h > 0 && (dst.w > 2.0f * screenW || dst.h > 2.0f * screenH) &&
      SDL_QueryTexture(t, nullptr, nullptr, &tw, &th) == 0 && tw > 0 && th > 0) {
    // SDL's software renderer scales a copy that crosses the screen's edge whole into a surface
    // of its full size before it clips (a sprite of 230 x 230 units took 2.5 GB). Send only the
    // texels that show, widened to whole texels so that the picture stays where it was.
    float kx = tw / dst.w, ky = th / dst.h;  // texels per pixel
    int sx0 = std::clamp(static_cast<int>(std::floor((std::max(x0, -2.0f) - dst.x) * kx)), 0, tw);
    int sx1 = std::clamp(static_cast<int>(std::ceil((std::min(x1, screenW + 2.0f) - dst.x) * kx)), 0, tw);
    int sy0 = std::clamp(static_cast<int>(std::floor((std::max(y0, -2.0f) - dst.y) * ky)), 0, th);
    int sy1 = std::clamp(static_cast<int>(std::ceil((std::min(y1, screenH + 2.0f) - dst.y) * ky)), 0, th);
    if (sx1 <= sx0 || sy1 <= sy0) return;
    SDL_Rect src{sx0, sy0, sx1 - sx0, sy1 - sy0};
    SDL_FRect part{dst.x + sx0 / kx, dst.y + sy0 / ky, (sx1 - sx0) / kx, (sy1 - sy0) / ky};
    SDL_RenderCopyF(r, t, &src, &part);
    return;
  }
  if (plain) SDL_RenderCopyF(r, t, nullptr, &dst);
  else SDL_RenderCopyExF(r, t, nullptr, &dst, angle, centre, flip);
}

void drawOutlinedText(SDL_Renderer* r, const TextTextures& tex, Vec2 centre, float kx, float ky, double angle,
                      bool mirrored, Color fill, Color outline, int screenW, int screenH, DrawTrace* trace) {
  auto draw = [&](SDL_Texture* texture, int tw, int th, Color c) {
    float w = tw * kx, h = th * ky;
    SDL_FRect dst{centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
    SDL_SetTextureColorMod(texture, channel(c.r), channel(c.g), channel(c.b));
    SDL_SetTextureAlphaMod(texture, channel(c.a));
    copyRect(r, texture, dst, angle, nullptr, mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE, channel(c.a), screenW,
             screenH, trace);
  };
  draw(tex.outline, tex.outlineW, tex.outlineH, outline);
  draw(tex.fill, tex.fillW, tex.fillH, fill);
}

}  // namespace eng
