// SVG rasters kept on disk: the same pixels as a fresh raster, made again when the file or the
// size changes or the kept file is damaged, and a plain fallback where the folder cannot be used.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/gfx/raster_cache.h"
#include "tests/support/headless_world.h"

namespace {

namespace fs = std::filesystem;

// Twice as wide as high, with a red left half and a blue right half. The tests read the pixel at
// (48, 16) of a 64 by 32 raster, which is well inside the blue half, so smoothing along the edge
// at x = 32 cannot disturb it.
const std::string kSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 32" width="64" height="32">
<rect x="0" y="0" width="32" height="32" fill="#ff0000"/><rect x="32" y="0" width="32" height="32" fill="#0000ff"/>
</svg>)";

// Takes its own copy, so the caller's text stays as it was. The blue must be in the text: if find
// fails, replace throws std::out_of_range. The new colour has the same length, so a cache key made
// from the length alone would not tell the two apart.
std::string recoloured(std::string svg) { return svg.replace(svg.find("#0000ff"), 7, "#00ff00"); }

// Owns one surface and frees it at the end of the scope, also when an ASSERT leaves the test
// early. Null is allowed, for a raster that failed. Copying is deleted because two owners would
// free the same surface twice.
struct Surface {
  SDL_Surface* s = nullptr;
  explicit Surface(SDL_Surface* p) : s(p) {}
  ~Surface() {
    if (s) SDL_FreeSurface(s);
  }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
};

// Null on either side counts as different, so two failed rasters never pass as equal. Rows are
// compared one at a time over w * 4 bytes, because pitch may be longer than that and the padding
// holds no picture. The 4 assumes four bytes a pixel.
bool samePixels(SDL_Surface* a, SDL_Surface* b) {
  if (!a || !b || a->w != b->w || a->h != b->h || a->format->format != b->format->format) return false;
  for (int y = 0; y < a->h; ++y)
    if (std::memcmp(static_cast<uint8_t*>(a->pixels) + y * a->pitch, static_cast<uint8_t*>(b->pixels) + y * b->pitch,
                    size_t(a->w) * 4) != 0)
      return false;
  return true;
}

// The pixel at (x, y) as 0xRRGGBB.
uint32_t rgbAt(SDL_Surface* s, int x, int y) {
  // Reads bytes in memory order, red first, so the result does not depend on the machine's byte
  // order. The fourth byte is ignored.
  const uint8_t* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
  return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

int warnings(const eng::Log& log) {
  int n = 0;
  for (auto& l : log.lines()) n += l.level == eng::LogLevel::Warning;
  return n;
}

// SetUp removes the cache folder without making it again, so a test starts with nothing kept and
// the cache has to create the folder itself. The assets folder is made because one test puts a
// picture there.
struct RasterCacheTest : ::testing::Test {
  fs::path dir = test::tempPath("rasters");
  fs::path assets = test::tempPath("raster_assets");
  eng::Log log;
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(assets);
  }
  void TearDown() override {
    fs::remove_all(dir);
    fs::remove_all(assets);
  }
};

}  // namespace

TEST_F(RasterCacheTest, AKeptRasterHasTheFreshPixelsAndIsMadeAgainForANewFileOrSize) {
  eng::RasterCache none("", assets.string());
  Surface fresh(none.rasterise(kSvg, 64, log));
  ASSERT_NE(fresh.s, nullptr) << SDL_GetError();
  EXPECT_EQ(fresh.s->h, 32);

  eng::RasterCache first(dir.string(), assets.string());
  Surface cold(first.rasterise(kSvg, 64, log));
  EXPECT_TRUE(fs::exists(first.fileFor(kSvg, 64)));
  // Hits are counted per cache object. The folder was empty, so this raster had to be made and was
  // then kept.
  EXPECT_EQ(first.hits(), 0u);

  eng::RasterCache second(dir.string(), assets.string());  // the next start
  Surface warm(second.rasterise(kSvg, 64, log));
  EXPECT_EQ(second.hits(), 1u);
  EXPECT_TRUE(samePixels(fresh.s, cold.s));
  EXPECT_TRUE(samePixels(fresh.s, warm.s));

  // An edited file and another size are other keys: rasterised, never the old picture.
  Surface edited(second.rasterise(recoloured(kSvg), 64, log));
  ASSERT_NE(edited.s, nullptr);
  // Still 1, the hit from the warm raster: the edited text found no kept file.
  EXPECT_EQ(second.hits(), 1u);
  EXPECT_EQ(rgbAt(edited.s, 48, 16), 0x00ff00u);
  EXPECT_EQ(rgbAt(warm.s, 48, 16), 0x0000ffu);
  Surface wider(second.rasterise(kSvg, 128, log));
  ASSERT_NE(wider.s, nullptr);
  EXPECT_EQ(wider.s->w, 128);
  // The height follows the picture's 2:1 shape: 128 wide gives 64 high, as 64 gave 32.
  EXPECT_EQ(wider.s->h, 64);
  EXPECT_EQ(second.hits(), 1u);
  EXPECT_EQ(warnings(log), 0);
}

