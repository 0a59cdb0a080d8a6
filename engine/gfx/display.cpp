// The window and the renderer: opening them (or an offscreen surface for headless pictures),
// window events into the one pointer, and each frame in its order: the sky, the world's pictures
// (sprite_draw.h), the button looks (button_look.h), the overlays (overlay_canvas.h); then
// present and capture (capture.h).
#include "engine/gfx/display.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/pointer.h"
#include "engine/gfx/button_look.h"
#include "engine/gfx/capture.h"
#include "engine/gfx/draw_context.h"
#include "engine/gfx/draw_trace.h"
#include "engine/gfx/overlay_canvas.h"
#include "engine/gfx/sprite_draw.h"
#include "engine/gfx/text.h"
#include "engine/gfx/texture_cache.h"
#include "engine/host/host.h"
#include "engine/host/quiet_stderr.h"
#include "engine/scene/camera.h"
#include "engine/world/world.h"

namespace eng {

namespace {

// Behind everything, so that screens wider than the art still look made.
constexpr SDL_Color kSky{142, 206, 240, 255};
constexpr int kGlowSide = 128;
// A title bar and thin borders, as most window managers draw them.
constexpr WindowSize kFrameGuess{8, 40};

// The log given to open() may be a short-lived probe: later lines go to the log of the world
// last drawn, while it lasts.
void lateLine(uint32_t worldSerial, LogLevel level, const std::string& text) {
  if (World* w = World::withSerial(worldSerial)) w->log().write(level, text);
  else SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "%s", text.c_str());
}

class SdlDisplay final : public Display {
 public:
  SdlDisplay(std::string assetRoot, std::string rasterCache, int rasterWorkers)
      : root_(std::move(assetRoot)), rasterCache_(std::move(rasterCache)), rasterWorkers_(rasterWorkers) {}
  ~SdlDisplay() override;

  bool init(const DisplayOptions& options, std::string& error);

  bool pollEvents(Pointer& pointer, Camera& camera) override;
  void render(World& world) override;
  void prepare(World& world) override;
  size_t firstPictures(World& world, double budgetMs, size_t& asked) override;
  void present() override;
  void keepNextFrame() override { keepNext_ = true; }
  Image capture() override;

 private:
  void outputSize(int& w, int& h) const;
  void resetCaches();
  void makeGlow();
  // The drawing context for `world` at the output's size (given back in w and h), caches begun.
  void beginDrawing(World& world, int& w, int& h);
  // What of the world is drawn this frame, into items_ (order_ keeps the scene order).
  void collectWorld(World& world);

  std::string root_;
  std::string rasterCache_;
  int rasterWorkers_ = -1;
  uint32_t subsystems_ = 0;
  bool ttf_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // offscreen target
  SDL_Renderer* renderer_ = nullptr;
  // Accelerated renderers draw a frame that will be captured into this, so it can still be read
  // after present (their back buffer is undefined then); other frames go straight to the back
  // buffer, which saves a full-screen copy each frame.
  SDL_Texture* frame_ = nullptr;
  int frameW_ = 0, frameH_ = 0;
  bool drawToTarget_ = false;  // the renderer can draw to a target
  bool keepNext_ = false;      // the next frame will be captured
  bool onTarget_ = false;      // the frame last rendered is in frame_
  std::unique_ptr<DrawTrace> trace_;  // the draw record, when WRENCHY_DRAW_TRACE asks for one
  std::unique_ptr<TextureCache> textures_;
  std::unique_ptr<TextRenderer> text_;
  SDL_Texture* glow_ = nullptr;
  uint64_t warmedLoads_ = 0;  // the scene load warmPictures() last ran for
  // Seconds of a scene before the next scenes' pictures are asked for: its own come first.
  [[maybe_unused]] static constexpr double kNextScenesAfter = 1.0;  // the page makes none ahead
  double loadedAt_ = 0;      // run time of that load
  size_t nextWarmed_ = 0;    // of its next scenes, those asked for
  uint32_t warmedWorld_ = 0;
  uint32_t drawnWorld_ = 0;  // serial of the world last drawn
  size_t firstAsked_ = 0;    // pictures the first frame asked for before it was drawn (the page)
  bool askedFirst_ = false;

  DrawContext ctx_;
  std::vector<DrawItem> items_;
  std::vector<GameObject> order_;

