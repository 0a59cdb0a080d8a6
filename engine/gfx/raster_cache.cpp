#include "engine/gfx/raster_cache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/host/host.h"

namespace eng {

namespace {

namespace fs = std::filesystem;

constexpr char kMagic[4] = {'W', 'R', 'R', 'C'};
constexpr uint32_t kFormat = 2;  // 2: a checksum of the pixels after the size
std::atomic<uint64_t> partsMade{0};  // temporary names of this process's writers

uint64_t fnv1a(const std::string& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// Of the pixels as kept (rows without padding), eight bytes at a time: a few ms for the largest art.
uint64_t checksum(const SDL_Surface* s) {
  uint64_t h = 0x9e3779b97f4a7c15ull ^ (static_cast<uint64_t>(s->w) << 32 | static_cast<uint32_t>(s->h));
  for (int y = 0; y < s->h; ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
    size_t n = static_cast<size_t>(s->w) * 4, i = 0;
    for (; i + 8 <= n; i += 8) {
      uint64_t w;
      std::memcpy(&w, row + i, 8);
      h = (h ^ w) * 0x100000001b3ull;
      h ^= h >> 29;
    }
    for (; i < n; ++i) h = (h ^ row[i]) * 0x100000001b3ull;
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

RasterCache::RasterCache(std::string folder, const std::string& assetRoot)
    : folder_(std::move(folder)), assetRoot_(assetRoot) {
  // SDL shares one record of each pixel format between threads, counted and listed under a spinlock
  // of its own that ThreadSanitizer cannot see, so workers that make and free the RGBA record of
  // their rasters look to it like a race. Made here, before any worker, and held, it is never made
  // or freed on a worker.
  static SDL_PixelFormat* const rgba = SDL_AllocFormat(SDL_PIXELFORMAT_RGBA32);
  (void)rgba;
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
  // Only a regular file is ours: no link is followed and nothing blocks (a FIFO, a device).
  int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  std::FILE* f = ::fdopen(fd, "rb");
  if (!f) {
    ::close(fd);
    return nullptr;
  }
  char magic[4];
  uint32_t head[3];
  uint64_t sum = 0;
  SDL_Surface* s = nullptr;
  if (std::fread(magic, 1, 4, f) == 4 && std::memcmp(magic, kMagic, 4) == 0 && std::fread(head, 4, 3, f) == 3 &&
      head[0] == kFormat && static_cast<int>(head[1]) == width && head[2] > 0 && head[2] <= 16384 &&
      std::fread(&sum, 8, 1, f) == 1) {
    s = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(head[1]), static_cast<int>(head[2]), 32,
                                       SDL_PIXELFORMAT_RGBA32);
    bool whole = s != nullptr;
    if (whole && s->pitch == s->w * 4)  // rows without padding: one read
      whole = std::fread(s->pixels, static_cast<size_t>(s->pitch), static_cast<size_t>(s->h), f) ==
              static_cast<size_t>(s->h);
    else
      for (int y = 0; whole && y < s->h; ++y)
        whole = std::fread(static_cast<uint8_t*>(s->pixels) + y * s->pitch, 4, static_cast<size_t>(s->w), f) ==
                static_cast<size_t>(s->w);
    // Cut short, too long or not the pixels it was written with (a writer killed half way, a
    // bad disk): not ours, made again.
    if (!whole || std::fgetc(f) != EOF || checksum(s) != sum) {
      if (s) SDL_FreeSurface(s);
      s = nullptr;
    }
  }
  std::fclose(f);
  return s;
}

void RasterCache::write(const std::string& file, SDL_Surface* s, Log& log) {
  std::string folder;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    folder = folder_;
  }
  auto give_up = [&](const std::string& why) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!writable_) return;  // another writer said it already
    log.warning("raster cache folder " + folder + " is not writable (" + why +
                "); images are rasterised at every start");
    writable_ = false;
  };
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!made_) {
      std::error_code ec;
      fs::create_directories(folder, ec);
      if (ec && !fs::is_directory(folder)) {
        writable_ = false;
        log.warning("raster cache folder " + folder + " is not writable (" + ec.message() +
                    "); images are rasterised at every start");
        return;
      }
      made_ = true;
    }
  }
  // Written aside under a name of this writer's own, made new (never an existing file or link),
  // and renamed into place, so a reader never sees half a file and two starts never share one.
  std::string part;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 8; ++attempt) {
    char tail[64];
    std::snprintf(tail, sizeof tail, ".%ld.%llu.part", static_cast<long>(::getpid()),
                  static_cast<unsigned long long>(++partsMade));
    part = file + tail;
    fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return give_up(std::strerror(errno));
  std::FILE* f = ::fdopen(fd, "wb");
  if (!f) {
    ::close(fd);
    ::unlink(part.c_str());
    return give_up(std::strerror(errno));
  }
  uint32_t head[3] = {kFormat, static_cast<uint32_t>(s->w), static_cast<uint32_t>(s->h)};
  uint64_t sum = checksum(s);
  bool ok = std::fwrite(kMagic, 1, 4, f) == 4 && std::fwrite(head, 4, 3, f) == 3 && std::fwrite(&sum, 8, 1, f) == 1;
  if (ok && s->pitch == s->w * 4)
    ok = std::fwrite(s->pixels, static_cast<size_t>(s->pitch), static_cast<size_t>(s->h), f) == static_cast<size_t>(s->h);
  else
    for (int y = 0; ok && y < s->h; ++y)
      ok = std::fwrite(static_cast<uint8_t*>(s->pixels) + y * s->pitch, 4, static_cast<size_t>(s->w), f) ==
           static_cast<size_t>(s->w);
  ok = std::fclose(f) == 0 && ok;
  // rename replaces whatever has the name (a planted link included) and never writes through it.
  if (ok && ::rename(part.c_str(), file.c_str()) == 0) return;
  std::string why = ok ? "cannot rename " + part + ": " + std::strerror(errno) : "cannot write " + part;
  ::unlink(part.c_str());  // the file this writer made, and only that
  give_up(why);
}

