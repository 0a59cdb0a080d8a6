/*
 * Reads pixels back from the renderer and tiles saved frames onto one sheet. makeStoryboard works
 * on surfaces in memory and needs no renderer: it measures the rows first so the sheet can be made
 * at its final size, then stretches each frame into its cell, labels it and copies the sheet into
 * an Image. Without a font the sheet comes out unlabelled; if the sheet surface cannot be made, an
 * empty image comes back.
 */
#include "engine/gfx/capture.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/gfx/text.h"

namespace eng {

namespace {

// The surface borrows the image's pixels without copying, so the image must outlive it. Null when
// the image is empty or holds fewer bytes than its size needs.
SDL_Surface* surfaceOf(const Image& image) {
  if (image.width <= 0 || image.height <= 0 || image.rgba.size() < size_t(image.width) * image.height * 4)
    return nullptr;
  return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width, image.height, 32,
                                            image.width * 4, SDL_PIXELFORMAT_RGBA32);
}

}  // namespace

Image readFrame(SDL_Renderer* renderer, int width, int height, std::string& error) {
  Image img;
  img.width = width;
  img.height = height;
  img.rgba.resize(size_t(width) * size_t(height) * 4);
  // The null rectangle reads the whole target, so width and height must be the target's own for
  // the rows to fit the buffer.
  if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), width * 4) != 0) {
    error = SDL_GetError();
    return {};
  }
  return img;
}

Image makeStoryboard(const std::vector<std::pair<double, Image>>& frames, const std::string& assetRoot, int columns,
                     int tileWidth) {
  if (frames.empty()) return {};
  int n = static_cast<int>(frames.size());
  int cols = std::clamp(columns, 1, n);
  int tw = std::max(16, tileWidth);
  int margin = std::max(4, tw / 40);
  // Keeps the frame's proportions: 1280 by 720 at tile width 320 gives 180. An image without a
  // size gets a 16 to 9 tile.
  auto tileHeight = [&](const Image& img) {
    return img.width > 0 && img.height > 0 ? std::max(1, static_cast<int>(std::lround(double(tw) * img.height / img.width)))
                                           : tw * 9 / 16;
  };
  // Rounds up, so 7 frames in 3 columns take 3 rows.
  int rows = (n + cols - 1) / cols;
  std::vector<int> rowH(rows, 0);
  for (int i = 0; i < n; ++i) rowH[i / cols] = std::max(rowH[i / cols], tileHeight(frames[i].second));
  int sheetW = margin + cols * (tw + margin);
  int sheetH = margin;
  for (int r : rowH) sheetH += r + margin;

  SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, sheetW, sheetH, 32, SDL_PIXELFORMAT_RGBA32);
  if (!sheet) return {};
  SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, 36, 38, 44, 255));

  // SDL_ttf counts its starts, so the matching quit below leaves a display's own use running.
  bool ttf = TTF_Init() == 0;
  TTF_Font* font = nullptr;
  if (ttf) {
    std::string file = findFontFile(assetRoot);
    if (!file.empty()) font = TTF_OpenFont(file.c_str(), std::max(10, tw / 24));
  }

  int y = margin;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols && r * cols + c < n; ++c) {
      const auto& [time, img] = frames[r * cols + c];
      SDL_Rect dst{margin + c * (tw + margin), y, tw, tileHeight(img)};
      if (SDL_Surface* src = surfaceOf(img)) {
        SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
        if (SDL_SoftStretchLinear(src, nullptr, sheet, &dst) != 0) SDL_BlitScaled(src, nullptr, sheet, &dst);
        SDL_FreeSurface(src);
      } else {
        SDL_FillRect(sheet, &dst, SDL_MapRGBA(sheet->format, 0, 0, 0, 255));
      }
      if (font) {
        char label[32];
        std::snprintf(label, sizeof label, "%.1f s", time);
        if (SDL_Surface* text = TTF_RenderUTF8_Blended(font, label, SDL_Color{255, 255, 255, 255})) {
          int pad = std::max(2, tw / 120);
          SDL_Rect box{dst.x, dst.y, text->w + 4 * pad, text->h + 2 * pad};
          SDL_FillRect(sheet, &box, SDL_MapRGBA(sheet->format, 20, 20, 24, 255));
          SDL_Rect at{dst.x + 2 * pad, dst.y + pad, text->w, text->h};
          SDL_BlitSurface(text, nullptr, sheet, &at);
          SDL_FreeSurface(text);
        }
      }
    }
    y += rowH[r] + margin;
  }
  if (font) TTF_CloseFont(font);
  if (ttf) TTF_Quit();

  Image out;
  out.width = sheetW;
  out.height = sheetH;
  out.rgba.resize(size_t(sheetW) * sheetH * 4);
  // Row by row, because the surface's pitch may be wider than sheetW * 4.
  for (int row = 0; row < sheetH; ++row)
    std::memcpy(out.rgba.data() + size_t(row) * sheetW * 4, static_cast<uint8_t*>(sheet->pixels) + row * sheet->pitch,
                size_t(sheetW) * 4);
  SDL_FreeSurface(sheet);
  return out;
}

}  // namespace eng