  bool quit_ = false;
  bool fingerDown_ = false;
  SDL_FingerID finger_ = 0;
  int cursorShown_ = -1;
};

SdlDisplay::~SdlDisplay() {
  // The draw record names every picture a scene can show, made after the first frame or not.
  if (textures_ && trace_) {
    Log quiet;
    World* w = World::withSerial(drawnWorld_);
    textures_->finishAhead(w ? w->log() : quiet);
  }
  // Textures belong to the renderer: they go first.
  text_.reset();
  textures_.reset();
  if (glow_) SDL_DestroyTexture(glow_);
  if (frame_) SDL_DestroyTexture(frame_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
  if (window_) SDL_DestroyWindow(window_);
  if (ttf_) TTF_Quit();
  if (subsystems_) SDL_QuitSubSystem(subsystems_);
}

bool SdlDisplay::init(const DisplayOptions& options, std::string& error) {
  int w = options.width > 0 ? options.width : 1280;
  int h = options.height > 0 ? options.height : 720;
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");

  int videoStarted;
  {
    QuietStderr quiet;  // probing for a session prints its own errors; ours follows in one line
    videoStarted = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
  if (videoStarted == 0) {
    subsystems_ = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
  } else if (!options.window && SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) {
    subsystems_ = SDL_INIT_EVENTS;  // drawing to a surface needs no video driver
  } else {
    error = std::string("SDL could not start video: ") + SDL_GetError();
    return false;
  }

  if (options.window) {
    // SDL falls back to an invisible driver when there is no screen; a window nobody sees is no window.
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string name = driver ? driver : "";
    if (name == "offscreen" || name == "dummy") {
      error = "no screen to show a window on (video driver \"" + name + "\")";
      return false;
    }
    // A window taller than the screen loses its bottom edge under the title bar: fit the usable
    // area, with room for a frame until the window manager tells its real size.
    // The renderer draws no depth: without this SDL asks for a 16-bit depth buffer, which the
    // browser clears with every frame at the canvas's full size.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_Rect usable;
    WindowSize size{w, h};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) size = fitWindow(size, {usable.w, usable.h}, kFrameGuess);
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                               size.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
      error = std::string("window could not be created: ") + SDL_GetError();
      return false;
    }
    int top = 0, left = 0, bottom = 0, right = 0;
    int shown = SDL_GetWindowDisplayIndex(window_);
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 && top > 0 &&
        SDL_GetDisplayUsableBounds(shown < 0 ? 0 : shown, &usable) == 0) {
      WindowSize real = fitWindow({w, h}, {usable.w, usable.h}, {left + right, top + bottom});
      if (real.width != size.width || real.height != size.height) {
        SDL_SetWindowSize(window_, real.width, real.height);
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
      }
    }
    if (!options.softwareRenderer) {
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
      SDL_RendererInfo info;
      drawToTarget_ = renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 &&
                      (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    }
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  } else {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
    if (!surface_) {
      error = std::string("offscreen surface could not be created: ") + SDL_GetError();
      return false;
    }
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
  }
  if (!renderer_) {
    error = std::string("renderer could not be created: ") + SDL_GetError();
    return false;
  }
  // Unblended copies save a GPU the read of what lies beneath; SDL's software renderer instead
  // takes a slower path for them (on the title, two thirds more CPU a frame, most of it in the kernel).
  SDL_RendererInfo info;
  bool software = SDL_GetRendererInfo(renderer_, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) != 0 ||
                  std::string_view(info.name) == "software";
  ctx_.unblendOpaque = options.unblendOpaque < 0 ? !software : options.unblendOpaque > 0;
  IMG_Init(IMG_INIT_PNG);
  ttf_ = TTF_Init() == 0;
  trace_ = DrawTrace::fromEnvironment();
  resetCaches();
  items_.reserve(256);
  return true;
}

void SdlDisplay::resetCaches() {
  text_.reset();
  textures_.reset();
  if (glow_) SDL_DestroyTexture(glow_);
  glow_ = nullptr;
  if (frame_) SDL_DestroyTexture(frame_);
  frame_ = nullptr;
  textures_ = std::make_unique<TextureCache>(renderer_, root_, rasterCache_, trace_.get(), rasterWorkers_);
  text_ = std::make_unique<TextRenderer>(renderer_, root_, trace_.get());
  makeGlow();
}

// A soft round falloff, white, for lights: the colour comes from the colour mod.
void SdlDisplay::makeGlow() {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kGlowSide, kGlowSide, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return;
  float r = kGlowSide * 0.5f;
  for (int y = 0; y < kGlowSide; ++y) {
    auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < kGlowSide; ++x) {
      float dx = (x + 0.5f - r) / r, dy = (y + 0.5f - r) / r;
      float d2 = std::min(1.0f, dx * dx + dy * dy);
      float a = (1 - d2) * (1 - d2);
      row[x * 4 + 0] = row[x * 4 + 1] = row[x * 4 + 2] = 255;
      row[x * 4 + 3] = channel(a);
    }
  }
  glow_ = SDL_CreateTextureFromSurface(renderer_, s);
  SDL_FreeSurface(s);
  if (trace_) trace_->glowTexture(glow_, kGlowSide);
  if (glow_) {
    SDL_SetTextureBlendMode(glow_, SDL_BLENDMODE_ADD);
    SDL_SetTextureScaleMode(glow_, SDL_ScaleModeLinear);
  }
}

