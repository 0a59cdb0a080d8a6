#pragma once
// A record of every drawing call and of where each texture came from, for the whole-program
// benchmark: its bare SDL2 program replays the record to make the same calls on the same assets.
// Off unless WRENCHY_DRAW_TRACE names a file; then one line per call (the format is in docs/performance.md).
#include <string>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_FRect;
struct SDL_FPoint;
struct SDL_Vertex;

namespace eng::trace {

extern bool enabled;
inline bool on() { return enabled; }

void openFromEnvironment();  // once, by the display
void svgTexture(SDL_Texture* t, const std::string& path, int width);
void fileTexture(SDL_Texture* t, const std::string& path);
void textTexture(SDL_Texture* t, const std::string& font, int pointSize, int outline, const std::string& text);
void glowTexture(SDL_Texture* t, int side);
void frameBegin(SDL_Renderer* r, int width, int height);
void copy(SDL_Renderer* r, SDL_Texture* t, const SDL_FRect& dst, double angle, const SDL_FPoint* centre, int flip);
void geometry(SDL_Renderer* r, SDL_Texture* t, const SDL_Vertex* v, int count, const int* indices, int indexCount);
void fillRect(SDL_Renderer* r, const SDL_FRect& rect);
void frameEnd();

}  // namespace eng::trace
