#include "engine/gfx/texture_cache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/gfx/draw_trace.h"

namespace eng {

namespace {

// Each step at most a third over the last (half at the small end, where rasters are cheap);
// finer at the large end, where a full-screen background costs most to rasterise.
constexpr int kBuckets[] = {16,  32,  48,  64,  96,   128,  160,  192,  256,  320,
                            384, 512, 640, 768, 1024, 1280, 1536, 1792, 2048};
// Above this, textures that were not drawn recently are let go.
constexpr size_t kBudgetBytes = size_t(192) << 20;
constexpr uint64_t kIdleFrames = 60;

bool endsWithNoCase(const std::string& s, const char* suffix) {
  size_t n = SDL_strlen(suffix);
  return s.size() >= n && SDL_strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}

}  // namespace

int TextureCache::bucket(float pixels) {
  for (int b : kBuckets)
    if (pixels <= static_cast<float>(b)) return b;
  return kMaxSide;
}

TextureCache::TextureCache(SDL_Renderer* renderer, std::string assetRoot, std::string rasterFolder, DrawTrace* trace)
    : renderer_(renderer), trace_(trace), root_(std::move(assetRoot)), rasters_(std::move(rasterFolder), root_) {
  key_.reserve(256);
  SDL_RendererInfo info{};
  if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0) {
    if (info.max_texture_width > 0) maxSide_ = std::min(maxSide_, info.max_texture_width);
    if (info.max_texture_height > 0) maxSide_ = std::min(maxSide_, info.max_texture_height);
  }
}

TextureCache::~TextureCache() {
  for (auto& [key, e] : textures_)
    if (e.tex.texture) SDL_DestroyTexture(e.tex.texture);
}

SDL_Surface* TextureCache::load(const std::string& path, ImageInfo& info, int width, Log& log) {
  std::string file = root_ + "/" + path;
  SDL_Surface* s = nullptr;
  if (info.svg) {
    if (SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb")) {
      std::string bytes;
      Sint64 size = SDL_RWsize(rw);
      if (size > 0) {
        bytes.resize(static_cast<size_t>(size));
        if (SDL_RWread(rw, bytes.data(), 1, bytes.size()) == bytes.size()) s = rasters_.rasterise(bytes, width, log);
        else SDL_SetError("cannot read %s", file.c_str());
      }
      SDL_RWclose(rw);
    }
  } else {
    s = IMG_Load(file.c_str());
  }
  if (!s || s->w <= 0 || s->h <= 0) {
    if (s) SDL_FreeSurface(s);
    const char* why = SDL_GetError();
    log.error("image " + path + " could not be loaded: " + (why && *why ? why : "unreadable"));
    info.failed = true;
    return nullptr;
  }
  info.ratio = static_cast<float>(s->w) / static_cast<float>(s->h);
  return s;
}

TextureCache::Entry* TextureCache::makeEntry(const std::string& key, SDL_Surface* surface) {
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, surface);
  if (!t) return nullptr;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  Entry& e = textures_[key];
  e.tex = {t, surface->w, surface->h};
  e.lastUsed = frame_;
  bytes_ += size_t(surface->w) * size_t(surface->h) * 4;
  return &e;
}

const CachedTexture* TextureCache::get(const std::string& path, float pixelW, float pixelH, Log& log) {
  if (path.empty()) return nullptr;
  auto infoIt = info_.find(path);
  if (infoIt == info_.end()) {
    infoIt = info_.emplace(path, ImageInfo{}).first;
    infoIt->second.svg = endsWithNoCase(path, ".svg");
  }
  ImageInfo& info = infoIt->second;
  if (info.failed) return nullptr;

  // The raster width that covers the needed size on both axes, capped on both.
  auto rasterWidth = [&](float ratio) {
    float want = std::max({pixelW, pixelH * ratio, 1.0f});
    int w = std::min(bucket(want), maxSide_);
    if (static_cast<float>(w) / ratio > static_cast<float>(maxSide_))
      w = std::max(1, static_cast<int>(static_cast<float>(maxSide_) * ratio));
    return w;
  };

  key_ = path;
  int width = 0;
  if (info.svg) {
    float guess = info.ratio > 0 ? info.ratio : (pixelH > 0 ? std::max(pixelW, 1.0f) / pixelH : 1.0f);
    width = rasterWidth(guess);
    key_ += '#';
    key_ += std::to_string(width);
  }
  if (auto it = textures_.find(key_); it != textures_.end()) {
    it->second.lastUsed = frame_;
    return &it->second.tex;
  }

  bool knewRatio = info.ratio > 0;
  SDL_Surface* s = load(path, info, width, log);
  if (!s) return nullptr;
  if (info.svg && !knewRatio) {
    // Now that the picture's own proportions are known, the guess may have been a bucket off.
    int better = rasterWidth(info.ratio);
    if (better != width) {
      width = better;
      SDL_FreeSurface(s);
      key_ = path + '#' + std::to_string(better);
      if (auto it = textures_.find(key_); it != textures_.end()) return &it->second.tex;
      s = load(path, info, better, log);
      if (!s) return nullptr;
    }
  }
  Entry* e = makeEntry(key_, s);
  SDL_FreeSurface(s);
  if (!e) {
    log.error("image " + path + " could not be made a texture: " + SDL_GetError());
    info.failed = true;
    return nullptr;
  }
  if (trace_) info.svg ? trace_->svgTexture(e->tex.texture, path, width) : trace_->fileTexture(e->tex.texture, path);
  return &e->tex;
}

void TextureCache::endFrame() {
  ++frame_;
  if (bytes_ <= kBudgetBytes) return;
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.lastUsed + kIdleFrames < frame_) {
      bytes_ -= size_t(it->second.tex.width) * size_t(it->second.tex.height) * 4;
      SDL_DestroyTexture(it->second.tex.texture);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace eng