void SdlDisplay::outputSize(int& w, int& h) const {
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) {
    w = surface_ ? surface_->w : 1280;
    h = surface_ ? surface_->h : 720;
  }
}

bool SdlDisplay::pollEvents(Pointer& pointer, Camera& camera) {
  int ow, oh;
  outputSize(ow, oh);
  camera.setScreen(ow, oh);
  // Mouse coordinates are in window points; the camera works in drawable pixels.
  float kx = 1, ky = 1;
  if (window_) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    if (ww > 0 && wh > 0) {
      kx = static_cast<float>(ow) / static_cast<float>(ww);
      ky = static_cast<float>(oh) / static_cast<float>(wh);
    }
  }
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
      case SDL_APP_TERMINATING:
        quit_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
        break;
      case SDL_RENDER_DEVICE_RESET:
        resetCaches();
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          pointer.press({e.button.x * kx, e.button.y * ky});
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID) pointer.moveTo({e.motion.x * kx, e.motion.y * ky});
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
          pointer.moveTo({e.button.x * kx, e.button.y * ky});
          pointer.release();
        }
        break;
      case SDL_FINGERDOWN:
        if (!fingerDown_) {
          fingerDown_ = true;
          finger_ = e.tfinger.fingerId;
          pointer.press({e.tfinger.x * ow, e.tfinger.y * oh});
        }
        break;
      case SDL_FINGERMOTION:
        if (fingerDown_ && e.tfinger.fingerId == finger_) pointer.moveTo({e.tfinger.x * ow, e.tfinger.y * oh});
        break;
      case SDL_FINGERUP:
        if (fingerDown_ && e.tfinger.fingerId == finger_) {
          fingerDown_ = false;
          pointer.moveTo({e.tfinger.x * ow, e.tfinger.y * oh});
          pointer.release();
        }
        break;
      default:
        break;
    }
  }
  int want = pointer.cursorVisible() ? SDL_ENABLE : SDL_DISABLE;
  if (window_ && want != cursorShown_) {
    SDL_ShowCursor(want);
    cursorShown_ = want;
  }
  return !quit_;
}

void SdlDisplay::beginDrawing(World& world, int& w, int& h) {
  outputSize(w, h);
  Camera& cam = world.camera();
  cam.setScreen(w, h);
  ctx_.renderer = renderer_;
  ctx_.camera = &cam;
  ctx_.textures = textures_.get();
  ctx_.text = text_.get();
  ctx_.glow = glow_;
  ctx_.trace = trace_.get();
  textures_->beginFrame(world.log());
}

// Under a full-screen overlay the world is not drawn at all (an ad covers it while it plays).
void SdlDisplay::collectWorld(World& world) {
  items_.clear();
  order_.clear();
  if (!worldCovered(world)) {
    world.graph().objectsInOrder(order_);
    collectDrawItems(world, order_, items_);
  }
}

