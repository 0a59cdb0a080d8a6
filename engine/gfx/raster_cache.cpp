#include "engine/gfx/raster_cache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <signal.h>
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
std::atomic<uint64_t> madeHere{0}, readHere{0};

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

std::string ourVersion() {
  char v[32];
  std::snprintf(v, sizeof v, "img%d.%d.%d", SDL_IMAGE_MAJOR_VERSION, SDL_IMAGE_MINOR_VERSION, SDL_IMAGE_PATCHLEVEL);
  return v;
}

bool digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A raster's name, "<16 hex digits>-<width>-img<X.Y.Z>.rgba": its version ("imgX.Y.Z"), or empty
// for a name that is not one of ours.
std::string_view versionOf(std::string_view name) {
  constexpr std::string_view kTail = ".rgba";
  if (name.size() < 16 + kTail.size() || name.substr(name.size() - kTail.size()) != kTail) return {};
  if (!std::all_of(name.begin(), name.begin() + 16, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
    return {};
  std::string_view rest = name.substr(16, name.size() - 16 - kTail.size());  // "-<width>-imgX.Y.Z"
  size_t dash = rest.find('-', 1);
  if (rest.empty() || rest[0] != '-' || dash == std::string_view::npos || !digits(rest.substr(1, dash - 1))) return {};
  std::string_view version = rest.substr(dash + 1);
  if (version.substr(0, 3) != "img") return {};
  return version;
}

// A writer's temporary file, "<raster's name>.<pid>.<n>.part": the writer's process, or 0.
long writerOf(std::string_view name) {
  constexpr std::string_view kTail = ".part";
  if (name.size() < kTail.size() || name.substr(name.size() - kTail.size()) != kTail) return 0;
  std::string_view rest = name.substr(0, name.size() - kTail.size());
  size_t n = rest.rfind('.');
  if (n == std::string_view::npos || !digits(rest.substr(n + 1))) return 0;
  size_t p = rest.rfind('.', n - 1);
  if (p == std::string_view::npos || n == 0 || !digits(rest.substr(p + 1, n - p - 1)) || n - p - 1 > 9) return 0;
  if (versionOf(rest.substr(0, p)).empty()) return 0;
  return std::strtol(std::string(rest.substr(p + 1, n - p - 1)).c_str(), nullptr, 10);
}

bool alive(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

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
  // The page's files die with it, but for the folder it keeps in the browser's storage.
  if (!host::keepsFiles()) return host::storedFolder();
  if (const char* dir = std::getenv("WRENCHY_CACHE_DIR")) return dir;
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/') return std::string(xdg) + "/wrenchy/rasters";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.cache/wrenchy/rasters";
  return {};
}

RasterCache::RasterCache(std::string folder, const std::string& assetRoot, uint64_t bound)
    : folder_(std::move(folder)), assetRoot_(assetRoot), bound_(bound) {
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
  tidy();
}

void RasterCache::tidy() {
  if (folder_.empty()) return;
  struct Kept {
    std::string path;
    uint64_t size;
    int64_t used;  // the last time it was written or read, in ns
  };
  std::vector<Kept> kept;
  const std::string version = ourVersion();
  const int64_t now = static_cast<int64_t>(::time(nullptr));
  std::error_code ec;
  uint64_t bytes = 0;
  bool removed = false;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    struct stat st;
    // Only a regular file of one of our names is ever removed; whatever else is there stays.
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (long pid = writerOf(name)) {
      // A writer puts its file in place within seconds: one whose process has gone, or that is an
      // hour old (its number taken by another process since), will never be renamed.
      if (!alive(pid) || now - st.st_mtime > 3600) removed |= ::unlink(it->path().c_str()) == 0;
      continue;
    }
    std::string_view v = versionOf(name);
    if (v.empty()) continue;
    if (v != version) {
      removed |= ::unlink(it->path().c_str()) == 0;
      continue;
    }
    bytes += static_cast<uint64_t>(st.st_size);
    kept.push_back({it->path().string(), static_cast<uint64_t>(st.st_size),
                    int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec});
  }
  if (bytes > bound_) {
    std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.used < b.used; });
    for (const Kept& k : kept) {
      if (bytes <= bound_ / 4 * 3) break;
      if (::unlink(k.path.c_str()) == 0 || errno == ENOENT) {
        bytes -= k.size;
        removed = true;
      }
    }
  }
  bytes_ = bytes;
  if (removed) host::storedFolderChanged();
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
#ifndef __EMSCRIPTEN__
  // Used now: the last to go when the folder is full. Not in the browser, where a file with a new
  // time is written to its storage again whole: there the oldest written go first.
  if (s) ::futimens(::fileno(f), nullptr);