TEST_F(RasterCacheTest, ADamagedKeptFileIsRasterisedAgain) {
  eng::RasterCache first(dir.string(), assets.string());
  Surface cold(first.rasterise(kSvg, 64, log));
  std::string file = first.fileFor(kSvg, 64);
  // The list is built before the loop, so file_size is that of the whole file. The first cut loses
  // the last 7 bytes, the second leaves just 3. The cast gives both entries one type, as the
  // braced list needs.
  for (auto cut : {fs::file_size(file) - 7, uintmax_t(3)}) {
    fs::resize_file(file, cut);
    eng::RasterCache again(dir.string(), assets.string());
    Surface back(again.rasterise(kSvg, 64, log));
    EXPECT_EQ(again.hits(), 0u) << "cut to " << cut;
    EXPECT_TRUE(samePixels(cold.s, back.s)) << "cut to " << cut;
  }
  // The temporary stream closes at the end of this statement, so the extra bytes are on disk
  // before the next cache reads the file.
  std::ofstream(file, std::ios::app) << "trailing";
  eng::RasterCache longer(dir.string(), assets.string());
  Surface back(longer.rasterise(kSvg, 64, log));
  EXPECT_TRUE(samePixels(cold.s, back.s));
}

TEST_F(RasterCacheTest, AKeptFileWhosePixelsChangedIsRasterisedAgainAndReplaced) {
  eng::RasterCache first(dir.string(), assets.string());
  Surface cold(first.rasterise(kSvg, 64, log));
  std::string file = first.fileFor(kSvg, 64);
  std::ifstream in(file, std::ios::binary);
  std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The zero band starts at half the size and covers 1024 bytes, so it stays inside the string
  // from 2048 bytes up.
  ASSERT_GT(good.size(), 2048u);
  // The file keeps its length: only the pixels are wrong.
  struct Case {
    const char* what;
    // Offsets count back from the end, where the pixels lie: 64 * 32 * 4 = 8192 bytes, so size -
    // 8192 is the first pixel. size - 5 is the last byte of the pixel before the last one.
    size_t from, count;
    char to;
  } cases[] = {{"a band of zero bytes, as a writer killed half way leaves", good.size() / 2, 1024, 0},
               {"one byte", good.size() - 5, 1, '\x7f'},
               {"the first pixel", good.size() - 64 * 32 * 4, 4, '\x01'}};
  for (const Case& c : cases) {
    std::string bad = good;
    for (size_t i = c.from; i < c.from + c.count; ++i) bad[i] = c.to;
    // Guards the case itself: had the bytes already held this value, nothing would be damaged and
    // a hit would be right.
    ASSERT_NE(bad, good) << c.what;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bad;
    eng::RasterCache again(dir.string(), assets.string());
    Surface back(again.rasterise(kSvg, 64, log));
    EXPECT_EQ(again.hits(), 0u) << c.what;
    EXPECT_TRUE(samePixels(cold.s, back.s)) << c.what;
    eng::RasterCache next(dir.string(), assets.string());  // the file was replaced by a good one
    Surface kept(next.rasterise(kSvg, 64, log));
    EXPECT_EQ(next.hits(), 1u) << c.what;
    EXPECT_TRUE(samePixels(cold.s, kept.s)) << c.what;
  }
  EXPECT_EQ(warnings(log), 0);
}

TEST_F(RasterCacheTest, WhatIsPlantedInTheCacheIsNeverWrittenThroughNorStopsTheCache) {
  fs::path sky = assets / "sky.svg";
  const std::string art = "<svg/> the art";
  // Used just to learn the kept file's path. The caches below get the same folder, text and size,
  // so they look at the same path.
  eng::RasterCache probe(dir.string(), assets.string());
  std::string file = probe.fileFor(kSvg, 64);
  struct Case {
    const char* what;
    std::string at;  // beside the kept file
    enum { LinkToArt, Folder } plant;
    const char* warns;  // null: caching goes on
  } cases[] = {{"a link named like the old temporary file", file + ".part", Case::LinkToArt, nullptr},
               {"a folder named like the old temporary file", file + ".part", Case::Folder, nullptr},
               {"a link in place of the kept file", file, Case::LinkToArt, "leads into the assets"}};
  for (const Case& c : cases) {
    // The folder is made by hand here because the plant must be in place before the cache first
    // runs. remove_all deletes a planted link, not the picture it points to.
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(sky) << art;
    if (c.plant == Case::LinkToArt) fs::create_symlink(sky, c.at);
    else fs::create_directories(c.at);
    eng::Log own;
    eng::RasterCache cache(dir.string(), assets.string());
    Surface made(cache.rasterise(kSvg, 64, own));
    ASSERT_NE(made.s, nullptr) << c.what;
    EXPECT_EQ(rgbAt(made.s, 48, 16), 0x0000ffu) << c.what;
    std::ifstream in(sky);
    std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A write that followed the link would have changed the picture's text.
    EXPECT_EQ(now, art) << c.what;
    EXPECT_TRUE(fs::is_regular_file(sky)) << c.what;
    if (!c.warns) {
      EXPECT_EQ(warnings(own), 0) << c.what << ": " << (own.lines().empty() ? "" : own.lines()[0].text);
      // symlink_status does not follow links, so a link left at this path would fail here even if
      // it led to a regular file.
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << c.what;
      eng::RasterCache next(dir.string(), assets.string());
      Surface kept(next.rasterise(kSvg, 64, own));
      EXPECT_EQ(next.hits(), 1u) << c.what;
    } else {
      ASSERT_EQ(warnings(own), 1) << c.what;
      EXPECT_NE(own.lines()[0].text.find(c.warns), std::string::npos) << own.lines()[0].text;
    }
  }
}

