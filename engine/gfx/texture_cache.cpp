#include "engine/gfx/texture_cache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#ifdef __linux__
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "engine/core/log.h"
#include "engine/gfx/draw_trace.h"
#include "engine/host/host.h"

namespace eng {

namespace {

// Each step at most a third over the last (half at the small end, where rasters are cheap);
// from 768 on every 64 pixels (at most a twelfth), where a full-screen background costs most to
// rasterise: its cost grows with the pixels made, not the pixels shown.
constexpr int kBuckets[] = {16,   32,   48,   64,   96,   128,  160,  192,  256,  320,  384,  512,  640,  768,
                            832,  896,  960,  1024, 1088, 1152, 1216, 1280, 1344, 1408, 1472, 1536, 1600, 1664,
                            1728, 1792, 1856, 1920, 1984, 2048};
// Above this, textures that were not drawn recently are let go.
constexpr size_t kBudgetBytes = size_t(192) << 20;
constexpr uint64_t kIdleFrames = 60;
constexpr int kMostWorkers = 3;

bool endsWithNoCase(const std::string& s, const char* suffix) {
  size_t n = SDL_strlen(suffix);
  return s.size() >= n && SDL_strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}

// The raster width that covers the needed size on both axes, capped on both.
int rasterWidth(float pixelW, float pixelH, float ratio, int maxSide) {
  float want = std::max({pixelW, pixelH * ratio, 1.0f});
  int w = std::min(TextureCache::bucket(want), maxSide);
  if (static_cast<float>(w) / ratio > static_cast<float>(maxSide))
    w = std::max(1, static_cast<int>(static_cast<float>(maxSide) * ratio));
  return w;
}

int workersFor(int asked) {
  if (asked >= 0 || !host::hasThreads()) return host::hasThreads() ? std::min(asked, kMostWorkers) : 0;
  // The cores this process may run on, else the machine's (neither known: one worker).
  int cores = static_cast<int>(std::thread::hardware_concurrency());
#ifdef __linux__
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) cores = CPU_COUNT(&set);
#endif
  return std::clamp(cores - 1, 1, kMostWorkers);
}

// A picture that is not an SVG, from its file's bytes; the name's ending says its kind.
SDL_Surface* surfaceFrom(const std::string& bytes, const std::string& path) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  size_t dot = path.find_last_of("./");
  std::string kind = dot != std::string::npos && path[dot] == '.' ? path.substr(dot + 1) : std::string();
  return rw ? IMG_LoadTyped_RW(rw, 1, kind.empty() ? nullptr : kind.c_str()) : nullptr;
}

// Whether every pixel of `s` is fully opaque; a format this cannot read says no.
bool opaqueSurface(SDL_Surface* s) {
  if (SDL_HasColorKey(s)) return false;
  const SDL_PixelFormat* f = s->format;
  if (!SDL_ISPIXELFORMAT_ALPHA(f->format) && !f->palette) return true;
  if (f->BytesPerPixel != 4 || f->Amask == 0) return false;
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
  bool opaque = true;
  for (int y = 0; y < s->h && opaque; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch));
    for (int x = 0; x < s->w; ++x)
      if ((row[x] & f->Amask) != f->Amask) {
        opaque = false;
        break;
      }
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  return opaque;
}

}  // namespace

int TextureCache::bucket(float pixels) {
  for (int b : kBuckets)
    if (pixels <= static_cast<float>(b)) return b;
  return kMaxSide;
}

TextureCache::TextureCache(SDL_Renderer* renderer, std::string assetRoot, std::string rasterFolder, DrawTrace* trace,
                           int workers)
    : renderer_(renderer), trace_(trace), root_(std::move(assetRoot)), rasters_(std::move(rasterFolder), root_) {
  key_.reserve(256);
  SDL_RendererInfo info{};
  if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0) {
    if (info.max_texture_width > 0) maxSide_ = std::min(maxSide_, info.max_texture_width);
    if (info.max_texture_height > 0) maxSide_ = std::min(maxSide_, info.max_texture_height);
  }
  for (int i = workersFor(workers); i > 0; --i) threads_.emplace_back([this] { work(); });
}

TextureCache::~TextureCache() {
  {
    // Pictures nobody waits for any more are dropped; rasters being kept are still written. A
    // shipped raster not yet copied is left shipped: decoding it now would only cost memory.
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    if (!threads_.empty()) queue_.insert(queue_.end(), held_.begin(), held_.end());
    held_.clear();
    queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [](const JobPtr& j) { return !j->writeOnly || !j->surface; }),
                 queue_.end());
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
  for (const JobPtr& j : queue_)
    if (j->surface) SDL_FreeSurface(j->surface);  // no worker wrote it (there is none)
  for (auto& [key, j] : pending_)
    if (j->state == Job::State::Done && j->surface) SDL_FreeSurface(j->surface);
  for (auto& [key, e] : textures_)
    if (e.tex.texture) SDL_DestroyTexture(e.tex.texture);
}

