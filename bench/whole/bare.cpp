// The bare program the whole-program benchmark measures the game against: plain SDL2 and
// SDL2_image, no engine. It reads a draw record the game wrote (WRENCHY_DRAW_TRACE), makes every
// texture in it from the same asset files, then replays the same drawing calls the minimal way:
// a copy with no alpha or wholly off screen is skipped, one neither turned nor flipped takes the
// plain copy, and nothing under an opaque full-screen rectangle is drawn. So it draws the same
// pixels with the least work SDL2 allows. It prints the same perf marks as the game.
//
//   bare --trace FILE --assets DIR [--window] [--seconds S] [--frames N] [--screenshot FILE]
//   bare --diff A.png B.png      prints how many pixels differ (or that the sizes do)
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Replays recorded drawing calls through SDL2 and reports when the first frame was done and what
// the later ones cost. readTrace turns the text record into sources keyed by id and frames holding
// lists of calls; makeTexture builds a texture per source, and draw looks each one up by the id in
// the call. main cycles through the frames until a time or frame limit is reached. Textures belong
// to the renderer, so it is created before them and destroyed after them. A separate mode only
// compares two pictures.
long long clockNs(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// Undoes percent escapes, so "a%20b" becomes "a b". A lone "%" stands for the empty string,
// because fields are split at whitespace and an empty one would vanish.
std::string unescaped(const std::string& s) {
  if (s == "%") return {};
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    // Needs two characters after the sign; a "%" too near the end is copied as it is.
    if (s[i] == '%' && i + 2 < s.size()) {
      r += static_cast<char>(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else {
      r += s[i];
    }
  }
  return r;
}

// The meaning of size depends on kind: the width for an svg, the font size for text, the side of
// the square for a glow.
struct Source {
  std::string kind, path, text;
  int size = 0, outline = 0;
};

// One record for three operations: 'C' copies a texture, 'G' draws triangles, 'R' fills a
// rectangle. blend belongs to the texture, drawBlend to the renderer for 'G' and 'R'. A negative
// flip marks a plain copy, whose angle is ignored.
struct Call {
  char op = 'C';
  int texture = -1;
  Uint8 r = 255, g = 255, b = 255, a = 255;
  int blend = 0, drawBlend = 0;
  SDL_FRect dst{};
  double angle = 0;
  int flip = -1;
  bool centred = false;
  SDL_FPoint centre{};
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
};

struct Frame {
  int width = 0, height = 0;
  SDL_Color clear{};
  std::vector<Call> calls;
  size_t firstShown = 0;  // the calls before it are covered by an opaque full-screen rectangle
};

// Whether a copy can leave a mark on a width x height screen.
bool copyShows(const Call& c, int width, int height) {
  // Without blending even a copy with alpha 0 overwrites pixels, so only blended ones can be
  // dropped here.
  if (c.a == 0 && c.blend != SDL_BLENDMODE_NONE) return false;
  float x0 = std::min(c.dst.x, c.dst.x + c.dst.w), x1 = std::max(c.dst.x, c.dst.x + c.dst.w);
  float y0 = std::min(c.dst.y, c.dst.y + c.dst.h), y1 = std::max(c.dst.y, c.dst.y + c.dst.h);
  // Bounds of the turned rectangle: its middle is rotated about the pivot, then half the width and
  // height are projected on both axes. A 100 x 20 copy turned 90 degrees about its middle gets hw
  // = 10 and hh = 50.
  if (c.flip >= 0 && c.angle != 0) {
    float cx = c.centred ? c.dst.x + c.centre.x : c.dst.x + c.dst.w * 0.5f;
    float cy = c.centred ? c.dst.y + c.centre.y : c.dst.y + c.dst.h * 0.5f;
    double a = c.angle * M_PI / 180, ca = std::cos(a), sa = std::sin(a);
    float mx = c.dst.x + c.dst.w * 0.5f - cx, my = c.dst.y + c.dst.h * 0.5f - cy;
    float tx = cx + static_cast<float>(mx * ca - my * sa), ty = cy + static_cast<float>(mx * sa + my * ca);
    float hw = static_cast<float>(std::abs(c.dst.w) * 0.5 * std::abs(ca) + std::abs(c.dst.h) * 0.5 * std::abs(sa));
    float hh = static_cast<float>(std::abs(c.dst.w) * 0.5 * std::abs(sa) + std::abs(c.dst.h) * 0.5 * std::abs(ca));
    x0 = tx - hw, x1 = tx + hw, y0 = ty - hh, y1 = ty + hh;
  }
  // The margin of two pixels keeps copies that rounding could bring onto the edge. On a screen 800
  // wide, one starting at x = 802 is kept and one at 803 is skipped.
  return !(x1 < -2 || y1 < -2 || x0 > width + 2 || y0 > height + 2);
}

bool coversFrame(const Call& c, int width, int height) {
  return c.op == 'R' && (c.a == 255 || c.drawBlend == SDL_BLENDMODE_NONE) && c.dst.x <= 0 && c.dst.y <= 0 &&
         c.dst.x + c.dst.w >= width && c.dst.y + c.dst.h >= height;
}

// Reads one record per line and ignores lines with an unknown first letter. Fails if the file
// cannot be opened, a drawing call comes before the first 'F' line, or there is no frame at all. A
// repeated texture id replaces the earlier source.
bool readTrace(const std::string& file, std::map<int, Source>& sources, std::vector<Frame>& frames) {
  std::ifstream in(file);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    char op = 0;
    ls >> op;
    // Reads through an unsigned because extracting straight into a Uint8 would take a single
    // character, not a number.
    auto u8 = [&] {
      unsigned v = 0;
      ls >> v;
      return static_cast<Uint8>(v);
    };
    if (op == 'T') {
      int id = 0;
      Source s;
      ls >> id >> s.kind;
      if (s.kind == "svg") {
        ls >> s.path >> s.size;
      } else if (s.kind == "file") {
        ls >> s.path;
      } else if (s.kind == "text") {
        ls >> s.path >> s.size >> s.outline >> s.text;
        s.text = unescaped(s.text);
      } else if (s.kind == "glow") {
        ls >> s.size;
      }
      s.path = unescaped(s.path);
      sources[id] = s;
    } else if (op == 'F') {
      Frame f;
      ls >> f.width >> f.height;
      // A braced list is evaluated left to right, so the four reads fill r, g, b, a in the order
      // of the record.
      f.clear = {u8(), u8(), u8(), u8()};
      frames.push_back(std::move(f));
    } else if (op == 'C' || op == 'G' || op == 'R') {
      if (frames.empty()) return false;
      Call c;
      c.op = op;
      if (op == 'R') {
        c.r = u8(), c.g = u8(), c.b = u8(), c.a = u8();
        ls >> c.drawBlend >> c.dst.x >> c.dst.y >> c.dst.w >> c.dst.h;
      } else {
        ls >> c.texture;
        c.r = u8(), c.g = u8(), c.b = u8(), c.a = u8();
        ls >> c.blend;
      }
      if (op == 'C') {
        ls >> c.dst.x >> c.dst.y >> c.dst.w >> c.dst.h >> c.angle >> c.flip;
        // The pivot is optional at the end of the line; when it is missing the read fails and
        // centred stays false, which means the middle of dst.
        if (ls >> c.centre.x >> c.centre.y) c.centred = true;
      } else if (op == 'G') {
        int n = 0, ni = 0;
        ls >> c.drawBlend >> n >> ni;
        c.vertices.resize(static_cast<size_t>(n));
        for (auto& v : c.vertices) {
          ls >> v.position.x >> v.position.y;
          v.color = {u8(), u8(), u8(), u8()};
          ls >> v.tex_coord.x >> v.tex_coord.y;
        }
        c.indices.resize(static_cast<size_t>(ni));
        for (int& i : c.indices) ls >> i;
      }
      Frame& f = frames.back();
      // Taken before the push, so it is the index of this rectangle, which is itself still drawn.
      // A later covering rectangle replaces an earlier one: with covers at 0 and 5, drawing starts
      // at 5.
      if (coversFrame(c, f.width, f.height)) f.firstShown = f.calls.size();
      f.calls.push_back(std::move(c));
    }
  }
  return !frames.empty();
}

// Makes a white square whose alpha falls from the middle as (1 - d²)², with d the distance as a
// share of the radius. At half the radius that is 0.75² = 0.5625, stored as 143.
SDL_Texture* makeGlow(SDL_Renderer* renderer, int side) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return nullptr;
  float r = side * 0.5f;
  for (int y = 0; y < side; ++y) {
    auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < side; ++x) {
      float dx = (x + 0.5f - r) / r, dy = (y + 0.5f - r) / r;
      // Without the limit at 1, the squared falloff would rise again in the corners outside the
      // circle.
      float d2 = std::min(1.0f, dx * dx + dy * dy);
      float a = (1 - d2) * (1 - d2);
      row[x * 4 + 0] = row[x * 4 + 1] = row[x * 4 + 2] = 255;
      row[x * 4 + 3] = static_cast<Uint8>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255.0f));
    }
  }
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
  SDL_FreeSurface(s);
  return t;
}

