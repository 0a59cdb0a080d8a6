/*
 * Turns strings into pairs of white textures, a fill and an outline, which are tinted and scaled
 * when drawn. get() rounds the wanted capital height to one of a fixed set of point sizes, looks
 * the string up under that size, and on a miss opens the fonts, checks the text against the
 * renderer's texture limit and renders both layers. Failures are remembered beside successes, for
 * fonts and for strings, so neither is retried every frame. endFrame() advances the frame counter
 * by which unused entries age out.
 */
#include "engine/gfx/text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/gfx/draw_trace.h"

namespace eng {

namespace {

constexpr const char* kFontName = "DejaVuSans-Bold.ttf";
constexpr int kPointBuckets[] = {8,  10, 12, 14, 16, 18,  20,  24,  28,  32,  36,  40,  48,
                                 56, 64, 72, 80, 96, 112, 128, 144, 160, 192, 224, 256};
constexpr float kOutlinePerEm = 0.07f;
constexpr size_t kKeptEntries = 48;
constexpr uint64_t kIdleFrames = 120;

bool fileExists(const std::string& path) {
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
  if (!rw) return false;
  SDL_RWclose(rw);
  return true;
}

// Resetting the struct matters as much as freeing: a null fill is how get() recognises a cached
// miss.
void destroy(TextTextures& t) {
  if (t.fill) SDL_DestroyTexture(t.fill);
  if (t.outline) SDL_DestroyTexture(t.outline);
  t = {};
}

// Grows with the font so the rim keeps its proportion: 48 points give 3.36, rounded to 3 pixels.
int outlinePixels(int pointSize) { return std::max(1, static_cast<int>(std::lround(pointSize * kOutlinePerEm))); }

}  // namespace

std::string findFontFile(const std::string& assetRoot) {
  const std::string dirs[] = {
      assetRoot + "/fonts",
      "/usr/share/fonts/truetype/dejavu",
      "/usr/share/fonts/TTF",
      "/usr/share/fonts/dejavu",
      "/usr/share/fonts/truetype",
      "/usr/local/share/fonts",
  };
  for (const auto& d : dirs) {
    std::string f = d + "/" + kFontName;
    if (fileExists(f)) return f;
  }
  return {};
}

// Rounds up, so text is normally shrunk when drawn rather than enlarged: 41 points use the 48
// raster. Above 256 the largest bucket is stretched instead.
int TextRenderer::pointBucket(float points) {
  for (int b : kPointBuckets)
    if (points <= static_cast<float>(b)) return b;
  return kPointBuckets[std::size(kPointBuckets) - 1];
}

TextRenderer::TextRenderer(SDL_Renderer* renderer, std::string assetRoot, DrawTrace* trace)
    : renderer_(renderer), trace_(trace), root_(std::move(assetRoot)) {
  SDL_RendererInfo info{};
  if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0) {
    // A limit of 0 means the renderer states none, so maxSide_ keeps its default.
    if (info.max_texture_width > 0) maxSide_ = std::min(maxSide_, info.max_texture_width);
    if (info.max_texture_height > 0) maxSide_ = std::min(maxSide_, info.max_texture_height);
  }
  ttfReady_ = TTF_Init() == 0;
  fontFile_ = findFontFile(root_);
  key_.reserve(128);
}

TextRenderer::~TextRenderer() {
  // Textures go while the renderer still exists, and fonts are closed before TTF_Quit().
  for (auto& [k, e] : entries_) destroy(e.tex);
  for (auto& [size, f] : fonts_) {
    if (f.fill) TTF_CloseFont(f.fill);
    if (f.outline) TTF_CloseFont(f.outline);
  }
  if (ttfReady_) TTF_Quit();
}

TextRenderer::Fonts* TextRenderer::fonts(int pointSize, Log& log) {
  if (auto it = fonts_.find(pointSize); it != fonts_.end()) return it->second.fill ? &it->second : nullptr;
  auto fail = [&](const std::string& why) {
    if (!reported_) log.error(why + "; text is not drawn");
    reported_ = true;
  };
  // The entry is made before anything can fail, so a size that fails stays in the table with a
  // null fill and the lookup above answers null from then on.
  Fonts& f = fonts_[pointSize];
  if (!ttfReady_) {
    fail(std::string("SDL_ttf could not start: ") + TTF_GetError());
    return nullptr;
  }
  if (fontFile_.empty()) {
    fail(std::string("font ") + kFontName + " not found (install fonts-dejavu-core)");
    return nullptr;
  }
  f.fill = TTF_OpenFont(fontFile_.c_str(), pointSize);
  // The outline is a setting of the font handle, so a second handle saves switching one back and
  // forth.
  f.outline = f.fill ? TTF_OpenFont(fontFile_.c_str(), pointSize) : nullptr;
  if (!f.fill || !f.outline) {
    fail("font " + fontFile_ + " could not be opened: " + TTF_GetError());
    if (f.fill) TTF_CloseFont(f.fill);
    f = {};
    return nullptr;
  }
  TTF_SetFontOutline(f.outline, outlinePixels(pointSize));
  TTF_SetFontWrappedAlign(f.fill, TTF_WRAPPED_ALIGN_CENTER);
  TTF_SetFontWrappedAlign(f.outline, TTF_WRAPPED_ALIGN_CENTER);
  return &f;
}

