#pragma once
// Text through SDL2_ttf: the game's one face (DejaVu Sans Bold) at a few point sizes, each
// string rendered once as a white fill and a white outline texture, so that colour changes
// are only a colour mod and never a re-render.
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace eng {

class DrawTrace;
class Log;

// Cap height of the face as a fraction of its em: fontSize in world units is the cap height.
constexpr float kCapHeightPerEm = 0.73f;

// The face's file: the asset root's fonts/ folder first, then the usual system font folders.
// Empty when none is installed.
std::string findFontFile(const std::string& assetRoot);

struct TextTextures {
  SDL_Texture* fill = nullptr;
  SDL_Texture* outline = nullptr;
  int fillW = 0, fillH = 0;
  int outlineW = 0, outlineH = 0;
  int pointSize = 0;
};

class TextRenderer {
 public:
  // Textures made are written into `trace`, when given (the display's draw record).
  TextRenderer(SDL_Renderer* renderer, std::string assetRoot, DrawTrace* trace = nullptr);
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // Textures for `text` with a cap height of about capPixels; null when there is no font
  // (one error line the first time) or nothing to draw.
  const TextTextures* get(const std::string& text, float capPixels, Log& log);
  void endFrame();

  static int pointBucket(float points);
  // The largest side of a text raster (or the renderer's largest texture, when smaller): a text
  // that would be larger is rasterised smaller and drawn scaled up.
  static constexpr int kMaxSide = 4096;
  int maxSide() const { return maxSide_; }

 private:
  struct Fonts {
    TTF_Font* fill = nullptr;
    TTF_Font* outline = nullptr;
  };
  struct Entry {
    TextTextures tex;
    uint64_t lastUsed = 0;
  };
  Fonts* fonts(int pointSize, Log& log);

  // The size of `text` in `font`, line by line as the wrapped renderer sets it; false on failure.
  static bool measure(TTF_Font* font, const std::string& text, int& w, int& h);

  SDL_Renderer* renderer_;
  DrawTrace* trace_;
  std::string root_;
  int maxSide_ = kMaxSide;
  bool ttfReady_ = false;
  bool reported_ = false;
  std::string fontFile_;
  std::map<int, Fonts> fonts_;
  std::unordered_map<std::string, Entry> entries_;
  std::string key_;
  uint64_t frame_ = 0;
};

}  // namespace eng