// Returns null when the source cannot be loaded or has an unknown kind; otherwise the caller owns
// the texture.
SDL_Texture* makeTexture(SDL_Renderer* renderer, const Source& src, const std::string& assets) {
  SDL_Surface* s = nullptr;
  if (src.kind == "svg") {
    if (SDL_RWops* rw = SDL_RWFromFile((assets + "/" + src.path).c_str(), "rb")) {
      s = IMG_LoadSizedSVG_RW(rw, src.size, -1);
      // The sized SVG loader leaves the stream open, so it is closed here whether or not loading
      // worked.
      SDL_RWclose(rw);
    }
  } else if (src.kind == "file") {
    s = IMG_Load((assets + "/" + src.path).c_str());
  } else if (src.kind == "text") {
    // Unlike pictures, a font path is used as recorded, without the assets directory in front.
    if (TTF_Font* f = TTF_OpenFont(src.path.c_str(), src.size)) {
      if (src.outline > 0) TTF_SetFontOutline(f, src.outline);
      TTF_SetFontWrappedAlign(f, TTF_WRAPPED_ALIGN_CENTER);
      // Rendered in white so that the colour of each call can tint it. A wrap width of 0 breaks
      // lines only at newlines.
      s = TTF_RenderUTF8_Blended_Wrapped(f, src.text.c_str(), SDL_Color{255, 255, 255, 255}, 0);
      TTF_CloseFont(f);
    }
  } else if (src.kind == "glow") {
    SDL_Texture* t = makeGlow(renderer, src.size);
    if (t) SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
  }
  if (!s) return nullptr;
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
  SDL_FreeSurface(s);
  if (t) SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  return t;
}