const TextTextures* TextRenderer::get(const std::string& text, float capPixels, Log& log) {
  if (text.empty() || !(capPixels > 0.5f)) return nullptr;
  int size = pointBucket(capPixels / kCapHeightPerEm);
  key_ = text;
  // The separator keeps text and size apart: without it "A1" at 28 and "A" at 128 would share the
  // key "A128".
  key_ += '\x1f';
  key_ += std::to_string(size);
  if (auto it = entries_.find(key_); it != entries_.end()) {
    it->second.lastUsed = frame_;
    return it->second.tex.fill ? &it->second.tex : nullptr;
  }
  Fonts* f = fonts(size, log);
  if (!f) return nullptr;
  int w = 0, h = 0;
  // The outline is the larger layer, so if it fits, the fill does too.
  if (measure(f->outline, text, w, h) && (w > maxSide_ || h > maxSide_)) {
    float fit = std::min(static_cast<float>(maxSide_) / static_cast<float>(w), static_cast<float>(maxSide_) / static_cast<float>(h));
    // Picks the largest bucket within the fit. With a limit of 4096, a text 5000 wide at 48 points
    // has a fit of 0.82, about 39.3 points, so 36 is taken.
    int smaller = kPointBuckets[0];
    for (int b : kPointBuckets)
      if (static_cast<float>(b) <= static_cast<float>(size) * fit) smaller = b;
    f = fonts(smaller, log);
    if (!f || !measure(f->outline, text, w, h) || w > maxSide_ || h > maxSide_) {
      log.warning("a text of " + std::to_string(text.size()) + " bytes is too large to draw even at " +
                  std::to_string(smaller) + " points (rasters are at most " + std::to_string(maxSide_) + " pixels a side)");
      entries_[key_].lastUsed = frame_;  // a cached miss: not measured again every frame
      return nullptr;
    }
    // The key still holds the size first asked for, so the next lookup finds this smaller raster
    // directly; pointSize records the real size, from which drawText() works out its scale.
    size = smaller;
  }

  // White, so that the colour mod gives any tint; wrapping at 0 breaks lines only at '\n'.
  SDL_Color white{255, 255, 255, 255};
  SDL_Surface* fill = TTF_RenderUTF8_Blended_Wrapped(f->fill, text.c_str(), white, 0);
  SDL_Surface* outline = TTF_RenderUTF8_Blended_Wrapped(f->outline, text.c_str(), white, 0);
  Entry& e = entries_[key_];
  e.lastUsed = frame_;
  if (fill && outline) {
    e.tex.fill = SDL_CreateTextureFromSurface(renderer_, fill);
    e.tex.outline = SDL_CreateTextureFromSurface(renderer_, outline);
    e.tex.fillW = fill->w;
    e.tex.fillH = fill->h;
    e.tex.outlineW = outline->w;
    e.tex.outlineH = outline->h;
    e.tex.pointSize = size;
  }
  if (fill) SDL_FreeSurface(fill);
  if (outline) SDL_FreeSurface(outline);
  if (!e.tex.fill || !e.tex.outline) {
    // An unrenderable string stays a cached miss, so it is not retried every frame.
    destroy(e.tex);
    return nullptr;
  }
  if (trace_) {
    trace_->textTexture(e.tex.fill, fontFile_, size, 0, text);
    trace_->textTexture(e.tex.outline, fontFile_, size, outlinePixels(size), text);
  }
  for (SDL_Texture* t : {e.tex.fill, e.tex.outline}) {
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  }
  return &e.tex;
}

bool TextRenderer::measure(TTF_Font* font, const std::string& text, int& w, int& h) {
  w = h = 0;
  int lines = 0;
  // Using <= counts an empty last line: "a\n" is two lines, and an empty line adds height but no
  // width.
  for (size_t start = 0; start <= text.size(); ++lines) {
    size_t end = std::min(text.find('\n', start), text.size());
    int lw = 0, lh = 0;
    std::string line = text.substr(start, end - start);
    if (!line.empty() && TTF_SizeUTF8(font, line.c_str(), &lw, &lh) != 0) return false;
    w = std::max(w, lw);
    start = end + 1;
  }
  h = lines * TTF_FontLineSkip(font);
  return true;
}

void TextRenderer::endFrame() {
  ++frame_;
  if (entries_.size() <= kKeptEntries) return;
  for (auto it = entries_.begin(); it != entries_.end();) {
    // Adding on the left avoids unsigned wrap-around in the first 120 frames. An entry last used
    // at frame 10 goes when the counter reaches 131.
    if (it->second.lastUsed + kIdleFrames < frame_) {
      destroy(it->second.tex);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace eng