// Workers run below the main thread, so that on one core they take the time between frames
// and not a frame's own.
void TextureCache::work() {
#ifdef __linux__
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
#endif
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
    if (queue_.empty()) return;
    JobPtr job = queue_.front();
    queue_.pop_front();
    job->state = Job::State::Running;
    lock.unlock();
    run(*job);
    lock.lock();
    job->state = Job::State::Done;
    done_.notify_all();
  }
}


bool TextureCache::readBytes(const std::string& path, std::string& bytes, Log& log) {
  std::string file = root_ + "/" + path;
  bool ok = false;
  if (SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb")) {
    Sint64 size = SDL_RWsize(rw);
    if (size > 0) {
      bytes.resize(static_cast<size_t>(size));
      ok = SDL_RWread(rw, bytes.data(), 1, bytes.size()) == bytes.size();
      if (!ok) SDL_SetError("cannot read %s", file.c_str());
    } else {
      SDL_SetError("%s is empty", file.c_str());
    }
    SDL_RWclose(rw);
  }
  if (!ok) {
    const char* why = SDL_GetError();
    log.error("image " + path + " could not be loaded: " + (why && *why ? why : "unreadable"));
  }
  return ok;
}

// Off the main thread (or on it, for a job it could not wait for): no texture, no shared log.
void TextureCache::run(Job& job) {
  job.log = std::make_unique<Log>();
  if (job.writeOnly) {
    // A shipped raster the frame decoded is decoded again here rather than held meanwhile.
    if (!job.surface) job.surface = rasters_.kept(job.bytes, job.width, *job.log);
    rasters_.keep(job.bytes, job.width, job.surface, *job.log);
    SDL_FreeSurface(job.surface);
    job.surface = nullptr;
    return;
  }
  SDL_Surface* s = nullptr;
  int width = job.width;
  auto raster = [&](int w) {
    bool shipped = false;
    SDL_Surface* r = rasters_.kept(job.bytes, w, *job.log, &shipped);
    // A shipped raster is copied into the folder too: reading it back there is cheaper than decoding.
    if ((shipped || (!r && (r = RasterCache::made(job.bytes, w)))) && r) rasters_.keep(job.bytes, w, r, *job.log);
    return r;
  };
  if (!job.svg) {
    s = surfaceFrom(job.bytes, job.path);
  } else if ((s = raster(width)) && job.ratio <= 0 && s->h > 0) {
    // The picture's own proportions may put the raster a bucket off the guess.
    int better = rasterWidth(job.pixelW, job.pixelH, static_cast<float>(s->w) / static_cast<float>(s->h), maxSide_);
    if (better != width) {
      SDL_FreeSurface(s);
      s = raster(width = better);
    }
  }
  if (!s || s->w <= 0 || s->h <= 0) {
    if (s) SDL_FreeSurface(s);
    s = nullptr;
    const char* why = SDL_GetError();
    job.error = "image " + job.path + " could not be loaded: " + (why && *why ? why : "unreadable");
  }
  job.surface = s;
  job.made = width;
}

void TextureCache::sayLogs(Job& job, Log& log) {
  if (!job.log) return;
  for (const LogLine& l : job.log->lines()) log.write(l.level, l.text);
  job.log.reset();
}

void TextureCache::takeIn(Job& job, Log& log) {
  sayLogs(job, log);
  if (auto it = pending_.find(job.key); it != pending_.end() && it->second.get() == &job) pending_.erase(it);
  ImageInfo& info = info_[job.path];
  SDL_Surface* s = job.surface;
  job.surface = nullptr;
  if (!s) {
    if (!info.failed) info.unsaid = job.error;
    info.failed = true;
    return;
  }
  if (info.ratio <= 0) info.ratio = static_cast<float>(s->w) / static_cast<float>(s->h);
  std::string key = job.svg ? job.path + '#' + std::to_string(job.made) : job.path;
  if (textures_.find(key) == textures_.end()) {
    Entry* e = makeEntry(key, s);
    if (!e) {
      if (!info.failed) info.unsaid = "image " + job.path + " could not be made a texture: " + SDL_GetError();
      info.failed = true;
    } else if (trace_) {
      job.svg ? trace_->svgTexture(e->tex.texture, job.path, job.made) : trace_->fileTexture(e->tex.texture, job.path);
    }
  }
  SDL_FreeSurface(s);
}

