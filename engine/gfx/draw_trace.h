#pragma once
// A record of every drawing call and of where each texture came from, for the whole-program
// benchmark: its bare SDL2 program replays the record to make the same calls on the same assets.
// Off unless WRENCHY_DRAW_TRACE names a file; then one line per call (the format is in docs/performance.md).
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_FRect;
struct SDL_FPoint;
struct SDL_Vertex;

namespace eng {

// Kept by the display that draws, one file for its whole life; every room it draws through gets
// it in the draw context (null when no record is kept).
class DrawTrace {
 public:
  // The record WRENCHY_DRAW_TRACE names, or null when it names none or the file cannot be written.
  static std::unique_ptr<DrawTrace> fromEnvironment();
  ~DrawTrace();
  DrawTrace(const DrawTrace&) = delete;
  DrawTrace& operator=(const DrawTrace&) = delete;

  void svgTexture(SDL_Texture* t, const std::string& path, int width);
  void fileTexture(SDL_Texture* t, const std::string& path);
  void textTexture(SDL_Texture* t, const std::string& font, int pointSize, int outline, const std::string& text);
  void glowTexture(SDL_Texture* t, int side);
  void frameBegin(SDL_Renderer* r, int width, int height);
  void copy(SDL_Renderer* r, SDL_Texture* t, const SDL_FRect& dst, double angle, const SDL_FPoint* centre, int flip);
  void geometry(SDL_Renderer* r, SDL_Texture* t, const SDL_Vertex* v, int count, const int* indices, int indexCount);
  void fillRect(SDL_Renderer* r, const SDL_FRect& rect);
  void frameEnd();

 private:
  explicit DrawTrace(std::FILE* out) : out_(out) {}
  int newId(SDL_Texture* t);
  int idOf(SDL_Texture* t) const;
  void textureState(SDL_Texture* t);

  std::FILE* out_;
  std::unordered_map<SDL_Texture*, int> ids_;
  int nextId_ = 0;
};

}  // namespace eng
