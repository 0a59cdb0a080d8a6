#include "engine/gfx/draw_trace.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <unordered_map>

namespace eng::trace {

bool enabled = false;

namespace {

std::FILE* out = nullptr;
std::unordered_map<SDL_Texture*, int> ids;
int nextId = 0;

// Paths and texts with spaces or line breaks stay one field.
std::string escaped(const std::string& s) {
  std::string r;
  for (unsigned char c : s) {
    if (c <= ' ' || c == '%' || c == 0x7f) {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      r += buf;
    } else {
      r += static_cast<char>(c);
    }
  }
  return r.empty() ? "%" : r;
}

int newId(SDL_Texture* t) {
  int id = nextId++;
  ids[t] = id;
  return id;
}

int idOf(SDL_Texture* t) {
  if (!t) return -1;
  auto it = ids.find(t);
  return it == ids.end() ? -1 : it->second;
}

// The state a texture draws with: colour and alpha mod, blend mode.
void textureState(SDL_Texture* t) {
  Uint8 r = 255, g = 255, b = 255, a = 255;
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  if (t) {
    SDL_GetTextureColorMod(t, &r, &g, &b);
    SDL_GetTextureAlphaMod(t, &a);
    SDL_GetTextureBlendMode(t, &mode);
  }
  std::fprintf(out, " %u %u %u %u %d", r, g, b, a, static_cast<int>(mode));
}

}  // namespace

void openFromEnvironment() {
  if (out) return;
  const char* path = std::getenv("WRENCHY_DRAW_TRACE");
  if (!path || !*path) return;
  out = std::fopen(path, "w");
  enabled = out != nullptr;
}

void svgTexture(SDL_Texture* t, const std::string& path, int width) {
  if (out && t) std::fprintf(out, "T %d svg %s %d\n", newId(t), escaped(path).c_str(), width);
}

void fileTexture(SDL_Texture* t, const std::string& path) {
  if (out && t) std::fprintf(out, "T %d file %s\n", newId(t), escaped(path).c_str());
}

void textTexture(SDL_Texture* t, const std::string& font, int pointSize, int outline, const std::string& text) {
  if (out && t)
    std::fprintf(out, "T %d text %s %d %d %s\n", newId(t), escaped(font).c_str(), pointSize, outline,
                 escaped(text).c_str());
}

void glowTexture(SDL_Texture* t, int side) {
  if (out && t) std::fprintf(out, "T %d glow %d\n", newId(t), side);
}

void frameBegin(SDL_Renderer* r, int width, int height) {
  if (!out) return;
  Uint8 cr = 0, cg = 0, cb = 0, ca = 0;
  SDL_GetRenderDrawColor(r, &cr, &cg, &cb, &ca);
  std::fprintf(out, "F %d %d %u %u %u %u\n", width, height, cr, cg, cb, ca);
}

void copy(SDL_Renderer*, SDL_Texture* t, const SDL_FRect& dst, double angle, const SDL_FPoint* centre, int flip) {
  if (!out) return;
  std::fprintf(out, "C %d", idOf(t));
  textureState(t);
  std::fprintf(out, " %.9g %.9g %.9g %.9g %.17g %d", dst.x, dst.y, dst.w, dst.h, angle, flip);
  if (centre) std::fprintf(out, " %.9g %.9g", centre->x, centre->y);
  std::fputc('\n', out);
}

void geometry(SDL_Renderer* r, SDL_Texture* t, const SDL_Vertex* v, int count, const int* indices, int indexCount) {
  if (!out) return;
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  SDL_GetRenderDrawBlendMode(r, &mode);
  std::fprintf(out, "G %d", idOf(t));
  textureState(t);
  std::fprintf(out, " %d %d %d", static_cast<int>(mode), count, indexCount);
  for (int i = 0; i < count; ++i)
    std::fprintf(out, " %.9g %.9g %u %u %u %u %.9g %.9g", v[i].position.x, v[i].position.y, v[i].color.r,
                 v[i].color.g, v[i].color.b, v[i].color.a, v[i].tex_coord.x, v[i].tex_coord.y);
  for (int i = 0; i < indexCount; ++i) std::fprintf(out, " %d", indices[i]);
  std::fputc('\n', out);
}

void fillRect(SDL_Renderer* r, const SDL_FRect& rect) {
  if (!out) return;
  Uint8 cr = 0, cg = 0, cb = 0, ca = 0;
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  SDL_GetRenderDrawColor(r, &cr, &cg, &cb, &ca);
  SDL_GetRenderDrawBlendMode(r, &mode);
  std::fprintf(out, "R %u %u %u %u %d %.9g %.9g %.9g %.9g\n", cr, cg, cb, ca, static_cast<int>(mode), rect.x, rect.y,
               rect.w, rect.h);
}

void frameEnd() {
  if (!out) return;
  std::fputs("E\n", out);
  std::fflush(out);
}

}  // namespace eng::trace