void TextureCache::settle(const std::string& path, const std::string& key, Log& log) {
  std::vector<JobPtr> jobs;
  if (!key.empty()) {
    if (auto it = pending_.find(key); it != pending_.end()) jobs.push_back(it->second);
  } else {
    for (auto& [k, j] : pending_)
      if (j->path == path) jobs.push_back(j);
  }
  for (const JobPtr& job : jobs) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (job->state == Job::State::Queued) {
      // No worker has it: made here rather than waiting behind the others.
      if (auto it = std::find(held_.begin(), held_.end(), job); it != held_.end()) held_.erase(it);
      else queue_.erase(std::find(queue_.begin(), queue_.end(), job));
      job->state = Job::State::Running;
      lock.unlock();
      run(*job);
      lock.lock();
      job->state = Job::State::Done;
    }
    done_.wait(lock, [&] { return job->state == Job::State::Done; });
    lock.unlock();
    takeIn(*job, log);
  }
}

std::string TextureCache::keyFor(const std::string& path, const ImageInfo& info, float pixelW, float pixelH,
                                 int& width) const {
  width = 0;
  if (!info.svg) return path;
  float guess = info.ratio > 0 ? info.ratio : (pixelH > 0 ? std::max(pixelW, 1.0f) / pixelH : 1.0f);
  width = rasterWidth(pixelW, pixelH, guess, maxSide_);
  return path + '#' + std::to_string(width);
}

size_t TextureCache::held(const SDL_Surface* s) { return size_t(s->h) * size_t(s->pitch); }

void TextureCache::copyLater(std::string bytes, int width) {
  auto job = std::make_shared<Job>();
  job->writeOnly = true;
  job->bytes = std::move(bytes);
  job->width = width;
  writes_.push_back(job);
  std::lock_guard<std::mutex> lock(mutex_);
  held_.push_back(std::move(job));
}

void TextureCache::keepLater(std::string bytes, int width, SDL_Surface* s) {
  heldBytes_ += held(s);
  auto job = std::make_shared<Job>();
  job->held = held(s);
  job->writeOnly = true;
  job->bytes = std::move(bytes);
  job->width = width;
  job->surface = s;
  writes_.push_back(job);
  std::lock_guard<std::mutex> lock(mutex_);
  held_.push_back(std::move(job));
}

SDL_Surface* TextureCache::load(const std::string& path, ImageInfo& info, int width, Log& log, std::string& toKeep) {
  std::string bytes;
  if (!readBytes(path, bytes, log)) {
    info.failed = true;
    return nullptr;
  }
  SDL_Surface* s = nullptr;
  bool fresh = false;
  bool shipped = false;
  if (info.svg) {
    s = rasters_.kept(bytes, width, log, &shipped);
    if (!s) fresh = (s = RasterCache::made(bytes, width)) != nullptr;
  } else {
    s = surfaceFrom(bytes, path);
  }
  if (!s || s->w <= 0 || s->h <= 0) {
    if (s) SDL_FreeSurface(s);
    const char* why = SDL_GetError();
    log.error("image " + path + " could not be loaded: " + (why && *why ? why : "unreadable"));
    info.failed = true;
    return nullptr;
  }
  info.ratio = static_cast<float>(s->w) / static_cast<float>(s->h);
  // A frame waits for the raster, not for its file: a worker writes it once it is a texture,
  // while the rasters so held stay small.
  toKeep.clear();
  if (fresh && !threads_.empty() && rasters_.keeps() && held(s) + heldBytes_ <= kHeldBytes) toKeep = std::move(bytes);
  else if (fresh) rasters_.keep(bytes, width, s, log);
  // A shipped raster reads back from the folder in half the time it decodes: a worker copies it
  // there after this frame, decoding it again rather than holding these pixels meanwhile.
  if (shipped && !threads_.empty() && rasters_.keeps()) copyLater(std::move(bytes), width);
  return s;
}

