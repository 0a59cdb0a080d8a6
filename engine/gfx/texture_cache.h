#pragma once
// Images as textures, rasterised at the size the screen needs. SVGs are rasterised again only
// when the needed size moves into another size bucket, so a scale tween does not re-rasterise
// every frame. A file that cannot be read is reported once and then draws nothing.
//
// get() makes what a frame draws, then and there. ahead() asks for a picture a later frame may
// draw: on the desktop worker threads make its pixels (the main thread alone makes textures),
// in the browser, which has no threads, one such picture is made at the start of each frame. A
// frame that draws a picture still being made waits for exactly that one (or makes it itself
// when no worker has taken it yet), so every frame is drawn whole and the same whatever the
// cores and the timing: which raster a drawing takes depends only on what was drawn and asked
// for before, never on when a worker finished. Rasters a frame made are written to the raster
// folder by the workers too, while they are few (past a bound the frame writes them itself, so
// that a cold start does not hold each picture twice). Nothing asked for in a frame is begun
// before the next frame starts, so the first frame of a start is not slowed by the rest.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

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
  bool opaque = false;        // no texel lets anything beneath show
};

class TextureCache {
 public:
  static constexpr int kMaxSide = 2048;
  // Fresh rasters a frame made that may wait for a worker to write them to the folder; past this
  // the frame writes one itself, so that a cold start does not hold every picture twice.
  static constexpr size_t kHeldBytes = size_t(1) << 20;

  // `rasterFolder`: where SVG rasters are kept between runs (empty: nowhere). Textures made are
  // written into `trace`, when given (the display's draw record). `workers`: threads that make
  // pictures asked for ahead (-1: by the cores this process may use, at most three; 0: none,
  // every frame start makes one, as in the browser).
  TextureCache(SDL_Renderer* renderer, std::string assetRoot, std::string rasterFolder = {}, DrawTrace* trace = nullptr,
               int workers = -1);
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // A texture good for drawing `path` at about pixelW x pixelH; null when the file is unusable
  // (one error line to `log` the first time).
  const CachedTexture* get(const std::string& path, float pixelW, float pixelH, Log& log);
  // The same picture made ahead of its first drawing, without waiting for it. A file that cannot
  // be read is reported now; a picture that cannot be rasterised, when it is first drawn.
  void ahead(const std::string& path, float pixelW, float pixelH, Log& log);

  // At the start of a frame: takes in what the workers made (without threads: makes one
  // picture asked for ahead in an earlier frame).
  void beginFrame(Log& log);
  // Called once a frame: lets go of textures nobody drew for a while when over budget.
  void endFrame();
  // Waits until every picture asked for ahead is a texture (tests; the draw record, so that it
  // names every picture a scene can show).
  void finishAhead(Log& log);
  // While set, get() makes nothing: a picture it has no texture for is asked for ahead instead
  // (the page's first frame asks for its pictures so, and makes them over several tasks).
  void setAskOnly(bool on) { askOnly_ = on; }
  // Without threads: makes pictures asked for ahead, one at least, until `budgetMs` have passed.
  void makeAhead(Log& log, double budgetMs);

  size_t bytes() const { return bytes_; }
  size_t entries() const { return textures_.size(); }
  // Pictures asked for ahead and not yet textures.
  size_t waiting() const { return pending_.size(); }
  int workers() const { return static_cast<int>(threads_.size()); }
  // Bytes of fresh rasters a frame made that still wait to be written to the folder (bounded).
  size_t heldForWriting() const { return heldBytes_; }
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
    float ratio = 0;     // width over height; 0 until the first load
    std::string unsaid;  // why a picture made ahead failed, said when it is first drawn
  };
  // One picture to make (or, with `writeOnly`, one raster to write to the folder).
  struct Job {
    enum class State { Queued, Running, Done };
    std::string path, key;  // key: the one it waits under
    std::string bytes;
    bool svg = true;
    bool writeOnly = false;
    int width = 0;    // the raster width asked for
    float ratio = 0;  // known when asked (0: the first raster tells, and may be made again)
    float pixelW = 0, pixelH = 0;
    SDL_Surface* surface = nullptr;  // the pixels made (or to write)
    int made = 0;                    // their width
    size_t held = 0;                 // bytes of a raster to write
    std::string error;
    State state = State::Queued;
    std::unique_ptr<Log> log;  // what the raster folder said
  };
  using JobPtr = std::shared_ptr<Job>;

  bool readBytes(const std::string& path, std::string& bytes, Log& log);
  // `toKeep`: the file's bytes when the raster is new and a worker is to write it.
  SDL_Surface* load(const std::string& path, ImageInfo& info, int width, Log& log, std::string& toKeep);
  Entry* makeEntry(const std::string& key, SDL_Surface* surface);
  std::string keyFor(const std::string& path, const ImageInfo& info, float pixelW, float pixelH, int& width) const;
  void run(Job& job);
  void work();
  void keepLater(std::string bytes, int width, SDL_Surface* s);
  // A shipped raster into the folder, decoded again on a worker.
  void copyLater(std::string bytes, int width);
  static size_t held(const SDL_Surface* s);
  // The job waiting under `key` (any of `path`'s when key is empty) made and taken in.
  void settle(const std::string& path, const std::string& key, Log& log);
  void takeIn(Job& job, Log& log);
  void sayLogs(Job& job, Log& log);

  SDL_Renderer* renderer_;
  DrawTrace* trace_;
  std::string root_;
  int maxSide_ = kMaxSide;
  RasterCache rasters_;
  std::unordered_map<std::string, ImageInfo> info_;
  std::unordered_map<std::string, Entry> textures_;  // key: path + '#' + bucket
  std::unordered_map<std::string, JobPtr> pending_;  // pictures asked for ahead, by key
  std::vector<JobPtr> writes_;                       // rasters being written
  std::string key_;                                  // reused to build keys without allocating
  uint64_t frame_ = 0;
  size_t bytes_ = 0;
  size_t heldBytes_ = 0;  // of the rasters in writes_

  std::mutex mutex_;  // the queue and every job's state, surface and results
  std::condition_variable wake_, done_;
  std::deque<JobPtr> queue_;  // for the workers (without them, for the frame starts)
  std::vector<JobPtr> held_;  // asked for in this frame: queued when the next one begins
  bool stop_ = false;
  bool askOnly_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace eng
