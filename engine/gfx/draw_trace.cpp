/*
 * Turns drawing calls into lines of text in one open file. The texture methods write a T line and
 * give the texture the next number, which later C and G lines use in place of the pointer, so a
 * texture has to be announced before it is drawn or it shows as -1. Colour mods and blend modes
 * are not passed in but read back from SDL, so a call records the right state only after the
 * caller has set it.
 */
#include "engine/gfx/draw_trace.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <unordered_map>

namespace eng {

namespace {

// Paths and texts with spaces or line breaks stay one field.
std::string escaped(const std::string& s) {
  std::string r;
  // Unsigned, because UTF-8 bytes above 0x7f could otherwise be negative and pass for control
  // characters.
  for (unsigned char c : s) {
    if (c <= ' ' || c == '%' || c == 0x7f) {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      r += buf;
    } else {
      r += static_cast<char>(c);
    }
  }
  // A lone % marks the empty string; a real percent sign becomes %25, so the two stay apart: "a
  // b%" gives a%20b%25.
  return r.empty() ? "%" : r;
}

}  // namespace

int DrawTrace::newId(SDL_Texture* t) {
  int id = nextId_++;
  // SDL may reuse a destroyed texture's address; overwriting the entry makes later draws name the
  // new texture.
  ids_[t] = id;
  return id;
}

int DrawTrace::idOf(SDL_Texture* t) const {
  if (!t) return -1;
  auto it = ids_.find(t);
  return it == ids_.end() ? -1 : it->second;
}

// The state a texture draws with: colour and alpha mod, blend mode.
void DrawTrace::textureState(SDL_Texture* t) {
  // With no texture these defaults are written, so the line keeps its five fields.
  Uint8 r = 255, g = 255, b = 255, a = 255;
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  if (t) {
    SDL_GetTextureColorMod(t, &r, &g, &b);
    SDL_GetTextureAlphaMod(t, &a);
    SDL_GetTextureBlendMode(t, &mode);
  }
  std::fprintf(out_, " %u %u %u %u %d", r, g, b, a, static_cast<int>(mode));
}

std::unique_ptr<DrawTrace> DrawTrace::fromEnvironment() {
  const char* path = std::getenv("WRENCHY_DRAW_TRACE");
  if (!path || !*path) return nullptr;
  std::FILE* out = std::fopen(path, "w");
  if (!out) return nullptr;
  return std::unique_ptr<DrawTrace>(new DrawTrace(out));
}

DrawTrace::~DrawTrace() { std::fclose(out_); }

void DrawTrace::svgTexture(SDL_Texture* t, const std::string& path, int width) {
  if (t) std::fprintf(out_, "T %d svg %s %d\n", newId(t), escaped(path).c_str(), width);
}

void DrawTrace::fileTexture(SDL_Texture* t, const std::string& path) {
  if (t) std::fprintf(out_, "T %d file %s\n", newId(t), escaped(path).c_str());
}

void DrawTrace::textTexture(SDL_Texture* t, const std::string& font, int pointSize, int outline, const std::string& text) {
  if (t)
    std::fprintf(out_, "T %d text %s %d %d %s\n", newId(t), escaped(font).c_str(), pointSize, outline,
                 escaped(text).c_str());
}

void DrawTrace::glowTexture(SDL_Texture* t, int side) {
  if (t) std::fprintf(out_, "T %d glow %d\n", newId(t), side);
}

void DrawTrace::frameBegin(SDL_Renderer* r, int width, int height) {
  Uint8 cr = 0, cg = 0, cb = 0, ca = 0;
  SDL_GetRenderDrawColor(r, &cr, &cg, &cb, &ca);
  std::fprintf(out_, "F %d %d %u %u %u %u\n", width, height, cr, cg, cb, ca);
}

void DrawTrace::copy(SDL_Renderer*, SDL_Texture* t, const SDL_FRect& dst, double angle, const SDL_FPoint* centre, int flip) {
  std::fprintf(out_, "C %d", idOf(t));
  textureState(t);
  // Nine digits bring a float back exactly, seventeen a double. The centre's two fields follow
  // only when one is given.
  std::fprintf(out_, " %.9g %.9g %.9g %.9g %.17g %d", dst.x, dst.y, dst.w, dst.h, angle, flip);
  if (centre) std::fprintf(out_, " %.9g %.9g", centre->x, centre->y);
  std::fputc('\n', out_);
}

void DrawTrace::geometry(SDL_Renderer* r, SDL_Texture* t, const SDL_Vertex* v, int count, const int* indices, int indexCount) {
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  SDL_GetRenderDrawBlendMode(r, &mode);
  std::fprintf(out_, "G %d", idOf(t));
  textureState(t);
  // The counts come first because the lists vary in length: 4 vertices and 6 indices mean 32
  // fields, then 6.
  std::fprintf(out_, " %d %d %d", static_cast<int>(mode), count, indexCount);
  for (int i = 0; i < count; ++i)
    std::fprintf(out_, " %.9g %.9g %u %u %u %u %.9g %.9g", v[i].position.x, v[i].position.y, v[i].color.r,
                 v[i].color.g, v[i].color.b, v[i].color.a, v[i].tex_coord.x, v[i].tex_coord.y);
  for (int i = 0; i < indexCount; ++i) std::fprintf(out_, " %d", indices[i]);
  std::fputc('\n', out_);
}

void DrawTrace::fillRect(SDL_Renderer* r, const SDL_FRect& rect) {
  Uint8 cr = 0, cg = 0, cb = 0, ca = 0;
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  SDL_GetRenderDrawColor(r, &cr, &cg, &cb, &ca);
  SDL_GetRenderDrawBlendMode(r, &mode);
  std::fprintf(out_, "R %u %u %u %u %d %.9g %.9g %.9g %.9g\n", cr, cg, cb, ca, static_cast<int>(mode), rect.x, rect.y,
               rect.w, rect.h);
}

void DrawTrace::frameEnd() {
  std::fputs("E\n", out_);
  // Flushed per frame, so finished frames are out of the stdio buffer if the program dies later.
  std::fflush(out_);
}

}  // namespace eng
