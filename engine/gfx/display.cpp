#include "engine/gfx/display.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/log.h"
#include "engine/gfx/clip.h"
#include "engine/gfx/draw_trace.h"
#include "engine/gfx/overlay.h"
#include "engine/gfx/text.h"
#include "engine/gfx/texture_cache.h"
#include "engine/input/pointer.h"
#include "engine/platform/host.h"
#include "engine/platform/quiet_stderr.h"
#include "engine/scene/camera.h"
#include "engine/scene/world.h"

namespace eng {

namespace {

// Behind everything, so that screens wider than the art still look made.
constexpr SDL_Color kSky{142, 206, 240, 255};
// A light without a sprite of its own glows over the world art but under the UI (default 100).
constexpr int kLightOrder = 99;
constexpr int kGlowSide = 128;
// The hold ring round a gated button and its hint, in world units.
constexpr float kRingGap = 0.08f;
constexpr float kRingWidth = 0.09f;
constexpr float kHintCap = 0.2f;
// A title bar and thin borders, as most window managers draw them.
constexpr WindowSize kFrameGuess{8, 40};

uint8_t channel(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

Color times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

Color lerp(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The screen-plane part of a world matrix as rotation, scale and a mirror flag. Rotations
// about x or y (a turn of 180 about y mirrors) come out right because only the projection counts.
struct Placement {
  Vec2 origin;  // screen pixels
  float sx = 1, sy = 1;
  float angle = 0;  // degrees, counter-clockwise in the world
  bool mirrored = false;
};

bool place(const Mat4& m, const Camera& cam, Placement& p) {
  float ax = m.m[0], ay = m.m[1], bx = m.m[4], by = m.m[5];
  p.sx = std::hypot(ax, ay);
  p.sy = std::hypot(bx, by);
  if (p.sx < 1e-6f || p.sy < 1e-6f) return false;  // hidden by a zero scale
  p.mirrored = ax * by - ay * bx < 0;
  p.angle = std::atan2(-bx, by) * kRadToDeg;
  p.origin = cam.worldToScreen(m.translation());
  return true;
}

// One textured rectangle to the renderer, turned `angle` degrees clockwise about `centre` (null:
// its middle), skipping what cannot show: no alpha, or wholly off the screen whatever its turn
// (the turned path stretches the whole rectangle before it clips). Neither turned nor flipped, it
// takes the plain copy, which clips first. The alpha mod is already set to `alpha`.
void copyRect(SDL_Renderer* r, SDL_Texture* t, const SDL_FRect& dst, double angle, const SDL_FPoint* centre,
              SDL_RendererFlip flip, uint8_t alpha, int screenW, int screenH) {
  if (!t || alpha == 0 || dst.w == 0 || dst.h == 0) return;
  bool plain = angle == 0 && flip == SDL_FLIP_NONE;
  float x0 = std::min(dst.x, dst.x + dst.w), x1 = std::max(dst.x, dst.x + dst.w);
  float y0 = std::min(dst.y, dst.y + dst.h), y1 = std::max(dst.y, dst.y + dst.h);
  if (angle != 0) {
    // The turned rectangle's bounds: its middle turned about the centre, then its half extents.
    float cx = centre ? dst.x + centre->x : dst.x + dst.w * 0.5f, cy = centre ? dst.y + centre->y : dst.y + dst.h * 0.5f;
    double a = angle * kDegToRad, ca = std::cos(a), sa = std::sin(a);
    float mx = dst.x + dst.w * 0.5f - cx, my = dst.y + dst.h * 0.5f - cy;
    float tx = cx + static_cast<float>(mx * ca - my * sa), ty = cy + static_cast<float>(mx * sa + my * ca);
    float hw = static_cast<float>(std::abs(dst.w) * 0.5 * std::abs(ca) + std::abs(dst.h) * 0.5 * std::abs(sa));
    float hh = static_cast<float>(std::abs(dst.w) * 0.5 * std::abs(sa) + std::abs(dst.h) * 0.5 * std::abs(ca));
    x0 = tx - hw, x1 = tx + hw, y0 = ty - hh, y1 = ty + hh;
  }
  // A pixel of margin for the linear filter.
  if (x1 < -2 || y1 < -2 || x0 > screenW + 2 || y0 > screenH + 2) return;
  if (trace::on()) trace::copy(r, t, dst, angle, centre, plain ? -1 : flip);
  if (plain) SDL_RenderCopyF(r, t, nullptr, &dst);
  else SDL_RenderCopyExF(r, t, nullptr, &dst, angle, centre, flip);
}

// The log given to open() may be a short-lived probe: later lines go to the running world's log.
void lateLine(LogLevel level, const std::string& text) {
  if (World* w = World::currentOrNull()) w->log().write(level, text);
  else SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "%s", text.c_str());
}

enum class Kind : uint8_t { Sprite, UiImage, Particles, UiText, Light };

struct DrawItem {
  int layer = 0;
  int order = 0;
  uint32_t seq = 0;  // scene order
  float depth = 0;   // along a turned camera's view
  Kind kind = Kind::Sprite;
  const ObjectData* data = nullptr;
  Mat4 matrix;
  bool pressed = false;  // tinted: under a button the finger is on (also drawn smaller), or a locked button
  Color tint;
};

class SdlDisplay final : public Display {
 public:
  SdlDisplay(std::string assetRoot, std::string rasterCache)
      : root_(std::move(assetRoot)), rasterCache_(std::move(rasterCache)) {}
  ~SdlDisplay() override;

  bool init(const DisplayOptions& options, std::string& error);

  bool pollEvents(Pointer& pointer, Camera& camera) override;
  void render(World& world) override;
  void present() override;
  void keepNextFrame() override { keepNext_ = true; }
  Image capture() override;
  void openUrl(const std::string& url) override;

 private:
  void outputSize(int& w, int& h) const;
  void resetCaches();
  void makeGlow();
  void collect(World& world);
  void warm(World& world);
  void drawImage(const CachedTexture& tex, const Placement& p, Vec2 size, Vec2 pivot, bool flipX, Color color);
  void drawProjected(const DrawItem& item, World& world);
  void drawSprite(const DrawItem& item, World& world);
  void drawUiImage(const DrawItem& item, World& world);
  void drawParticles(const DrawItem& item, World& world);
  void drawText(const DrawItem& item, World& world);
  void drawLight(const DrawItem& item, World& world);
  void drawHold(World& world);
  void drawRing(Vec2 centre, float radius, float thickness, float from, float to, SDL_Color colour);
  void drawHint(const std::string& text, Vec2 top, World& world);
  void drawOverlays(World& world);
  size_t coveredUpTo(World& world) const;

  std::string root_;
  std::string rasterCache_;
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
  std::unique_ptr<TextureCache> textures_;
  std::unique_ptr<TextRenderer> text_;
  SDL_Texture* glow_ = nullptr;
  const Camera* camera_ = nullptr;  // of the world being drawn
  uint64_t warmedLoads_ = 0;        // the scene load warm() last ran for
  uint32_t warmedWorld_ = 0;

  std::vector<DrawItem> items_;
  std::vector<GameObject> order_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  std::vector<SDL_FRect> rects_;

  bool quit_ = false;
  bool fingerDown_ = false;
  SDL_FingerID finger_ = 0;
  int cursorShown_ = -1;
};

SdlDisplay::~SdlDisplay() {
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
  IMG_Init(IMG_INIT_PNG);
  ttf_ = TTF_Init() == 0;
  trace::openFromEnvironment();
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
  textures_ = std::make_unique<TextureCache>(renderer_, root_, rasterCache_);
  text_ = std::make_unique<TextRenderer>(renderer_, root_);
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
  if (trace::on()) trace::glowTexture(glow_, kGlowSide);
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

void SdlDisplay::collect(World& world) {
  items_.clear();
  uint32_t seq = 0;
  world.objectsInOrder(order_);
  // A pressed button and what it carries shrink about its origin; its transform stays as it is.
  GameObject pressed = world.pressedButton();
  const ObjectData* pd = pressed.alive() ? world.data(pressed.id()) : nullptr;
  Mat4 squeeze;
  if (pd && pd->button) {
    Vec3 o = world.worldMatrix(pressed.id()).translation();
    float k = pd->button->pressedScale;
    squeeze = Mat4::trs(o, Quat{}, {k, k, 1}) * Mat4::trs(o * -1.0f, Quat{}, {1, 1, 1});
  }
  auto under = [&](SlotId id, const ObjectData* top) {
    for (const ObjectData* d = world.data(id); d && top; d = world.data(d->parent))
      if (d == top) return true;
    return false;
  };
  auto underPressed = [&](SlotId id) { return under(id, pd); };
  // A locked button that was tapped shakes "not yet", drawn aside with what it carries.
  float shake = world.lockedShakeOffset();
  GameObject shaken = world.shakenButton();
  const ObjectData* sd = shake != 0 && shaken.alive() ? world.data(shaken.id()) : nullptr;
  Mat4 aside = Mat4::trs({shake, 0, 0}, Quat{}, {1, 1, 1});
  for (const GameObject& obj : order_) {
    ++seq;
    const ObjectData* d = world.data(obj.id());
    if (!d || !(d->sprite || d->uiImage || d->particles || d->uiText || d->light)) continue;
    if (!world.activeInHierarchy(obj.id())) continue;
    DrawItem item;
    item.seq = seq;
    item.data = d;
    item.matrix = world.worldMatrix(obj.id());
    if (sd && under(obj.id(), sd)) item.matrix = aside * item.matrix;
    if (pd && pd->button && underPressed(obj.id())) {
      item.pressed = true;
      item.matrix = squeeze * item.matrix;
      item.tint = pd->button->pressedTint;
    } else if (d->button && !d->button->enabled) {
      // A locked button stays in view, dimmed, so a child sees it is not for now.
      item.pressed = true;
      item.tint = d->button->disabledTint;
    }
    item.depth = world.camera().turned() ? world.camera().depth(item.matrix.translation()) : 0;
    if (d->sprite) {
      item.kind = Kind::Sprite;
      item.layer = d->sprite->layer;
      item.order = d->sprite->sortingOrder;
      items_.push_back(item);
    }
    if (d->uiImage) {
      item.kind = Kind::UiImage;
      item.layer = 0;
      item.order = d->uiImage->sortingOrder;
      items_.push_back(item);
    }
    if (d->particles) {
      item.kind = Kind::Particles;
      item.layer = 0;
      item.order = d->particles->sortingOrder;
      items_.push_back(item);
    }
    if (d->uiText) {
      item.kind = Kind::UiText;
      item.layer = 0;
      item.order = d->uiText->sortingOrder;
      items_.push_back(item);
    }
    if (d->light) {
      // Over its own sprite when it has one.
      item.kind = Kind::Light;
      item.layer = d->sprite ? d->sprite->layer : 0;
      item.order = d->sprite ? d->sprite->sortingOrder : kLightOrder;
      items_.push_back(item);
    }
  }
  // A turned camera sees depth: within one sorting order the farther draws first.
  std::sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    if (a.depth != b.depth) return a.depth > b.depth;
    if (a.seq != b.seq) return a.seq < b.seq;
    return a.kind < b.kind;
  });
}

void SdlDisplay::render(World& world) {
  int w, h;
  outputSize(w, h);
  Camera& cam = world.camera();
  cam.setScreen(w, h);
  camera_ = &cam;
  if (world.scenesLoaded() != warmedLoads_ || world.serial() != warmedWorld_) {
    warmedLoads_ = world.scenesLoaded();
    warmedWorld_ = world.serial();
    warm(world);
  }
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
  if (trace::on()) trace::frameBegin(renderer_, w, h);

  // Under a full-screen overlay the world is not drawn at all (an ad covers it while it plays).
  items_.clear();
  order_.clear();
  bool covered = !world.overlays().empty() && world.overlays()[coveredUpTo(world)]->coversScreen();
  if (!covered) collect(world);
  for (const DrawItem& item : items_) {
    switch (item.kind) {
      case Kind::Sprite: drawSprite(item, world); break;
      case Kind::UiImage: drawUiImage(item, world); break;
      case Kind::Particles: drawParticles(item, world); break;
      case Kind::UiText: drawText(item, world); break;
      case Kind::Light: drawLight(item, world); break;
    }
  }
  drawHold(world);
  drawOverlays(world);
  if (trace::on()) trace::frameEnd();
  if (onTarget_ && frame_) SDL_SetRenderTarget(renderer_, nullptr);
  textures_->endFrame();
  text_->endFrame();
}

// Every picture a freshly loaded scene can show, rasterised in the frame of its load at the size it
// has now (a picture that pops in from a zero scale at its own size), so the frames after a load
// do not stall on a raster.
void SdlDisplay::warm(World& world) {
  float ppu = camera_->pixelsPerUnit();
  world.forEachObject([&](SlotId id, ObjectData& d) {
    if (!d.sprite && !d.uiImage && !d.particles) return;
    Placement p;
    if (!place(world.worldMatrix(id), *camera_, p)) p.sx = p.sy = 1;
    auto want = [&](const std::string& image, Vec2 size) {
      if (!image.empty() && size.x != 0 && size.y != 0)
        textures_->get(image, std::abs(size.x * p.sx * ppu), std::abs(size.y * p.sy * ppu), world.log());
    };
    if (d.sprite) {
      want(d.sprite->image, d.sprite->size);
      if (d.animator)
        for (const AnimationClip& clip : d.animator->clips)
          for (const std::string& frame : clip.frames) want(frame, d.sprite->size);
    }
    if (d.uiImage) want(d.uiImage->texture, d.uiImage->size);
    if (d.particles && !d.particles->image.empty()) {
      float biggest = std::max(d.particles->startSize, d.particles->endSize) * 1.25f * ppu;
      textures_->get(d.particles->image, biggest, biggest, world.log());
    }
  });
}

// A picture of `size` world units with its pivot at the object, turned and scaled as placed.
void SdlDisplay::drawImage(const CachedTexture& tex, const Placement& p, Vec2 size, Vec2 pivot, bool flipX,
                           Color color) {
  float ppu = camera_->pixelsPerUnit();
  float w = size.x * p.sx * ppu, h = size.y * p.sy * ppu;
  // Mirroring happens about the object's origin, as a negative scale would.
  float px = flipX ? 1 - pivot.x : pivot.x;
  float py = 1 - pivot.y;  // screen y runs down
  SDL_FRect dst{p.origin.x - px * w, p.origin.y - py * h, w, h};
  SDL_FPoint centre{px * w, py * h};
  uint8_t alpha = channel(color.a);
  if (alpha == 0) return;
  SDL_SetTextureBlendMode(tex.texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(tex.texture, channel(color.r), channel(color.g), channel(color.b));
  SDL_SetTextureAlphaMod(tex.texture, alpha);
  copyRect(renderer_, tex.texture, dst, -p.angle, &centre, flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE, alpha,
           camera_->screenWidth(), camera_->screenHeight());
}

// A sprite under a turned camera: its quad's corners through the world matrix and the camera.
// The projection is orthographic, hence affine, so two triangles draw the quad exactly.
void SdlDisplay::drawProjected(const DrawItem& item, World& world) {
  const Sprite& s = *item.data->sprite;
  if (!s.visible || s.image.empty() || s.size.x == 0 || s.size.y == 0) return;
  Vec2 lo = s.boundsMin(), hi = s.boundsMax();
  const Camera& cam = *camera_;
  Vec2 c[4] = {cam.worldToScreen(item.matrix.point({lo.x, hi.y, 0})), cam.worldToScreen(item.matrix.point({hi.x, hi.y, 0})),
               cam.worldToScreen(item.matrix.point({hi.x, lo.y, 0})), cam.worldToScreen(item.matrix.point({lo.x, lo.y, 0}))};
  float w = std::hypot(c[1].x - c[0].x, c[1].y - c[0].y), h = std::hypot(c[3].x - c[0].x, c[3].y - c[0].y);
  if (w < 0.5f && h < 0.5f) return;
  // Seen edge-on, a side shrinks to nothing: the raster keeps the other side's proportion.
  float ratio = std::abs(s.size.y / s.size.x);
  const CachedTexture* tex = textures_->get(s.image, std::max({w, h / ratio, 1.0f}), std::max({h, w * ratio, 1.0f}), world.log());
  if (!tex) return;
  Color tint = item.pressed ? times(s.color, item.tint) : s.color;
  SDL_Color col{channel(tint.r), channel(tint.g), channel(tint.b), channel(tint.a)};
  if (col.a == 0) return;
  float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
  float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
  if (x1 < -2 || y1 < -2 || x0 > cam.screenWidth() + 2 || y0 > cam.screenHeight() + 2) return;
  float u0 = s.flipX ? 1.0f : 0.0f, u1 = 1 - u0;
  SDL_Vertex v[4] = {{{c[0].x, c[0].y}, col, {u0, 0}}, {{c[1].x, c[1].y}, col, {u1, 0}},
                     {{c[2].x, c[2].y}, col, {u1, 1}}, {{c[3].x, c[3].y}, col, {u0, 1}}};
  vertices_.clear();
  indices_.clear();
  appendQuad(v, cam.screenWidth(), cam.screenHeight(), tex->width, tex->height, vertices_, indices_);
  if (indices_.empty()) return;
  SDL_SetTextureBlendMode(tex->texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(tex->texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex->texture, 255);
  if (trace::on())
    trace::geometry(renderer_, tex->texture, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                    static_cast<int>(indices_.size()));
  SDL_RenderGeometry(renderer_, tex->texture, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                     static_cast<int>(indices_.size()));
}

void SdlDisplay::drawSprite(const DrawItem& item, World& world) {
  if (camera_->turned()) return drawProjected(item, world);
  const Sprite& s = *item.data->sprite;
  Placement p;
  if (!s.visible || s.image.empty() || !place(item.matrix, *camera_, p)) return;
  if (s.size.x == 0 || s.size.y == 0) return;
  float ppu = camera_->pixelsPerUnit();
  const CachedTexture* tex =
      textures_->get(s.image, std::abs(s.size.x * p.sx * ppu), std::abs(s.size.y * p.sy * ppu), world.log());
  if (tex) drawImage(*tex, p, s.size, s.pivot, s.flipX != p.mirrored, item.pressed ? times(s.color, item.tint) : s.color);
}

void SdlDisplay::drawUiImage(const DrawItem& item, World& world) {
  const UiImage& u = *item.data->uiImage;
  Placement p;
  if (u.texture.empty() || !place(item.matrix, *camera_, p)) return;
  float ppu = camera_->pixelsPerUnit();
  const CachedTexture* tex =
      textures_->get(u.texture, std::abs(u.size.x * p.sx * ppu), std::abs(u.size.y * p.sy * ppu), world.log());
  if (tex) drawImage(*tex, p, u.size, {0.5f, 0.5f}, p.mirrored, item.pressed ? times(u.color, item.tint) : u.color);
}

void SdlDisplay::drawParticles(const DrawItem& item, World& world) {
  const ParticleEmitter& e = *item.data->particles;
  const auto& live = e.live();
  if (live.empty() || e.image.empty()) return;
  const Camera& cam = *camera_;
  float ppu = cam.pixelsPerUnit();
  // Sized for the largest a particle gets, so one raster serves the whole life.
  float biggest = std::max(e.startSize, e.endSize) * 1.25f * ppu;
  const CachedTexture* tex = textures_->get(e.image, biggest, biggest, world.log());
  if (!tex) return;
  float ratio = static_cast<float>(tex->width) / static_cast<float>(tex->height);

  vertices_.clear();
  indices_.clear();
  float halfW = cam.screenWidth() * 0.5f, halfH = cam.screenHeight() * 0.5f;
  for (const Particle& pt : live) {
    float t = pt.life > 0 ? std::clamp(pt.age / pt.life, 0.0f, 1.0f) : 1.0f;
    float size = (e.startSize + (e.endSize - e.startSize) * t) * pt.sizeScale;
    if (!(size > 0)) continue;
    Color c = lerp(e.startColor, e.endColor, t);
    SDL_Color col{channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
    if (col.a == 0) continue;
    float hw = size * 0.5f * ppu, hh = size * 0.5f / ratio * ppu;
    float a = pt.rotation * kDegToRad, ca = std::cos(a), sa = std::sin(a);
    float cx = (pt.position.x - cam.position.x) * ppu + halfW;
    float cy = halfH - (pt.position.y - cam.position.y) * ppu;
    if (cam.turned()) {
      Vec2 at = cam.worldToScreen(pt.position);
      cx = at.x;
      cy = at.y;
    }
    // Corners from the top left, clockwise on screen; world y up is screen y down.
    const float cornerX[4] = {-hw, hw, hw, -hw}, cornerY[4] = {hh, hh, -hh, -hh};
    const float u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1};
    SDL_Vertex quad[4];
    for (int k = 0; k < 4; ++k) {
      float wx = cornerX[k] * ca - cornerY[k] * sa, wy = cornerX[k] * sa + cornerY[k] * ca;
      quad[k] = {{cx + wx, cy - wy}, col, {u[k], v[k]}};
    }
    appendQuad(quad, cam.screenWidth(), cam.screenHeight(), tex->width, tex->height, vertices_, indices_);
  }
  if (indices_.empty()) return;
  SDL_SetTextureBlendMode(tex->texture, e.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(tex->texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex->texture, 255);
  if (trace::on())
    trace::geometry(renderer_, tex->texture, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                    static_cast<int>(indices_.size()));
  SDL_RenderGeometry(renderer_, tex->texture, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                     static_cast<int>(indices_.size()));
}

void SdlDisplay::drawText(const DrawItem& item, World& world) {
  const UiText& t = *item.data->uiText;
  Placement p;
  if (t.text.empty() || !(t.fontSize > 0) || !place(item.matrix, *camera_, p)) return;
  float capPixels = t.fontSize * p.sy * camera_->pixelsPerUnit();
  const TextTextures* tex = text_->get(t.text, capPixels, world.log());
  if (!tex) return;
  float k = capPixels / (tex->pointSize * kCapHeightPerEm);
  float kx = k * p.sx / p.sy;
  auto draw = [&](SDL_Texture* texture, int tw, int th, Color c) {
    float w = tw * kx, h = th * k;
    SDL_FRect dst{p.origin.x - w * 0.5f, p.origin.y - h * 0.5f, w, h};
    SDL_SetTextureColorMod(texture, channel(c.r), channel(c.g), channel(c.b));
    SDL_SetTextureAlphaMod(texture, channel(c.a));
    copyRect(renderer_, texture, dst, -p.angle, nullptr, p.mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE, channel(c.a),
             camera_->screenWidth(), camera_->screenHeight());
  };
  Color outline = t.outline;
  outline.a *= t.color.a;  // fading text takes its outline along
  draw(tex->outline, tex->outlineW, tex->outlineH, outline);
  draw(tex->fill, tex->fillW, tex->fillH, t.color);
}

void SdlDisplay::drawLight(const DrawItem& item, World&) {
  const Light& l = *item.data->light;
  if (!glow_ || !(l.range > 0) || !(l.intensity > 0)) return;
  float d = 2 * l.range * camera_->pixelsPerUnit();
  Vec2 c = camera_->worldToScreen(item.matrix.translation());
  SDL_FRect dst{c.x - d * 0.5f, c.y - d * 0.5f, d, d};
  SDL_SetTextureColorMod(glow_, channel(l.color.r), channel(l.color.g), channel(l.color.b));
  SDL_SetTextureAlphaMod(glow_, channel(l.intensity * l.color.a));
  copyRect(renderer_, glow_, dst, 0, nullptr, SDL_FLIP_NONE, channel(l.intensity * l.color.a), camera_->screenWidth(),
           camera_->screenHeight());
}

// A held button's gate: a ring that fills clockwise from the top, and a hint for grown-ups.
void SdlDisplay::drawHold(World& world) {
  for (const GameObject& obj : order_) {
    const ObjectData* d = world.data(obj.id());
    if (!d || !d->button || !(d->button->hold > 0)) continue;
    float progress = world.holdProgress(obj.id());
    bool hint = world.holdHintShown(obj.id());
    if (progress < 0 && !hint) continue;
    Mat4 m = world.worldMatrix(obj.id());
    Vec3 at = m.translation();
    float scale = std::max(std::hypot(m.m[0], m.m[1]), std::hypot(m.m[4], m.m[5]));
    float r = d->collider2D && d->collider2D->shape == Collider2D::Shape::Circle ? d->collider2D->radius
              : d->sprite ? 0.5f * std::max(d->sprite->size.x, d->sprite->size.y)
                          : 0.5f;
    float ppu = camera_->pixelsPerUnit();
    float radius = (r * scale + kRingGap) * ppu, thick = kRingWidth * ppu;
    Vec2 c = camera_->worldToScreen(at);
    drawRing(c, radius, thick + 4, 0, 1, {43, 33, 24, 200});
    drawRing(c, radius, thick, 0, 1, {255, 255, 255, 170});
    if (progress > 0) drawRing(c, radius, thick, 0, progress, {255, 196, 40, 255});
    if (hint) drawHint(d->button->holdHint, {c.x, c.y + radius + thick + 0.06f * ppu}, world);
  }
}

void SdlDisplay::drawRing(Vec2 c, float radius, float thickness, float from, float to, SDL_Color col) {
  constexpr int kSegments = 72;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  vertices_.clear();
  indices_.clear();
  int steps = std::max(1, static_cast<int>(std::ceil((to - from) * kSegments)));
  float inner = radius - thickness * 0.5f, outer = radius + thickness * 0.5f;
  for (int i = 0; i <= steps; ++i) {
    // Clockwise on screen from twelve o'clock; screen y runs down.
    float a = 2 * 3.14159265f * (from + (to - from) * i / steps);
    float sx = std::sin(a), cy = -std::cos(a);
    vertices_.push_back({{c.x + sx * inner, c.y + cy * inner}, col, {0, 0}});
    vertices_.push_back({{c.x + sx * outer, c.y + cy * outer}, col, {0, 0}});
    if (i > 0) {
      int b = 2 * i;
      for (int k : {b - 2, b - 1, b + 1, b - 2, b + 1, b}) indices_.push_back(k);
    }
  }
  if (trace::on())
    trace::geometry(renderer_, nullptr, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                    static_cast<int>(indices_.size()));
  SDL_RenderGeometry(renderer_, nullptr, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                     static_cast<int>(indices_.size()));
}

// White on a dark plate under `top`, moved sideways as needed to stay whole on screen.
void SdlDisplay::drawHint(const std::string& text, Vec2 top, World& world) {
  float ppu = camera_->pixelsPerUnit();
  float capPixels = kHintCap * ppu;
  const TextTextures* tex = text_->get(text, capPixels, world.log());
  if (!tex) return;
  float k = capPixels / (tex->pointSize * kCapHeightPerEm);
  float w = tex->outlineW * k, h = tex->outlineH * k, pad = 0.06f * ppu;
  float screenW = static_cast<float>(camera_->screenWidth());
  float cx = std::clamp(top.x, w * 0.5f + 2 * pad, std::max(w * 0.5f + 2 * pad, screenW - w * 0.5f - 2 * pad));
  float cy = top.y + pad + h * 0.5f;
  SDL_FRect plate{cx - w * 0.5f - pad, cy - h * 0.5f - pad * 0.5f, w + 2 * pad, h + pad};
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, 43, 33, 24, 190);
  if (trace::on()) trace::fillRect(renderer_, plate);
  SDL_RenderFillRectF(renderer_, &plate);
  auto draw = [&](SDL_Texture* texture, int tw, int th, Color c) {
    SDL_FRect dst{cx - tw * k * 0.5f, cy - th * k * 0.5f, tw * k, th * k};
    SDL_SetTextureColorMod(texture, channel(c.r), channel(c.g), channel(c.b));
    SDL_SetTextureAlphaMod(texture, channel(c.a));
    copyRect(renderer_, texture, dst, 0, nullptr, SDL_FLIP_NONE, channel(c.a), camera_->screenWidth(),
             camera_->screenHeight());
  };
  draw(tex->outline, tex->outlineW, tex->outlineH, {0.17f, 0.13f, 0.09f, 1});
  draw(tex->fill, tex->fillW, tex->fillH, {1, 1, 1, 1});
}

// Overlays draw in screen pixels through the same texture and text caches as the world.
class SdlCanvas final : public Canvas {
 public:
  SdlCanvas(SDL_Renderer* r, TextureCache& tex, TextRenderer& text, Log& log, int w, int h,
            std::vector<SDL_FRect>& rects)
      : r_(r), tex_(tex), text_(text), log_(log), w_(w), h_(h), rects_(rects) {}
  int width() const override { return w_; }
  int height() const override { return h_; }

  void fill(const ScreenRect& rect, Color color, float corner) override {
    SDL_Color c{channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
    if (c.a == 0) return;
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r_, c.r, c.g, c.b, c.a);
    float rad = std::clamp(corner, 0.0f, std::min(rect.w, rect.h) * 0.5f);
    if (rad < 0.5f) {
      SDL_FRect f{rect.x, rect.y, rect.w, rect.h};
      if (trace::on()) trace::fillRect(r_, f);
      SDL_RenderFillRectF(r_, &f);
      return;
    }
    // Plain rectangles on whole pixels, one blend throughout: the body between the rounded rows,
    // then each of those rows as wide as the corner arcs allow there. (A triangle fan from the
    // middle costs the renderer every triangle's whole bounding box, most of the panel each.)
    float x0 = std::round(rect.x), y0 = std::round(rect.y), x1 = std::round(rect.x + rect.w), y1 = std::round(rect.y + rect.h);
    int r = static_cast<int>(std::min(std::round(rad), std::floor(std::min(x1 - x0, y1 - y0) * 0.5f)));
    rects_.clear();
    if (y1 - y0 > 2 * r) rects_.push_back({x0, y0 + r, x1 - x0, y1 - y0 - 2 * r});
    for (int j = 0; j < r; ++j) {
      float dy = r - j - 0.5f, reach = std::sqrt(std::max(0.0f, r * r - dy * dy));
      float left = std::round(x0 + r - reach), right = std::round(x1 - r + reach);
      if (right <= left) continue;
      rects_.push_back({left, y0 + j, right - left, 1});
      rects_.push_back({left, y1 - 1 - j, right - left, 1});
    }
    if (rects_.empty()) return;
    if (trace::on())
      for (const SDL_FRect& f : rects_) trace::fillRect(r_, f);
    SDL_RenderFillRectsF(r_, rects_.data(), static_cast<int>(rects_.size()));
  }

  void image(const std::string& path, const ScreenRect& rect, Color tint) override {
    if (path.empty() || rect.w <= 0 || rect.h <= 0) return;
    const CachedTexture* t = tex_.get(path, rect.w, rect.h, log_);
    if (!t || t->width <= 0 || t->height <= 0) return;
    float ratio = static_cast<float>(t->width) / static_cast<float>(t->height);
    float w = rect.w, h = rect.w / ratio;
    if (h > rect.h) {
      h = rect.h;
      w = h * ratio;
    }
    SDL_FRect dst{rect.x + (rect.w - w) * 0.5f, rect.y + (rect.h - h) * 0.5f, w, h};
    SDL_SetTextureBlendMode(t->texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(t->texture, channel(tint.r), channel(tint.g), channel(tint.b));
    SDL_SetTextureAlphaMod(t->texture, channel(tint.a));
    copyRect(r_, t->texture, dst, 0, nullptr, SDL_FLIP_NONE, channel(tint.a), w_, h_);
  }

  void text(const std::string& str, Vec2 centre, float capPixels, Color color) override {
    if (str.empty() || !(capPixels > 0)) return;
    const TextTextures* t = text_.get(str, capPixels, log_);
    if (!t) return;
    float k = capPixels / (t->pointSize * kCapHeightPerEm);
    auto draw = [&](SDL_Texture* texture, int tw, int th, Color c) {
      float w = tw * k, h = th * k;
      SDL_FRect dst{centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
      SDL_SetTextureColorMod(texture, channel(c.r), channel(c.g), channel(c.b));
      SDL_SetTextureAlphaMod(texture, channel(c.a));
      copyRect(r_, texture, dst, 0, nullptr, SDL_FLIP_NONE, channel(c.a), w_, h_);
    };
    draw(t->outline, t->outlineW, t->outlineH, Color{0.17f, 0.13f, 0.09f, color.a});
    draw(t->fill, t->fillW, t->fillH, color);
  }

 private:
  SDL_Renderer* r_;
  TextureCache& tex_;
  TextRenderer& text_;
  Log& log_;
  int w_, h_;
  std::vector<SDL_FRect>& rects_;
};

void SdlDisplay::drawOverlays(World& world) {
  if (world.overlays().empty()) return;
  int w, h;
  outputSize(w, h);
  SdlCanvas canvas(renderer_, *textures_, *text_, world.log(), w, h, rects_);
  const auto& all = world.overlays();
  for (size_t i = coveredUpTo(world); i < all.size(); ++i) all[i]->draw(canvas);
}

// The last overlay that paints the whole screen opaque: nothing before it can show.
size_t SdlDisplay::coveredUpTo(World& world) const {
  const auto& all = world.overlays();
  for (size_t i = all.size(); i-- > 0;)
    if (all[i]->coversScreen()) return i;
  return 0;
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
  img.width = w;
  img.height = h;
  img.rgba.resize(size_t(w) * size_t(h) * 4);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), w * 4) != 0) {
    lateLine(LogLevel::Error, std::string("screen could not be read: ") + SDL_GetError());
    img = {};
  }
  if (onTarget_ && frame_) SDL_SetRenderTarget(renderer_, nullptr);
  return img;
}

void SdlDisplay::openUrl(const std::string& url) {
  std::string why;
  if (!host::openExternalUrl(url, why)) lateLine(LogLevel::Warning, "could not open " + url + ": " + why);
}

SDL_Surface* surfaceOf(const Image& image) {
  if (image.width <= 0 || image.height <= 0 || image.rgba.size() < size_t(image.width) * image.height * 4)
    return nullptr;
  return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width, image.height, 32,
                                            image.width * 4, SDL_PIXELFORMAT_RGBA32);
}

}  // namespace

std::unique_ptr<Display> Display::open(const DisplayOptions& options, const std::string& assetRoot, Log& log) {
  auto display = std::make_unique<SdlDisplay>(assetRoot, options.rasterCache);
  std::string error;
  if (!display->init(options, error)) {
    log.error("display could not open: " + error);
    return nullptr;
  }
  return display;
}

WindowSize fitWindow(WindowSize want, WindowSize usable, WindowSize frame) {
  double w = std::max(1, want.width), h = std::max(1, want.height);
  double k = std::min({1.0, (usable.width - frame.width) / w, (usable.height - frame.height) / h});
  int fw = static_cast<int>(std::floor(w * k)), fh = static_cast<int>(std::floor(h * k));
  return {std::max(160, fw), std::max(90, fh)};
}

Image makeStoryboard(const std::vector<std::pair<double, Image>>& frames, const std::string& assetRoot, int columns,
                     int tileWidth) {
  if (frames.empty()) return {};
  int n = static_cast<int>(frames.size());
  int cols = std::clamp(columns, 1, n);
  int tw = std::max(16, tileWidth);
  int margin = std::max(4, tw / 40);
  auto tileHeight = [&](const Image& img) {
    return img.width > 0 && img.height > 0 ? std::max(1, static_cast<int>(std::lround(double(tw) * img.height / img.width)))
                                           : tw * 9 / 16;
  };
  int rows = (n + cols - 1) / cols;
  std::vector<int> rowH(rows, 0);
  for (int i = 0; i < n; ++i) rowH[i / cols] = std::max(rowH[i / cols], tileHeight(frames[i].second));
  int sheetW = margin + cols * (tw + margin);
  int sheetH = margin;
  for (int r : rowH) sheetH += r + margin;

  SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, sheetW, sheetH, 32, SDL_PIXELFORMAT_RGBA32);
  if (!sheet) return {};
  SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, 36, 38, 44, 255));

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
  for (int row = 0; row < sheetH; ++row)
    std::memcpy(out.rgba.data() + size_t(row) * sheetW * 4, static_cast<uint8_t*>(sheet->pixels) + row * sheet->pitch,
                size_t(sheetW) * 4);
  SDL_FreeSurface(sheet);
  return out;
}

}  // namespace eng
