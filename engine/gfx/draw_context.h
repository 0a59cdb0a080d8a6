#pragma once
// What every drawing room of the display works with, and the one way a textured rectangle
// reaches the renderer.
//
// A DrawContext is filled by the display before a frame is drawn: the renderer, the camera of
// the world being drawn, the texture and text caches, the lights' glow texture, and scratch
// buffers the rooms share so that a frame allocates nothing once warm. copyRect() sends one
// picture, skipping what cannot show (no alpha, wholly off screen) and taking the plain copy
// when it is neither turned nor flipped; every copy goes through it, so the draw record
// (WRENCHY_DRAW_TRACE) holds what reaches the renderer.
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace eng {

class Camera;
class DrawTrace;
class TextRenderer;
class TextureCache;
struct TextTextures;

struct DrawContext {
  SDL_Renderer* renderer = nullptr;
  const Camera* camera = nullptr;
  TextureCache* textures = nullptr;
  TextRenderer* text = nullptr;
  SDL_Texture* glow = nullptr;  // a soft white disc, for lights
  DrawTrace* trace = nullptr;   // the display's draw record, when it keeps one
  bool prepareOnly = false;     // the pictures are made, nothing is drawn (Display::prepare)
  bool unblendOpaque = false;   // opaque pictures drawn whole go on without blending
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
  std::vector<SDL_FRect> rects;
};

// A colour channel 0..1 as a byte, clamped: tints are clamped only when drawn.
uint8_t channel(float v);
Color times(Color a, Color b);

// The screen-plane part of a world matrix as rotation, scale and a mirror flag. Rotations
// about x or y (a turn of 180 about y mirrors) come out right because only the projection counts.
struct Placement {
  Vec2 origin;  // screen pixels
  float sx = 1, sy = 1;
  float angle = 0;  // degrees, counter-clockwise in the world
  bool mirrored = false;
};
// False when a zero scale hides it.
bool place(const Mat4& m, const Camera& cam, Placement& p);

// Whether a copy to `dst` can show at all: some alpha and not wholly off the screen whatever its
// turn (`angle` degrees clockwise about `centre`, null: its middle). Known before its texture, so
// a picture that cannot show is not made.
bool copyShows(const SDL_FRect& dst, double angle, const SDL_FPoint* centre, uint8_t alpha, int screenW, int screenH);

// One textured rectangle to the renderer, turned `angle` degrees clockwise about `centre` (null:
// its middle), skipping what cannot show: no alpha, or wholly off the screen whatever its turn
// (the turned path stretches the whole rectangle before it clips). Neither turned nor flipped, it
// takes the plain copy, which clips first; one far larger than the screen sends only the texels
// that show. The alpha mod is already set to `alpha`. What is sent goes into `trace` too, when given.
void copyRect(SDL_Renderer* r, SDL_Texture* t, const SDL_FRect& dst, double angle, const SDL_FPoint* centre,
              SDL_RendererFlip flip, uint8_t alpha, int screenW, int screenH, DrawTrace* trace);

// A text as the game draws every text: its outline raster in `outline`, then its fill raster in
// `fill` over it, both centred on `centre` pixels, a raster pixel `kx` by `ky` screen pixels,
// turned `angle` degrees clockwise and mirrored when asked.
void drawOutlinedText(SDL_Renderer* r, const TextTextures& tex, Vec2 centre, float kx, float ky, double angle,
                      bool mirrored, Color fill, Color outline, int screenW, int screenH, DrawTrace* trace);

}  // namespace eng
