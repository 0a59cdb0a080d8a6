// SVG rasters kept on disk: the same pixels as a fresh raster, made again when the file or the
// size changes or the kept file is damaged, and a plain fallback where the folder cannot be used.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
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

// A folder planted under one raster's name made its rename fail, and the run called the whole
// folder "not writable" and kept 1 file instead of 26: that raster is skipped, the others kept.
TEST_F(RasterCacheTest, AFolderUnderOneRastersNameSkipsThatRasterAndKeepsTheOthers) {
  fs::create_directories(dir);
  eng::RasterCache cache(dir.string(), assets.string());
  std::string blocked = cache.fileFor(kSvg, 64);
  fs::create_directories(fs::path(blocked) / "inside");
  for (int width : {64, 96, 128}) {
    Surface made(cache.rasterise(kSvg, width, log));
    ASSERT_NE(made.s, nullptr) << width;
  }
  ASSERT_EQ(warnings(log), 1);
  EXPECT_NE(log.lines()[0].text.find(blocked), std::string::npos) << log.lines()[0].text;
  EXPECT_EQ(log.lines()[0].text.find("not writable"), std::string::npos) << log.lines()[0].text;
  EXPECT_TRUE(cache.keeps());
  EXPECT_TRUE(fs::is_directory(fs::path(blocked) / "inside")) << "what was planted stays";
  eng::RasterCache next(dir.string(), assets.string());
  for (int width : {96, 128}) Surface kept(next.rasterise(kSvg, width, log));
  EXPECT_EQ(next.hits(), 2u);
  size_t left = 0;
  for (auto& e : fs::directory_iterator(dir)) left += e.path().extension() == ".part";
  EXPECT_EQ(left, 0u);
}

// A writer killed while writing left its temporary file (6 MB each) for good, and rasters of an
// older rasteriser stayed forever: a start removes both, and nothing that is not one of its own.
TEST_F(RasterCacheTest, AStartRemovesWhatDeadWritersAndOtherVersionsLeft) {
  fs::create_directories(dir);
  eng::RasterCache probe(dir.string(), assets.string());
  std::string file = probe.fileFor(kSvg, 64);
  Surface made(probe.rasterise(kSvg, 64, log));
  pid_t dead = fork();
  if (dead == 0) _exit(0);
  ASSERT_GT(dead, 0);
  waitpid(dead, nullptr, 0);
  std::string name = fs::path(file).filename().string();
  std::string otherVersion = name.substr(0, name.find("-img")) + "-img1.9.9.rgba";
  struct Case {
    std::string name;
    bool stays;
    bool old = false;  // written a day ago
  } cases[] = {
      {name + "." + std::to_string(dead) + ".1.part", false},             // its writer died
      {name + ".1.2.part", true},                                        // its writer (pid 1) lives
      {name + "." + std::to_string(getpid()) + ".3.part", false, true},   // alive, but a day old
      {otherVersion, false},
      {otherVersion + ".1.4.part", true},  // a live writer's, of another version: its own to finish
      {"notes.txt", true},
      {name + ".part", true},  // not a writer's name
  };
  for (const Case& c : cases) {
    std::ofstream(dir / c.name) << "left over";
    if (c.old) fs::last_write_time(dir / c.name, fs::file_time_type::clock::now() - std::chrono::hours(24));
  }
  fs::create_directories(dir / otherVersion.replace(otherVersion.find("1.9.9"), 5, "0.0.1"));  // a folder stays
  eng::RasterCache next(dir.string(), assets.string());
  for (const Case& c : cases) EXPECT_EQ(fs::exists(dir / c.name), c.stays) << c.name;
  EXPECT_TRUE(fs::is_directory(dir / otherVersion));
  Surface kept(next.rasterise(kSvg, 64, log));
  EXPECT_EQ(next.hits(), 1u) << "this version's raster stays";
  EXPECT_EQ(warnings(log), 0);
}

