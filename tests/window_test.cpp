// The real window, under Xvfb: the game opens, runs a few frames and draws something.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "tests/support/headless_world.h"

#include <cstdlib>
#include <filesystem>
#include <set>

TEST(Window, OpensUnderXvfbAndDrawsAFrameThatIsNotBlank) {
  if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  auto shot = test::tempPath("window.png");
  std::filesystem::remove(shot);
  std::string cmd = "SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 1280x720x24' " + std::string(WRENCHY_BINARY) +
                    " --scene 0 --seconds 2 --screenshot 1=" + shot.string() + " > /dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  SDL_Surface* s = IMG_Load(shot.string().c_str());
  ASSERT_NE(s, nullptr) << IMG_GetError();
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(s);
  ASSERT_NE(rgba, nullptr);
  EXPECT_GE(rgba->w, 640);
  std::set<uint32_t> colours;
  for (int y = 0; y < rgba->h; y += 7)
    for (int x = 0; x < rgba->w; x += 7)
      colours.insert(*reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4));
  SDL_FreeSurface(rgba);
  EXPECT_GT(colours.size(), 100u) << "the frame looks blank";
}
