// Screenshots and storyboards as PNG files. They are opaque, so they are written as RGB, with the
// Sub filter on every row and a fast compression level: about as small as the defaults give for
// flat game art, in a fraction of the time.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/gfx/display.h"

#ifdef WRENCHY_HAVE_LIBPNG
#include <png.h>

#include <csetjmp>
#endif

namespace eng {

namespace {

#ifdef WRENCHY_HAVE_LIBPNG
constexpr int kFastLevel = 2;

bool writeRgb(const Image& image, std::FILE* f, std::string& error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, nullptr);
    error = "out of memory";
    return false;
  }
  std::vector<png_byte> row(size_t(image.width) * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error = "the PNG encoder failed";
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_compression_level(png, kFastLevel);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* src = image.rgba.data() + size_t(y) * size_t(image.width) * 4;
    for (int x = 0; x < image.width; ++x) {
      row[size_t(x) * 3 + 0] = src[x * 4 + 0];
      row[size_t(x) * 3 + 1] = src[x * 4 + 1];
      row[size_t(x) * 3 + 2] = src[x * 4 + 2];
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}
#endif

}  // namespace

bool savePng(const Image& image, const std::string& path, std::string& error) {
  if (image.width <= 0 || image.height <= 0) {
    error = "empty image";
    return false;
  }
  if (image.rgba.size() < size_t(image.width) * size_t(image.height) * 4) {
    error = "image data does not match its size";
    return false;
  }
#ifdef WRENCHY_HAVE_LIBPNG
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    error = "could not write " + path;
    return false;
  }
  std::string why;
  bool ok = writeRgb(image, f, why);
  ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    error = "could not write " + path + (why.empty() ? "" : ": " + why);
    std::remove(path.c_str());
  }
  return ok;
#else
  // Without libpng (the web build), SDL2_image's writer, still as RGB.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 24, SDL_PIXELFORMAT_RGB24);
  if (!s) {
    error = std::string("out of memory: ") + SDL_GetError();
    return false;
  }
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* src = image.rgba.data() + size_t(y) * size_t(image.width) * 4;
    auto* dst = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < image.width; ++x)
      for (int c = 0; c < 3; ++c) dst[x * 3 + c] = src[x * 4 + c];
  }
  bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  if (!ok) error = std::string("could not write ") + path + ": " + IMG_GetError();
  SDL_FreeSurface(s);
  return ok;
#endif
}

}  // namespace eng