TextureCache::Entry* TextureCache::makeEntry(const std::string& key, SDL_Surface* surface) {
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, surface);
  if (!t) return nullptr;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  Entry& e = textures_[key];
  e.tex = {t, surface->w, surface->h, opaqueSurface(surface)};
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
  auto failed = [&] {
    if (!info.unsaid.empty()) log.error(info.unsaid);
    info.unsaid.clear();
    return info.failed;
  };
  if (failed()) return nullptr;

  auto makeKey = [&](int& w) {
    key_ = path;
    w = 0;
    if (info.svg) {
      float guess = info.ratio > 0 ? info.ratio : (pixelH > 0 ? std::max(pixelW, 1.0f) / pixelH : 1.0f);
      w = rasterWidth(pixelW, pixelH, guess, maxSide_);
      key_ += '#';
      key_ += std::to_string(w);
    }
  };
  int width = 0;
  makeKey(width);
  auto found = textures_.find(key_);
  if (askOnly_) {
    if (found != textures_.end()) return &found->second.tex;
    ahead(path, pixelW, pixelH, log);
    return nullptr;
  }
  if (found == textures_.end() && !pending_.empty()) {
    // What was asked for ahead is taken in first, so that the raster chosen is the one it would
    // be had the workers finished long ago: all of this picture's while its proportions are
    // unknown, else the one raster wanted.
    std::string key = key_;
    settle(path, info.ratio > 0 ? key : std::string(), log);
    if (failed()) return nullptr;
    makeKey(width);
    found = textures_.find(key_);
  }
  if (found != textures_.end()) {
    found->second.lastUsed = frame_;
    return &found->second.tex;
  }

  bool knewRatio = info.ratio > 0;
  std::string toKeep;
  SDL_Surface* s = load(path, info, width, log, toKeep);
  if (!s) return nullptr;
  if (info.svg && !knewRatio) {
    // Now that the picture's own proportions are known, the guess may have been a bucket off.
    int better = rasterWidth(pixelW, pixelH, info.ratio, maxSide_);
    if (better != width) {
      width = better;
      SDL_FreeSurface(s);
      key_ = path + '#' + std::to_string(better);
      if (auto it = textures_.find(key_); it != textures_.end()) return &it->second.tex;
      s = load(path, info, better, log, toKeep);
      if (!s) return nullptr;
    }
  }
  Entry* e = makeEntry(key_, s);
  if (e && !toKeep.empty()) keepLater(std::move(toKeep), width, s);
  else SDL_FreeSurface(s);
  if (!e) {
    log.error("image " + path + " could not be made a texture: " + SDL_GetError());
    info.failed = true;
    return nullptr;
  }
  if (trace_) info.svg ? trace_->svgTexture(e->tex.texture, path, width) : trace_->fileTexture(e->tex.texture, path);
  return &e->tex;
}

void TextureCache::ahead(const std::string& path, float pixelW, float pixelH, Log& log) {
  if (path.empty()) return;
  auto infoIt = info_.find(path);
  if (infoIt == info_.end()) {
    infoIt = info_.emplace(path, ImageInfo{}).first;
    infoIt->second.svg = endsWithNoCase(path, ".svg");
  }
  ImageInfo& info = infoIt->second;
  if (info.failed) return;
  int width = 0;
  std::string key = keyFor(path, info, pixelW, pixelH, width);
  if (textures_.count(key) || pending_.count(key)) return;
  auto job = std::make_shared<Job>();
  if (!readBytes(path, job->bytes, log)) {
    info.failed = true;
    return;
  }
  job->path = path;
  job->key = key;
  job->svg = info.svg;
  job->width = width;
  job->ratio = info.ratio;
  job->pixelW = pixelW;
  job->pixelH = pixelH;
  pending_.emplace(key, job);
  std::lock_guard<std::mutex> lock(mutex_);
  held_.push_back(std::move(job));
}

void TextureCache::beginFrame(Log& log) {
  if (!writes_.empty()) {
    std::vector<JobPtr> written;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto done = std::stable_partition(writes_.begin(), writes_.end(),
                                        [](const JobPtr& j) { return j->state != Job::State::Done; });
      written.assign(done, writes_.end());
      writes_.erase(done, writes_.end());
    }
    for (const JobPtr& j : written) {
      heldBytes_ -= j->held;
      sayLogs(*j, log);
    }
  }
  // What earlier frames asked for goes to the workers now: the frame that asked is drawn and
  // delivered before they take any time from it.
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!held_.empty()) {
      queue_.insert(queue_.end(), held_.begin(), held_.end());
      held_.clear();
      wake_.notify_all();
    }
  }
  if (pending_.empty()) return;
  std::vector<JobPtr> done;
  if (threads_.empty()) {
    if (queue_.empty()) return;
    // One picture a frame, in the order asked, each asked for in an earlier frame.
    JobPtr job = queue_.front();
    queue_.pop_front();
    run(*job);
    job->state = Job::State::Done;
    done.push_back(job);
  } else {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [key, j] : pending_)
      if (j->state == Job::State::Done) done.push_back(j);
  }
  for (const JobPtr& j : done) takeIn(*j, log);
}

void TextureCache::makeAhead(Log& log, double budgetMs) {
  Uint64 start = SDL_GetPerformanceCounter();
  double perMs = static_cast<double>(SDL_GetPerformanceFrequency()) / 1000.0;
  do {
    beginFrame(log);
  } while (threads_.empty() && !queue_.empty() &&
           static_cast<double>(SDL_GetPerformanceCounter() - start) / perMs < budgetMs);
}

void TextureCache::finishAhead(Log& log) {
  while (!pending_.empty()) {
    JobPtr job = pending_.begin()->second;
    settle(job->path, job->key, log);
  }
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