bool RasterCache::onDisk() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return !folder_.empty();
}

bool RasterCache::keeps() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return !folder_.empty() && writable_;
}

std::string RasterCache::fileOrNone(const std::string& bytes, int width, Log& log) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!refused_.empty()) {
    log.warning(refused_);
    refused_.clear();
  }
  if (folder_.empty()) return {};
  std::string file = fileFor(bytes, width);
  // The folder may have become a link since it was checked, or the file one.
  if (!assetRoot_.empty() && inside(file, assetRoot_)) {
    log.warning("raster cache file " + file + " leads into the assets; rasters are not kept on disk");
    folder_.clear();
    return {};
  }
  return file;
}

SDL_Surface* RasterCache::kept(const std::string& bytes, int width, Log& log) {
  std::string file = fileOrNone(bytes, width, log);
  if (file.empty()) return nullptr;
  SDL_Surface* s = read(file, width);
  if (s) ++hits_;
  return s;
}

SDL_Surface* RasterCache::made(const std::string& bytes, int width) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return nullptr;
  SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, width, -1);
  SDL_RWclose(rw);
  if (!s) return nullptr;
  if (s->format->format != SDL_PIXELFORMAT_RGBA32) {
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    s = c;
  }
  return s;
}

void RasterCache::keep(const std::string& bytes, int width, SDL_Surface* s, Log& log) {
  if (!s || s->w != width || s->h <= 0 || !keeps()) return;
  std::string file = fileOrNone(bytes, width, log);
  if (!file.empty()) write(file, s, log);
}

SDL_Surface* RasterCache::rasterise(const std::string& bytes, int width, Log& log) {
  if (SDL_Surface* s = kept(bytes, width, log)) return s;
  SDL_Surface* s = made(bytes, width);
  keep(bytes, width, s, log);
  return s;
}

}  // namespace eng