void draw(SDL_Renderer* renderer, const Frame& f, const std::map<int, SDL_Texture*>& textures) {
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer, f.clear.r, f.clear.g, f.clear.b, f.clear.a);
  SDL_RenderClear(renderer);
  for (size_t i = f.firstShown; i < f.calls.size(); ++i) {
    const Call& c = f.calls[i];
    if (c.op == 'C' && !copyShows(c, f.width, f.height)) continue;
    // Stays null for an id with no texture: a 'C' call then draws nothing, while 'G' still draws
    // its triangles in their vertex colours.
    SDL_Texture* t = nullptr;
    if (auto it = textures.find(c.texture); it != textures.end()) t = it->second;
    // Tint, alpha and blend mode stay on the texture between calls, so they are set again each
    // time one is used.
    if (t) {
      SDL_SetTextureColorMod(t, c.r, c.g, c.b);
      SDL_SetTextureAlphaMod(t, c.a);
      SDL_SetTextureBlendMode(t, static_cast<SDL_BlendMode>(c.blend));
    }
    if (c.op == 'C' && t) {
      if (c.flip < 0 || (c.flip == SDL_FLIP_NONE && c.angle == 0)) SDL_RenderCopyF(renderer, t, nullptr, &c.dst);
      else
        SDL_RenderCopyExF(renderer, t, nullptr, &c.dst, c.angle, c.centred ? &c.centre : nullptr,
                          static_cast<SDL_RendererFlip>(c.flip));
    } else if (c.op == 'G') {
      SDL_SetRenderDrawBlendMode(renderer, static_cast<SDL_BlendMode>(c.drawBlend));
      SDL_RenderGeometry(renderer, t, c.vertices.data(), static_cast<int>(c.vertices.size()), c.indices.data(),
                         static_cast<int>(c.indices.size()));
    } else if (c.op == 'R') {
      SDL_SetRenderDrawBlendMode(renderer, static_cast<SDL_BlendMode>(c.drawBlend));
      SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
      SDL_RenderFillRectF(renderer, &c.dst);
    }
  }
}

