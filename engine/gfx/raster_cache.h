#pragma once
// SVG rasters kept on disk between runs, so a start does not rasterise the art again. A raster
// is keyed by the SVG file's bytes, the raster width and the rasteriser's version: an edited file
// or a new size is rasterised afresh. When the folder cannot be written, one warning says so and
// every raster is made in memory as before. At start the temporary files of writers that died
// and the rasters of other rasteriser versions go; the folder's size is bounded, the rasters used
// least recently leaving first. Rasters the game ships made (the assets' "rasters" folder, written
// by tools/make_rasters.py as lossless PNG under the same names) are decoded instead of rasterised.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

struct SDL_Surface;

namespace eng {

class Log;

// The folder the game uses: WRENCHY_CACHE_DIR when set, else the user's cache folder
// ($XDG_CACHE_HOME, else ~/.cache) with "wrenchy/rasters" under it; empty when none is known.
std::string defaultRasterCacheFolder();

// The playthrough at one screen shape keeps about 30 MB (1280 x 720) to 60 MB (2520 x 1080), at
// four shapes 112 MB: this holds several, as a window resized or another phone asks for. The page
// reads all it keeps back into memory at every start, before its first frame: there the bound
// holds one phone's playthrough with room to spare, not several shapes'.
#ifdef __EMSCRIPTEN__
constexpr uint64_t kRasterFolderBound = uint64_t(96) << 20;
#else
constexpr uint64_t kRasterFolderBound = uint64_t(256) << 20;
#endif

class RasterCache {
 public:
  // An empty folder keeps no rasters on disk. A folder inside `assetRoot`, or one whose files lead
  // there through a link, is refused (one warning); only regular files are read, and a kept
  // raster whose pixels do not match its checksum is made again and replaced. Past `bound` bytes
  // of rasters the least recently used go until three quarters of it are left.
  RasterCache(std::string folder, const std::string& assetRoot, uint64_t bound = kRasterFolderBound);

  // The SVG in `bytes` rasterised at `width` (height from its proportions), as an RGBA32 surface;
  // null when it cannot be rasterised (SDL_GetError says why). The same as kept(), else made()
  // and keep().
  SDL_Surface* rasterise(const std::string& bytes, int width, Log& log);

  // The three steps apart, so that a raster can be shown first and written afterwards; any
  // thread may call them (each with a log of its own). kept(): the raster from the folder or as
  // shipped, or null. made(): rasterised now. keep(): written to the folder when it keeps rasters.
  // `wasShipped`, when given, says whether the raster came from the assets rather than the folder.
  SDL_Surface* kept(const std::string& bytes, int width, Log& log, bool* wasShipped = nullptr);
  static SDL_Surface* made(const std::string& bytes, int width);
  void keep(const std::string& bytes, int width, SDL_Surface* s, Log& log);
  // Whether keep() would write (a folder that has not failed).
  bool keeps() const;

  bool onDisk() const;
  // The file a raster is kept in (for tests).
  std::string fileFor(const std::string& bytes, int width) const;
  uint64_t hits() const { return hits_; }
  // The shipped raster's name, and how many were decoded (for tests).
  static std::string shippedName(const std::string& bytes, int width);
  uint64_t shippedHits() const { return shippedHits_; }
  // Rasters made from an SVG, and read back from a folder, by every cache of this process (the
  // page's tests count them).
  static uint64_t madeInProcess();
  static uint64_t readInProcess();

 private:
  // The file for a raster, or empty when none is kept; says once why the folder is refused.
  std::string fileOrNone(const std::string& bytes, int width, Log& log);
  SDL_Surface* read(const std::string& file, int width) const;
  SDL_Surface* shipped(const std::string& bytes, int width) const;
  void write(const std::string& file, SDL_Surface* s, Log& log);
  // What is left of dead writers and other versions goes; over the bound, the least recently
  // used rasters too. With `mutex_` held, or before any other thread can see this.
  void tidy();

  mutable std::mutex mutex_;  // the folder's state below; reading and writing files go on outside
  std::string folder_;
  std::string assetRoot_;
  std::string refused_;
  bool writable_ = true;
  bool made_ = false;  // the folder exists
  uint64_t bound_;
  uint64_t bytes_ = 0;  // of rasters in the folder, as last counted and written since
  int skipped_ = 0;     // rasters that could not be put in place, this run
  std::atomic<uint64_t> hits_{0}, shippedHits_{0};
};

}  // namespace eng