#endif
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
  if (ok && ::rename(part.c_str(), file.c_str()) == 0) {
    std::lock_guard<std::mutex> lock(mutex_);
    bytes_ += 24 + static_cast<uint64_t>(s->w) * static_cast<uint64_t>(s->h) * 4;
    if (bytes_ > bound_) tidy();
    host::storedFolderChanged();
    return;
  }
  int error = errno;
  ::unlink(part.c_str());  // the file this writer made, and only that
  if (!ok) return give_up("cannot write " + part);
  // Something odd under this raster's name (a folder): that one raster is not kept, the others
  // are. Only a folder where one rename after another fails is given up.
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!writable_) return;
    if (++skipped_ < 4) {
      log.warning("raster cache file " + file + " cannot be put in place (" + std::strerror(error) +
                  "); that image is rasterised at every start");
      return;
    }
  }
  give_up("cannot rename " + part + ": " + std::strerror(error));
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

SDL_Surface* RasterCache::kept(const std::string& bytes, int width, Log& log, bool* wasShipped) {
  std::string file = fileOrNone(bytes, width, log);
  SDL_Surface* s = file.empty() ? nullptr : read(file, width);
  if (wasShipped) *wasShipped = false;
  if (s) {
    ++hits_;
    ++readHere;
  } else if ((s = shipped(bytes, width))) {
    ++shippedHits_;
    if (wasShipped) *wasShipped = true;
  }
  return s;
}

std::string RasterCache::shippedName(const std::string& bytes, int width) {
  char name[96];
  std::snprintf(name, sizeof name, "%016llx-%d-img%d.%d.%d.png", static_cast<unsigned long long>(fnv1a(bytes)), width,
                SDL_IMAGE_MAJOR_VERSION, SDL_IMAGE_MINOR_VERSION, SDL_IMAGE_PATCHLEVEL);
  return name;
}

// Named by the SVG's bytes, so an edited picture finds none; one that does not decode whole at the
// width asked for (a damaged file: the PNG's own checks) is rasterised as if none were shipped.
SDL_Surface* RasterCache::shipped(const std::string& bytes, int width) const {
  if (assetRoot_.empty()) return nullptr;
  std::string file = assetRoot_ + "/rasters/" + shippedName(bytes, width);
  struct stat st;
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
  if (!rw) return nullptr;
  SDL_Surface* s = nullptr;
  {
    // SDL2_image's PNG loader writes its shared init flags at every call: one thread at a time.
    static std::mutex decoding;
    std::lock_guard<std::mutex> lock(decoding);
    s = IMG_LoadPNG_RW(rw);
  }
  SDL_RWclose(rw);
  if (s && s->format->format != SDL_PIXELFORMAT_RGBA32) {
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    s = c;
  }
  if (s && (s->w != width || s->h <= 0 || s->h > 16384)) {
    SDL_FreeSurface(s);
    s = nullptr;
  }
  return s;
}

SDL_Surface* RasterCache::made(const std::string& bytes, int width) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return nullptr;
  SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, width, -1);
  SDL_RWclose(rw);
  if (!s) return nullptr;
  ++madeHere;
  if (s->format->format != SDL_PIXELFORMAT_RGBA32) {
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    s = c;
  }
  return s;
}

uint64_t RasterCache::madeInProcess() { return madeHere; }
uint64_t RasterCache::readInProcess() { return readHere; }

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