// Starts at the same moment with an empty cache (threads here, processes in life: the same files).
TEST_F(RasterCacheTest, WritersAtTheSameTimeLeaveOneWholeFileAndNeverSayNotWritable) {
  constexpr int kWriters = 6, kRounds = 8;
  for (int round = 0; round < kRounds; ++round) {
    fs::remove_all(dir);
    // One log for each writer, all made before the threads start, so no two threads write to the
    // same log and the references stay valid.
    std::vector<eng::Log> logs(kWriters);
    std::vector<std::thread> writers;
    for (int i = 0; i < kWriters; ++i)
      writers.emplace_back([&, i] {
        eng::RasterCache cache(dir.string(), assets.string());
        Surface s(cache.rasterise(kSvg, 512, logs[i]));
      });
    // The logs and the folder are read after every writer has ended.
    for (auto& w : writers) w.join();
    for (int i = 0; i < kWriters; ++i)
      for (auto& l : logs[i].lines()) ADD_FAILURE() << "round " << round << ", writer " << i << ": " << l.text;
    eng::RasterCache next(dir.string(), assets.string());
    Surface kept(next.rasterise(kSvg, 512, log));
    EXPECT_EQ(next.hits(), 1u) << "round " << round;
    size_t left = 0;  // no temporary file stays behind
    for (auto& e : fs::directory_iterator(dir)) left += e.path().extension() == ".part";
    EXPECT_EQ(left, 0u) << "round " << round;
  }
}

TEST_F(RasterCacheTest, AFolderThatCannotBeUsedWarnsOnceAndRastersStillCome) {
  // A folder under a plain file can never be made; a folder in the assets is refused.
  fs::path plain = test::tempPath("raster_plain");
  // With a regular file at this path, no directory can be created below it.
  std::ofstream(plain) << "x";
  struct Case {
    fs::path folder;
    const char* says;
  } cases[] = {{plain / "rasters", "not writable"}, {assets / "cache", "inside the assets"}};
  for (const Case& c : cases) {
    eng::Log own;
    eng::RasterCache cache(c.folder.string(), assets.string());
    Surface a(cache.rasterise(kSvg, 64, own));
    // Another size is another key, so this call cannot be served by the first one's raster. The
    // single warning expected below shows that the second call stays quiet.
    Surface b(cache.rasterise(kSvg, 96, own));
    ASSERT_NE(a.s, nullptr) << c.says;
    ASSERT_NE(b.s, nullptr) << c.says;
    EXPECT_EQ(rgbAt(a.s, 48, 16), 0x0000ffu) << c.says;
    ASSERT_EQ(warnings(own), 1) << c.says;
    EXPECT_NE(own.lines()[0].text.find(c.says), std::string::npos) << own.lines()[0].text;
    EXPECT_NE(own.lines()[0].text.find(c.folder.string()), std::string::npos) << own.lines()[0].text;
    EXPECT_FALSE(fs::exists(assets / "cache"));
  }
  // This file lies outside the two folders that TearDown removes.
  fs::remove(plain);
}

TEST(RasterCacheFolder, ComesFromTheSettingElseTheUsersCacheFolder) {
  std::string keep[3];
  const char* names[3] = {"WRENCHY_CACHE_DIR", "XDG_CACHE_HOME", "HOME"};
  for (int i = 0; i < 3; ++i)
    if (const char* v = std::getenv(names[i])) keep[i] = v;
  // All three are set first, then taken away from the strongest down, so each check shows which
  // one wins over those still set. The chosen folder is used as it is, while the other two get
  // subfolders added.
  setenv("HOME", "/home/kid", 1);
  setenv("XDG_CACHE_HOME", "/var/cache/kid", 1);
  setenv("WRENCHY_CACHE_DIR", "/tmp/chosen", 1);
  EXPECT_EQ(eng::defaultRasterCacheFolder(), "/tmp/chosen");
  unsetenv("WRENCHY_CACHE_DIR");
  EXPECT_EQ(eng::defaultRasterCacheFolder(), "/var/cache/kid/wrenchy/rasters");
  unsetenv("XDG_CACHE_HOME");
  EXPECT_EQ(eng::defaultRasterCacheFolder(), "/home/kid/.cache/wrenchy/rasters");
  // Puts the environment back for later tests in the same process. The checks above are EXPECT,
  // not ASSERT, so a failed one still reaches this loop.
  for (int i = 0; i < 3; ++i)
    if (keep[i].empty()) unsetenv(names[i]);
    else setenv(names[i], keep[i].c_str(), 1);
}