// Nothing was ever evicted (four screen shapes reached 191 MB): past its bound the folder loses
// the rasters used least recently, at a start and as a run writes, down to three quarters of it.
TEST_F(RasterCacheTest, TheFolderKeepsUnderItsBoundLosingTheLeastRecentlyUsed) {
  auto bytesOf = [](int width) { return uint64_t(24) + uint64_t(width) * uint64_t(width / 2) * 4; };
  auto folderBytes = [&] {
    uint64_t n = 0;
    for (auto& e : fs::directory_iterator(dir)) n += fs::file_size(e.path());
    return n;
  };
  const int widths[] = {64, 72, 80, 88, 96, 104};
  uint64_t all = 0;
  for (int w : widths) all += bytesOf(w);
  {
    eng::RasterCache big(dir.string(), assets.string());
    for (int w : widths) Surface s(big.rasterise(kSvg, w, log));
  }
  ASSERT_EQ(folderBytes(), all);
  // Used one after another, long ago; then the first one again, now.
  auto t = fs::file_time_type::clock::now() - std::chrono::hours(48);
  eng::RasterCache paths(dir.string(), assets.string());
  for (int w : widths) fs::last_write_time(paths.fileFor(kSvg, w), t += std::chrono::minutes(1));
  {
    eng::RasterCache reader(dir.string(), assets.string());
    Surface s(reader.rasterise(kSvg, 64, log));
    ASSERT_EQ(reader.hits(), 1u);
  }
  // At the next start the bound is 70% of what is there: down to 3/4 of the bound, the least
  // recently used first: 72, 80, 88, then 96 go.
  const uint64_t bound = all * 7 / 10;
  eng::RasterCache small(dir.string(), assets.string(), bound);
  EXPECT_LE(folderBytes(), bound / 4 * 3);
  std::vector<int> stay;
  for (int w : widths)
    if (fs::exists(small.fileFor(kSvg, w))) stay.push_back(w);
  EXPECT_EQ(stay, (std::vector<int>{64, 104}));
  // A run that writes past the bound evicts as it goes; what it wrote last stays.
  for (int w : {112, 120, 128, 136}) Surface s(small.rasterise(kSvg, w, log));
  EXPECT_LE(folderBytes(), bound);
  EXPECT_TRUE(fs::exists(small.fileFor(kSvg, 136)));
  EXPECT_TRUE(small.keeps());
  EXPECT_EQ(warnings(log), 0);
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

// The rasters shipped made decode to exactly what the rasteriser makes of the SVG as it is now,
// so a first start shows the same pixels whether it decodes or rasterises.
TEST(ShippedRasters, EveryListedOneIsShippedAndDecodesToTheRasterisersPixels) {
  fs::path assets = test::assetRoot();
  std::ifstream list(assets.parent_path() / "tools" / "art" / "shipped_rasters.txt");
  ASSERT_TRUE(list) << "the list of shipped rasters";
  eng::RasterCache shipped("", assets.string());
  eng::Log log;
  std::string line;
  int listed = 0, compared = 0;
  while (std::getline(list, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    std::string path;
    int width = 0;
    ASSERT_TRUE(f >> path >> width) << line;
    std::string bytes = test::fileText(assets / path);
    EXPECT_TRUE(fs::is_regular_file(assets / "rasters" / eng::RasterCache::shippedName(bytes, width)))
        << line << ": not shipped (python3 tools/make_rasters.py)";
    // Every seventh, the large backgrounds among them, pixel by pixel; the rest are made alike.
    if (listed++ % 7 != 0 && path.find("bg") == std::string::npos) continue;
    Surface decoded(shipped.kept(bytes, width, log));
    Surface made(eng::RasterCache::made(bytes, width));
    ASSERT_NE(decoded.s, nullptr) << line;
    EXPECT_TRUE(samePixels(decoded.s, made.s)) << line;
    ++compared;
  }
  EXPECT_GT(listed, 20);
  EXPECT_EQ(shipped.shippedHits(), static_cast<uint64_t>(compared));
  EXPECT_EQ(warnings(log), 0);
}

// A shipped file that is damaged, of another size or another picture's is not used: the raster
// is made as if none were shipped, and a kept one in the folder still comes first.
TEST_F(RasterCacheTest, AShippedRasterIsUsedOnlyWhenItDecodesWholeAtItsWidth) {
  fs::create_directories(assets / "rasters");
  fs::path file = assets / "rasters" / eng::RasterCache::shippedName(kSvg, 64);
  Surface made(eng::RasterCache::made(kSvg, 64)), wider(eng::RasterCache::made(kSvg, 128)),
      other(eng::RasterCache::made(recoloured(kSvg), 64));
  ASSERT_NE(made.s, nullptr);
  ASSERT_EQ(IMG_SavePNG(made.s, file.c_str()), 0) << SDL_GetError();
  {
    eng::RasterCache good("", assets.string());
    Surface s(good.rasterise(kSvg, 64, log));
    EXPECT_EQ(good.shippedHits(), 1u);
    EXPECT_TRUE(samePixels(s.s, made.s));
  }
  std::string whole = test::fileText(file);
  struct Case {
    const char* what;
    std::function<void()> plant;
  } cases[] = {
      {"cut short", [&] { fs::resize_file(file, whole.size() / 2); }},
      {"a byte changed", [&] { std::string b = whole; b[b.size() / 2] ^= 0x40; std::ofstream(file, std::ios::binary) << b; }},
      {"not a picture", [&] { std::ofstream(file, std::ios::binary) << "not a png"; }},
      {"another width", [&] { IMG_SavePNG(wider.s, file.c_str()); }},
      {"a folder", [&] { fs::remove(file); fs::create_directory(file); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(file);
    std::ofstream(file, std::ios::binary) << whole;
    c.plant();
    eng::RasterCache bad("", assets.string());
    Surface s(bad.rasterise(kSvg, 64, log));
    EXPECT_EQ(bad.shippedHits(), 0u);
    EXPECT_TRUE(samePixels(s.s, made.s));
  }
  // Another picture's pixels under this one's name can only come from a stale list; the name
  // holds the SVG's bytes, so the edited picture looks under another name and is rasterised.
  fs::remove_all(file);
  ASSERT_EQ(IMG_SavePNG(made.s, file.c_str()), 0);
  eng::RasterCache edited("", assets.string());
  Surface s(edited.rasterise(recoloured(kSvg), 64, log));
  EXPECT_EQ(edited.shippedHits(), 0u);
  EXPECT_TRUE(samePixels(s.s, other.s));
  EXPECT_EQ(warnings(log), 0);
}
