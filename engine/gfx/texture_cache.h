#pragma once
// Images as textures, rasterised at the size the screen needs. SVGs are rasterised again only
// when the needed size moves into another size bucket, so a scale tween does not re-rasterise
// every frame. A file that cannot be read is reported once and then draws nothing.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/gfx/raster_cache.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace eng {

class DrawTrace;
class Log;

struct CachedTexture {
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;  // texels
};

class TextureCache {
 public:
  static constexpr int kMaxSide = 2048;

  // `rasterFolder`: where SVG rasters are kept between runs (empty: nowhere).
  // Textures made are written into `trace`, when given (the display's draw record).
  TextureCache(SDL_Renderer* renderer, std::string assetRoot, std::string rasterFolder = {}, DrawTrace* trace = nullptr);
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // A texture good for drawing `path` at about pixelW x pixelH; null when the file is unusable
  // (one error line to `log` the first time).
  const CachedTexture* get(const std::string& path, float pixelW, float pixelH, Log& log);

  // Called once a frame: lets go of textures nobody drew for a while when over budget.
  void endFrame();
  size_t bytes() const { return bytes_; }
  size_t entries() const { return textures_.size(); }
  const RasterCache& rasters() const { return rasters_; }

  // The bucket a needed side length rounds up to (exposed for tests).
  static int bucket(float pixels);
  // kMaxSide, or the renderer's largest texture when that is smaller.
  int maxSide() const { return maxSide_; }

 private:
  struct Entry {
    CachedTexture tex;
    uint64_t lastUsed = 0;
  };
  struct ImageInfo {
    bool svg = true;
    bool failed = false;
    float ratio = 0;  // width over height; 0 until the first load
  };

  SDL_Surface* load(const std::string& path, ImageInfo& info, int width, Log& log);
  Entry* makeEntry(const std::string& key, SDL_Surface* surface);

  SDL_Renderer* renderer_;
  DrawTrace* trace_;
  std::string root_;
  int maxSide_ = kMaxSide;
  RasterCache rasters_;
  std::unordered_map<std::string, ImageInfo> info_;
  std::unordered_map<std::string, Entry> textures_;  // key: path + '#' + bucket
  std::string key_;                                   // reused to build keys without allocating
  uint64_t frame_ = 0;
  size_t bytes_ = 0;
};

}  // namespace eng
