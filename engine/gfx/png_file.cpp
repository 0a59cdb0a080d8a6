// Screenshots and storyboards as PNG files. They are opaque, so they are written as RGB, with the
// Sub filter on every row and a fast compression level: about as small as the defaults give for
// flat game art, in a fraction of the time.
#include <SDL.h>
#include <SDL_image.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/files.h"
#include "engine/gfx/display.h"

#ifdef WRENCHY_HAVE_LIBPNG
#include <png.h>

#include <csetjmp>
#endif

namespace eng {

namespace {

#ifdef WRENCHY_HAVE_LIBPNG
constexpr int kFastLevel = 2;

// The encoder's complaints become the one error the caller reports, not lines of their own. A
// plain buffer: nothing that owns memory may live across the encoder's longjmp.
struct PngComplaint {
  char text[160] = "";
};
void onPngError(png_structp png, png_const_charp message) {
  std::snprintf(static_cast<PngComplaint*>(png_get_error_ptr(png))->text, sizeof(PngComplaint::text), "%s", message);
  png_longjmp(png, 1);
}
void onPngWarning(png_structp, png_const_charp) {}

// False with what went wrong in `said`.
bool writeRgb(const Image& image, std::FILE* f, PngComplaint& said) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &said, onPngError, onPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(said.text, sizeof said.text, "out of memory");
    return false;
  }
  std::vector<png_byte> row(size_t(image.width) * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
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
  // Written beside the target and renamed into place when whole: a failure leaves the target
  // as it was (and removes only the file made for it).
  OutputFile out;
  if (!out.open(path, error)) return false;
#ifdef WRENCHY_HAVE_LIBPNG
  PngComplaint said;
  if (!writeRgb(image, out.stream(), said)) {
    error = std::ferror(out.stream()) ? std::string("write failed: ") + std::strerror(errno)
                                      : std::string("the PNG encoder failed: ") + said.text;
    return false;
  }
  return out.commit(error);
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
  bool ok = IMG_SavePNG_RW(s, SDL_RWFromFP(out.stream(), SDL_FALSE), 1) == 0;
  if (!ok) error = std::string("could not write ") + path + ": " + IMG_GetError();
  SDL_FreeSurface(s);
  return ok && out.commit(error);
#endif
}

}  // namespace eng
