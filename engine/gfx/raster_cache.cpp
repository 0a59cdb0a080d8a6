#include "engine/gfx/raster_cache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/core/log.h"
#include "engine/platform/host.h"

namespace eng {

namespace {

namespace fs = std::filesystem;

constexpr char kMagic[4] = {'W', 'R', 'R', 'C'};
constexpr uint32_t kFormat = 1;

uint64_t fnv1a(const std::string& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

bool inside(const fs::path& folder, const fs::path& root) {
  std::error_code ec;
  fs::path f = fs::weakly_canonical(folder, ec);
  if (ec) return false;
  fs::path r = fs::weakly_canonical(root, ec);
  if (ec || r.empty()) return false;
  auto [fi, ri] = std::mismatch(f.begin(), f.end(), r.begin(), r.end());
  return ri == r.end();
}

}  // namespace

std::string defaultRasterCacheFolder() {
  if (!host::keepsFiles()) return {};  // a cache that dies with the page only costs memory
  if (const char* dir = std::getenv("WRENCHY_CACHE_DIR")) return dir;
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/') return std::string(xdg) + "/wrenchy/rasters";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.cache/wrenchy/rasters";
  return {};
}

RasterCache::RasterCache(std::string folder, const std::string& assetRoot) : folder_(std::move(folder)) {
  if (!folder_.empty() && !assetRoot.empty() && inside(folder_, assetRoot)) {
    refused_ = "raster cache folder " + folder_ + " is inside the assets; rasters are not kept on disk";
    folder_.clear();
  }
}

std::string RasterCache::fileFor(const std::string& bytes, int width) const {
  char name[96];
  std::snprintf(name, sizeof name, "%016llx-%d-img%d.%d.%d.rgba", static_cast<unsigned long long>(fnv1a(bytes)), width,
                SDL_IMAGE_MAJOR_VERSION, SDL_IMAGE_MINOR_VERSION, SDL_IMAGE_PATCHLEVEL);
  return folder_ + "/" + name;
}

SDL_Surface* RasterCache::read(const std::string& file, int width) const {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return nullptr;
  char magic[4];
  uint32_t head[3];
  SDL_Surface* s = nullptr;
  if (std::fread(magic, 1, 4, f) == 4 && std::memcmp(magic, kMagic, 4) == 0 && std::fread(head, 4, 3, f) == 3 &&
      head[0] == kFormat && static_cast<int>(head[1]) == width && head[2] > 0 && head[2] <= 16384) {
    s = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(head[1]), static_cast<int>(head[2]), 32,
                                       SDL_PIXELFORMAT_RGBA32);
    bool whole = s != nullptr;
    for (int y = 0; whole && y < s->h; ++y)
      whole = std::fread(static_cast<uint8_t*>(s->pixels) + y * s->pitch, 4, static_cast<size_t>(s->w), f) ==
              static_cast<size_t>(s->w);
    if (!whole || std::fgetc(f) != EOF) {  // cut short or too long: not ours, made again
      if (s) SDL_FreeSurface(s);
      s = nullptr;
    }
  }
  std::fclose(f);
  return s;
}

void RasterCache::write(const std::string& file, SDL_Surface* s, Log& log) {
  auto give_up = [&](const std::string& why) {
    log.warning("raster cache folder " + folder_ + " is not writable (" + why +
                "); images are rasterised at every start");
    writable_ = false;
  };
  if (!made_) {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) return give_up(ec.message());
    made_ = true;
  }
  // Written aside and renamed, so a reader never sees half a file.
  std::string part = file + ".part";
  std::FILE* f = std::fopen(part.c_str(), "wb");
  if (!f) return give_up(std::strerror(errno));
  uint32_t head[3] = {kFormat, static_cast<uint32_t>(s->w), static_cast<uint32_t>(s->h)};
  bool ok = std::fwrite(kMagic, 1, 4, f) == 4 && std::fwrite(head, 4, 3, f) == 3;
  for (int y = 0; ok && y < s->h; ++y)
    ok = std::fwrite(static_cast<uint8_t*>(s->pixels) + y * s->pitch, 4, static_cast<size_t>(s->w), f) ==
         static_cast<size_t>(s->w);
  ok = std::fclose(f) == 0 && ok;
  std::error_code ec;
  if (ok) fs::rename(part, file, ec);
  if (!ok || ec) {
    fs::remove(part, ec);
    give_up(ok ? "cannot rename " + part : "cannot write " + part);
  }
}

SDL_Surface* RasterCache::rasterise(const std::string& bytes, int width, Log& log) {
  if (!refused_.empty()) {
    log.warning(refused_);
    refused_.clear();
  }
  std::string file;
  if (onDisk()) {
    file = fileFor(bytes, width);
    if (SDL_Surface* s = read(file, width)) {
      ++hits_;
      return s;
    }
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return nullptr;
  SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, width, -1);
  SDL_RWclose(rw);
  if (!s) return nullptr;
  if (s->format->format != SDL_PIXELFORMAT_RGBA32) {
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    s = c;
    if (!s) return nullptr;
  }
  if (onDisk() && writable_ && s->w == width && s->h > 0) write(file, s, log);
  return s;
}

}  // namespace eng