// Pixels whose colour differs between two pictures of one size; -1 when they cannot be compared.
long differingPixels(const char* a, const char* b) {
  SDL_Surface* sa = IMG_Load(a);
  SDL_Surface* sb = IMG_Load(b);
  // Both pictures are brought to one 32-bit format so that whole pixels compare as single words,
  // whatever the files held. Alpha is part of the word, so a difference in alpha alone counts.
  SDL_Surface* ca = sa ? SDL_ConvertSurfaceFormat(sa, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
  SDL_Surface* cb = sb ? SDL_ConvertSurfaceFormat(sb, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
  long n = -1;
  if (ca && cb && ca->w == cb->w && ca->h == cb->h) {
    n = 0;
    for (int y = 0; y < ca->h; ++y) {
      // The pitch is in bytes and may include padding, hence the division by 4 to step in pixels.
      auto* ra = static_cast<const Uint32*>(ca->pixels) + y * (ca->pitch / 4);
      auto* rb = static_cast<const Uint32*>(cb->pixels) + y * (cb->pitch / 4);
      for (int x = 0; x < ca->w; ++x) n += ra[x] != rb[x];
    }
  }
  for (SDL_Surface* s : {sa, sb, ca, cb})
    if (s) SDL_FreeSurface(s);
  return n;
}

int usage() {
  std::fprintf(stderr, "usage: bare --trace FILE --assets DIR [--window] [--seconds S] [--frames N] [--screenshot FILE]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string tracePath, assets = ".", shot;
  bool window = false;
  double seconds = 0;
  long frameCount = 1;
  // Handled before the option loop, which would reject --diff as unknown.
  if (argc == 4 && std::string(argv[1]) == "--diff") {
    long n = differingPixels(argv[2], argv[3]);
    if (n < 0) {
      std::fprintf(stderr, "bare: cannot compare %s and %s\n", argv[2], argv[3]);
      return 1;
    }
    std::printf("%ld\n", n);
    return 0;
  }
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Advances i past the value it returns. At the end of the arguments it gives null, so an
    // option lacking its value falls through to usage.
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (a == "--window") window = true;
    else if (a == "--trace" && (v = next())) tracePath = v;
    else if (a == "--assets" && (v = next())) assets = v;
    else if (a == "--screenshot" && (v = next())) shot = v;
    else if (a == "--seconds" && (v = next())) seconds = std::atof(v);
    else if (a == "--frames" && (v = next())) frameCount = std::atol(v);
    else return usage();
  }
  if (tracePath.empty()) return usage();
  std::map<int, Source> sources;
  std::vector<Frame> frames;
  if (!readTrace(tracePath, sources, frames)) {
    std::fprintf(stderr, "bare: cannot read the draw record %s\n", tracePath.c_str());
    return 1;
  }
  // The window or surface takes its size from the first frame only.
  int w = frames[0].width, h = frames[0].height;

  // Must be set before SDL_Init. The final 0 keeps a driver already chosen in the environment.
  if (!window) setenv("SDL_VIDEODRIVER", "dummy", 0);
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "bare: %s\n", SDL_GetError());
    return 1;
  }
  IMG_Init(IMG_INIT_PNG);
  TTF_Init();
  SDL_Window* win = nullptr;
  SDL_Surface* target = nullptr;
  SDL_Renderer* renderer = nullptr;
  bool audio = false;
  if (window) {
    // The same sound start-up the game makes; a missing sound card is not an error.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) audio = Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
    win = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_ALLOW_HIGHDPI);
    if (win) renderer = SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (win && !renderer) renderer = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
  } else {
    // The software renderer draws straight into this surface, so the surface must outlive it.
    target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
    if (target) renderer = SDL_CreateSoftwareRenderer(target);
  }
  if (!renderer) {
    std::fprintf(stderr, "bare: no renderer: %s\n", SDL_GetError());
    return 1;
  }
  std::map<int, SDL_Texture*> textures;
  for (auto& [id, src] : sources)
    if (SDL_Texture* t = makeTexture(renderer, src, assets)) textures[id] = t;

  long long cpu0 = 0, wall0 = 0, start = clockNs(CLOCK_MONOTONIC);
  unsigned long long drawn = 0;
  // The end test is at the bottom, so at least one frame is drawn even with zero seconds or
  // frames.
  for (long i = 0;; ++i) {
    if (window) {
      SDL_Event e;
      // Events are drained and dropped to keep the window responsive; only the time limit ends a
      // windowed run.
      while (SDL_PollEvent(&e)) {
      }
    }
    draw(renderer, frames[static_cast<size_t>(i) % frames.size()], textures);
    // Read back before presenting, since the back buffer's contents are not guaranteed afterwards.
    if (i == 0 && !shot.empty()) {
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
      if (!s || SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) != 0 ||
          IMG_SavePNG(s, shot.c_str()) != 0) {
        std::fprintf(stderr, "bare: cannot write %s\n", shot.c_str());
        return 1;
      }
      SDL_FreeSurface(s);
    }
    if (window) SDL_RenderPresent(renderer);
    ++drawn;
    // The counters start after the first frame, which keeps its one-off costs out of the totals.
    // That is why one frame is subtracted below: --frames 101 reports 100.
    if (i == 0) {
      std::fprintf(stderr, "perf first-frame %lld\n", clockNs(CLOCK_MONOTONIC));
      cpu0 = clockNs(CLOCK_PROCESS_CPUTIME_ID);
      wall0 = clockNs(CLOCK_MONOTONIC);
    }
    // A windowed run is limited by --seconds, counted from before the first frame; an offscreen
    // run by --frames.
    bool more = window ? clockNs(CLOCK_MONOTONIC) - start < static_cast<long long>(seconds * 1e9) : i + 1 < frameCount;
    if (!more) break;
  }
  std::fprintf(stderr, "perf frames %llu cpu-ns %lld wall-ns %lld\n", drawn - 1, clockNs(CLOCK_PROCESS_CPUTIME_ID) - cpu0,
               clockNs(CLOCK_MONOTONIC) - wall0);
  for (auto& [id, t] : textures) SDL_DestroyTexture(t);
  SDL_DestroyRenderer(renderer);
  if (target) SDL_FreeSurface(target);
  if (win) SDL_DestroyWindow(win);
  if (audio) Mix_CloseAudio();
  TTF_Quit();
  IMG_Quit();
  SDL_Quit();
  return 0;
}