void SdlDisplay::render(World& world) {
  drawnWorld_ = world.serial();
  int w, h;
  beginDrawing(world, w, h);
  onTarget_ = drawToTarget_ && keepNext_;
  keepNext_ = false;
  if (onTarget_) {
    if (!frame_ || frameW_ != w || frameH_ != h) {
      if (frame_) SDL_DestroyTexture(frame_);
      frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
      frameW_ = w;
      frameH_ = h;
    }
    if (frame_) SDL_SetRenderTarget(renderer_, frame_);
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, kSky.r, kSky.g, kSky.b, kSky.a);
  SDL_RenderClear(renderer_);
  if (trace_) trace_->frameBegin(renderer_, w, h);

  collectWorld(world);
  for (const DrawItem& item : items_) drawItem(ctx_, item, world);
  drawHoldRings(ctx_, order_, world);
  drawTouchSparkle(ctx_, world);
  drawOverlays(ctx_, world, w, h);
  if (trace_) trace_->frameEnd();
  if (onTarget_ && frame_) SDL_SetRenderTarget(renderer_, nullptr);
  // What the frame of a load drew is made; the rest of the scene's pictures come after it.
  if (world.scenes().scenesLoaded() != warmedLoads_ || world.serial() != warmedWorld_) {
    warmedLoads_ = world.scenes().scenesLoaded();
    warmedWorld_ = world.serial();
    warmPictures(ctx_, world);
    loadedAt_ = world.clocks().runTime();
    nextWarmed_ = 0;
  }
  // Once a scene has played a while (on the run clock, so every run asks alike), the pictures of the
  // scenes its buttons lead to are asked for, one scene a frame: the frame that loads one finds
  // them made. Not in the browser: there each would be made on the page's only thread, one a
  // frame, and a background at a phone's size would stall the scene being played instead.
#ifndef __EMSCRIPTEN__
  const std::vector<std::string>& next = world.scenes().nextScenes();
  if (nextWarmed_ < next.size() && world.clocks().runTime() - loadedAt_ >= kNextScenesAfter)
    warmScene(ctx_, world, next[nextWarmed_++]);
#endif
  textures_->endFrame();
  text_->endFrame();
}

// The items that show are drawn as in render(), but a picture not yet made is only asked for; the
// back buffer so drawn is never shown (the next frame clears it; the page's loading screen covers
// the canvas meanwhile).
size_t SdlDisplay::firstPictures(World& world, double budgetMs, size_t& asked) {
  int w, h;
  outputSize(w, h);
  world.camera().setScreen(w, h);
  if (!askedFirst_) {
    askedFirst_ = true;
    beginDrawing(world, w, h);
    textures_->setAskOnly(true);
    collectWorld(world);
    for (const DrawItem& item : items_)
      if (item.kind != Kind::UiText && item.kind != Kind::Light) drawItem(ctx_, item, world);
    textures_->setAskOnly(false);
    firstAsked_ = textures_->waiting();
  } else {
    textures_->makeAhead(world.log(), budgetMs);
  }
  asked = firstAsked_;
  return textures_->waiting();
}

void SdlDisplay::prepare(World& world) {
  int w, h;
  beginDrawing(world, w, h);
  ctx_.prepareOnly = true;
  collectWorld(world);
  for (const DrawItem& item : items_) drawItem(ctx_, item, world);
  ctx_.prepareOnly = false;
}

void SdlDisplay::present() {
  if (onTarget_ && frame_) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetTextureBlendMode(frame_, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
  }
  if (window_) SDL_RenderPresent(renderer_);
}

Image SdlDisplay::capture() {
  Image img;
  if (onTarget_ && frame_) SDL_SetRenderTarget(renderer_, frame_);
  int w, h;
  outputSize(w, h);
  std::string error;
  img = readFrame(renderer_, w, h, error);
  if (!error.empty()) lateLine(drawnWorld_, LogLevel::Error, "screen could not be read: " + error);
  if (onTarget_ && frame_) SDL_SetRenderTarget(renderer_, nullptr);
  return img;
}

}  // namespace

Result<std::unique_ptr<Display>> Display::open(const DisplayOptions& options, const std::string& assetRoot, Log& log) {
  auto display = std::make_unique<SdlDisplay>(assetRoot, options.rasterCache, options.rasterWorkers);
  std::string error;
  if (!display->init(options, error)) {
    log.error("display could not open: " + error);
    return Result<std::unique_ptr<Display>>::failed(error);
  }
  return Result<std::unique_ptr<Display>>(std::move(display));
}

WindowSize fitWindow(WindowSize want, WindowSize usable, WindowSize frame) {
  double w = std::max(1, want.width), h = std::max(1, want.height);
  double k = std::min({1.0, (usable.width - frame.width) / w, (usable.height - frame.height) / h});
  int fw = static_cast<int>(std::floor(w * k)), fh = static_cast<int>(std::floor(h * k));
  return {std::max(160, fw), std::max(90, fh)};
}

}  // namespace eng
