#include "engine/gfx/sprite_draw.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/button_look.h"
#include "engine/gfx/clip.h"
#include "engine/gfx/draw_trace.h"
#include "engine/gfx/text.h"
#include "engine/gfx/texture_cache.h"
#include "engine/core/files.h"
#include "engine/scene/camera.h"
#include "engine/world/scene_file.h"
#include "engine/world/world.h"

namespace eng {

namespace {

// A light without a sprite of its own glows over the world art but under the UI (default 100).
constexpr int kLightOrder = 99;

Color lerp(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Where a picture of `size` world units lands, its pivot at the object, turned and scaled as placed.
struct Spot {
  SDL_FRect dst;
  SDL_FPoint centre;
  bool flipX;
};

Spot spotOf(const DrawContext& ctx, const Placement& p, Vec2 size, Vec2 pivot, bool flipX) {
  float ppu = ctx.camera->pixelsPerUnit();
  float w = size.x * p.sx * ppu, h = size.y * p.sy * ppu;
  // Mirroring happens about the object's origin, as a negative scale would.
  float px = flipX ? 1 - pivot.x : pivot.x;
  float py = 1 - pivot.y;  // screen y runs down
  return {{p.origin.x - px * w, p.origin.y - py * h, w, h}, {px * w, py * h}, flipX};
}

// Known before the texture: a picture that cannot show is not made. A load's frame makes every
// picture of the scene as loaded, shown or not: its `started` hooks may yet move one into view.
bool shows(const DrawContext& ctx, const Spot& at, const Placement& p, Color color) {
  return ctx.prepareOnly || copyShows(at.dst, -p.angle, &at.centre, channel(color.a), ctx.camera->screenWidth(), ctx.camera->screenHeight());
}

void drawImage(DrawContext& ctx, const CachedTexture& tex, const Placement& p, const Spot& at, Color color) {
  if (ctx.prepareOnly) return;
  uint8_t alpha = channel(color.a);
  // An opaque picture drawn whole at full alpha replaces what is under it, blended or not, and
  // unblended a GPU need not read the pixels beneath. Turned copies keep blending: the software
  // renderer smooths a turned picture's edges into transparency.
  bool plain = p.angle == 0;
  bool unblended = ctx.unblendOpaque && tex.opaque && alpha == 255 && plain;
  SDL_SetTextureBlendMode(tex.texture, unblended ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(tex.texture, channel(color.r), channel(color.g), channel(color.b));
  SDL_SetTextureAlphaMod(tex.texture, alpha);
  copyRect(ctx.renderer, tex.texture, at.dst, -p.angle, &at.centre, at.flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE, alpha,
           ctx.camera->screenWidth(), ctx.camera->screenHeight(), ctx.trace);
}

// A sprite under a turned camera: its quad's corners through the world matrix and the camera.
// The projection is orthographic, hence affine, so two triangles draw the quad exactly.
void drawProjected(DrawContext& ctx, const DrawItem& item, World& world) {
  const Sprite& s = *item.data->sprite;
  if (!s.visible || s.image.empty() || s.size.x == 0 || s.size.y == 0) return;
  Vec2 lo = s.boundsMin(), hi = s.boundsMax();
  const Camera& cam = *ctx.camera;
  Vec2 c[4] = {cam.worldToScreen(item.matrix.point({lo.x, hi.y, 0})), cam.worldToScreen(item.matrix.point({hi.x, hi.y, 0})),
               cam.worldToScreen(item.matrix.point({hi.x, lo.y, 0})), cam.worldToScreen(item.matrix.point({lo.x, lo.y, 0}))};
  float w = std::hypot(c[1].x - c[0].x, c[1].y - c[0].y), h = std::hypot(c[3].x - c[0].x, c[3].y - c[0].y);
  if (w < 0.5f && h < 0.5f) return;
  // Seen edge-on, a side shrinks to nothing: the raster keeps the other side's proportion.
  float ratio = std::abs(s.size.y / s.size.x);
  Color tint = item.pressed ? times(s.color, item.tint) : s.color;
  SDL_Color col{channel(tint.r), channel(tint.g), channel(tint.b), channel(tint.a)};
  float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
  float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
  bool hidden = col.a == 0 || x1 < -2 || y1 < -2 || x0 > cam.screenWidth() + 2 || y0 > cam.screenHeight() + 2;
  if (hidden && !ctx.prepareOnly) return;  // as shows() above
  const CachedTexture* tex = ctx.textures->get(s.image, std::max({w, h / ratio, 1.0f}), std::max({h, w * ratio, 1.0f}), world.log());
  if (!tex || ctx.prepareOnly) return;
  float u0 = s.flipX ? 1.0f : 0.0f, u1 = 1 - u0;
  SDL_Vertex v[4] = {{{c[0].x, c[0].y}, col, {u0, 0}}, {{c[1].x, c[1].y}, col, {u1, 0}},
                     {{c[2].x, c[2].y}, col, {u1, 1}}, {{c[3].x, c[3].y}, col, {u0, 1}}};
  ctx.vertices.clear();
  ctx.indices.clear();
  appendQuad(v, cam.screenWidth(), cam.screenHeight(), tex->width, tex->height, ctx.vertices, ctx.indices);
  if (ctx.indices.empty()) return;
  SDL_SetTextureBlendMode(tex->texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(tex->texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex->texture, 255);
  if (ctx.trace)
    ctx.trace->geometry(ctx.renderer, tex->texture, ctx.vertices.data(), static_cast<int>(ctx.vertices.size()),
                    ctx.indices.data(), static_cast<int>(ctx.indices.size()));
  SDL_RenderGeometry(ctx.renderer, tex->texture, ctx.vertices.data(), static_cast<int>(ctx.vertices.size()),
                     ctx.indices.data(), static_cast<int>(ctx.indices.size()));
}

void drawSprite(DrawContext& ctx, const DrawItem& item, World& world) {
  if (ctx.camera->turned()) return drawProjected(ctx, item, world);
  const Sprite& s = *item.data->sprite;
  Placement p;
  if (!s.visible || s.image.empty() || !place(item.matrix, *ctx.camera, p)) return;
  if (s.size.x == 0 || s.size.y == 0) return;
  Color color = item.pressed ? times(s.color, item.tint) : s.color;
  Spot at = spotOf(ctx, p, s.size, s.pivot, s.flipX != p.mirrored);
  if (!shows(ctx, at, p, color)) return;
  const CachedTexture* tex = ctx.textures->get(s.image, std::abs(at.dst.w), std::abs(at.dst.h), world.log());
  if (tex) drawImage(ctx, *tex, p, at, color);
}

void drawUiImage(DrawContext& ctx, const DrawItem& item, World& world) {
  const UiImage& u = *item.data->uiImage;
  Placement p;
  if (u.texture.empty() || !place(item.matrix, *ctx.camera, p)) return;
  Color color = item.pressed ? times(u.color, item.tint) : u.color;
  Spot at = spotOf(ctx, p, u.size, {0.5f, 0.5f}, p.mirrored);
  if (!shows(ctx, at, p, color)) return;
  const CachedTexture* tex = ctx.textures->get(u.texture, std::abs(at.dst.w), std::abs(at.dst.h), world.log());
  if (tex) drawImage(ctx, *tex, p, at, color);
}

void drawParticles(DrawContext& ctx, const DrawItem& item, World& world) {
  const ParticleEmitter& e = *item.data->particles;
  const auto& live = e.live();
  // A load's frame makes the picture even before anything is emitted: the first frame may emit.
  if (e.image.empty() || (live.empty() && !ctx.prepareOnly)) return;
  const Camera& cam = *ctx.camera;
  float ppu = cam.pixelsPerUnit();
  // Sized for the largest a particle gets, so one raster serves the whole life.
  float biggest = std::max(e.startSize, e.endSize) * 1.25f * ppu;
  const CachedTexture* tex = ctx.textures->get(e.image, biggest, biggest, world.log());
  if (!tex || ctx.prepareOnly) return;
  float ratio = static_cast<float>(tex->width) / static_cast<float>(tex->height);

  ctx.vertices.clear();
  ctx.indices.clear();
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
    appendQuad(quad, cam.screenWidth(), cam.screenHeight(), tex->width, tex->height, ctx.vertices, ctx.indices);
  }
  if (ctx.indices.empty()) return;
  SDL_SetTextureBlendMode(tex->texture, e.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
  SDL_SetTextureColorMod(tex->texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex->texture, 255);
  if (ctx.trace)
    ctx.trace->geometry(ctx.renderer, tex->texture, ctx.vertices.data(), static_cast<int>(ctx.vertices.size()), ctx.indices.data(),
                    static_cast<int>(ctx.indices.size()));
  SDL_RenderGeometry(ctx.renderer, tex->texture, ctx.vertices.data(), static_cast<int>(ctx.vertices.size()), ctx.indices.data(),
                     static_cast<int>(ctx.indices.size()));
}

void drawText(DrawContext& ctx, const DrawItem& item, World& world) {
  const UiText& t = *item.data->uiText;
  Placement p;
  if (t.text.empty() || !(t.fontSize > 0) || !place(item.matrix, *ctx.camera, p)) return;
  float capPixels = t.fontSize * p.sy * ctx.camera->pixelsPerUnit();
  const TextTextures* tex = ctx.text->get(t.text, capPixels, world.log());
  if (!tex) return;
  float k = capPixels / (tex->pointSize * kCapHeightPerEm);
  float kx = k * p.sx / p.sy;
  Color outline = t.outline;
  outline.a *= t.color.a;  // fading text takes its outline along
  drawOutlinedText(ctx.renderer, *tex, p.origin, kx, k, -p.angle, p.mirrored, t.color, outline, ctx.camera->screenWidth(),
                   ctx.camera->screenHeight(), ctx.trace);
}

void drawLight(DrawContext& ctx, const DrawItem& item, World&) {
  const Light& l = *item.data->light;
  if (!ctx.glow || !(l.range > 0) || !(l.intensity > 0)) return;
  float d = 2 * l.range * ctx.camera->pixelsPerUnit();
  Vec2 c = ctx.camera->worldToScreen(item.matrix.translation());
  SDL_FRect dst{c.x - d * 0.5f, c.y - d * 0.5f, d, d};
  SDL_SetTextureColorMod(ctx.glow, channel(l.color.r), channel(l.color.g), channel(l.color.b));
  SDL_SetTextureAlphaMod(ctx.glow, channel(l.intensity * l.color.a));
  copyRect(ctx.renderer, ctx.glow, dst, 0, nullptr, SDL_FLIP_NONE, channel(l.intensity * l.color.a), ctx.camera->screenWidth(),
           ctx.camera->screenHeight(), ctx.trace);
}

}  // namespace

void collectDrawItems(World& world, const std::vector<GameObject>& order, std::vector<DrawItem>& items) {
  items.clear();
  uint32_t seq = 0;
  ButtonLook look(world);
  for (const GameObject& obj : order) {
    ++seq;
    const ObjectData* d = world.graph().data(obj.id());
    if (!d || !(d->sprite || d->uiImage || d->particles || d->uiText || d->light)) continue;
    if (!world.graph().activeInHierarchy(obj.id())) continue;
    DrawItem item;
    item.seq = seq;
    item.data = d;
    item.matrix = world.graph().worldMatrix(obj.id());
    item.pressed = look.apply(world, *d, item.matrix, item.tint);
    item.depth = world.camera().turned() ? world.camera().depth(item.matrix.translation()) : 0;
    auto add = [&](Kind kind, int layer, int order) {
      item.kind = kind;
      item.layer = layer;
      item.order = order;
      items.push_back(item);
    };
    if (d->sprite) add(Kind::Sprite, d->sprite->layer, d->sprite->sortingOrder);
    if (d->uiImage) add(Kind::UiImage, 0, d->uiImage->sortingOrder);
    if (d->particles) add(Kind::Particles, 0, d->particles->sortingOrder);
    if (d->uiText) add(Kind::UiText, 0, d->uiText->sortingOrder);
    // A light draws over its own sprite when it has one.
    if (d->light) add(Kind::Light, d->sprite ? d->sprite->layer : 0, d->sprite ? d->sprite->sortingOrder : kLightOrder);
  }
  // A turned camera sees depth: within one sorting order the farther draws first.
  std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    if (a.depth != b.depth) return a.depth > b.depth;
    if (a.seq != b.seq) return a.seq < b.seq;
    return a.kind < b.kind;
  });
}

void drawItem(DrawContext& ctx, const DrawItem& item, World& world) {
  if (ctx.prepareOnly && (item.kind == Kind::UiText || item.kind == Kind::Light)) return;  // no picture to make
  switch (item.kind) {
    case Kind::Sprite: drawSprite(ctx, item, world); break;
    case Kind::UiImage: drawUiImage(ctx, item, world); break;
    case Kind::Particles: drawParticles(ctx, item, world); break;
    case Kind::UiText: drawText(ctx, item, world); break;
    case Kind::Light: drawLight(ctx, item, world); break;
  }
}

namespace {

// One picture asked for ahead at the size it is drawn at `p`.
void askPicture(DrawContext& ctx, World& world, const Placement& p, float ppu, const std::string& image, Vec2 size) {
  if (!image.empty() && size.x != 0 && size.y != 0)
    ctx.textures->ahead(image, std::abs(size.x * p.sx * ppu), std::abs(size.y * p.sy * ppu), world.log());
}

// A sprite's picture and every frame its animator can show in its place.
void askSprite(DrawContext& ctx, World& world, const Placement& p, float ppu, const Sprite& sprite,
               const SpriteAnimator* animator) {
  askPicture(ctx, world, p, ppu, sprite.image, sprite.size);
  if (animator)
    for (const AnimationClip& clip : animator->clips)
      for (const std::string& frame : clip.frames) askPicture(ctx, world, p, ppu, frame, sprite.size);
}

// A particle's picture at the largest a particle grows to.
void askParticles(DrawContext& ctx, World& world, float ppu, const ParticleEmitter& particles) {
  if (particles.image.empty()) return;
  float biggest = std::max(particles.startSize, particles.endSize) * 1.25f * ppu;
  ctx.textures->ahead(particles.image, biggest, biggest, world.log());
}

}  // namespace

// Every picture a freshly loaded scene can show, asked for after the frame of its load at the size
// it has now (a picture that pops in from a zero scale at its own size), so that the frames after
// a load seldom wait for a raster.
void warmPictures(DrawContext& ctx, World& world) {
  float ppu = ctx.camera->pixelsPerUnit();
  world.graph().forEachObject([&](SlotId id, ObjectData& d) {
    if (!d.sprite && !d.uiImage && !d.particles) return;
    Placement p;
    if (!place(world.graph().worldMatrix(id), *ctx.camera, p)) p.sx = p.sy = 1;
    if (d.sprite) askSprite(ctx, world, p, ppu, *d.sprite, d.animator.get());
    if (d.uiImage) askPicture(ctx, world, p, ppu, d.uiImage->texture, d.uiImage->size);
    if (d.particles) askParticles(ctx, world, ppu, *d.particles);
  });
}

namespace {

// The pictures of one object and its children as the frame of the scene's load makes them: the
// scene as its file has it, before any `started` hook lays it out.
void warmDesc(DrawContext& ctx, const Camera& cam, const ObjectDesc& o, const Mat4& parent, World& world) {
  if (!o.active) return;
  Mat4 m = parent * Mat4::trs(o.position, Quat::fromEuler(o.rotation), o.scale);
  float ppu = cam.pixelsPerUnit();
  Placement p;
  if (place(m, cam, p)) {
    // Under a turned camera a sprite is drawn as its projected quad, at other sizes.
    if (o.sprite && o.sprite->visible && !cam.turned()) askSprite(ctx, world, p, ppu, *o.sprite, o.animator ? &*o.animator : nullptr);
    if (o.uiImage) askPicture(ctx, world, p, ppu, o.uiImage->texture, o.uiImage->size);
  }
  if (o.particles) askParticles(ctx, world, ppu, *o.particles);
  for (const ObjectDesc& child : o.children) warmDesc(ctx, cam, child, m, world);
}

}  // namespace

void warmScene(DrawContext& ctx, World& world, const std::string& file) {
  const std::string& root = world.scenes().assetRoot();
  std::string text, why;
  if (!readRegularFile(root + "/" + file, kMaxSceneFileBytes, "a scene file", text, why)) return;
  Result<SceneDesc> parsed = parseScene(file, text, world.behaviours().registry(), root);
  if (!parsed) return;  // said when the scene is loaded, if it ever is
  const SceneDesc& desc = parsed.value;
  Camera cam;
  cam.position = desc.camera.position;
  cam.rotation = desc.camera.rotation;
  cam.orthoSize = desc.camera.orthoSize;
  cam.setScreen(ctx.camera->screenWidth(), ctx.camera->screenHeight());
  for (const ObjectDesc& o : desc.objects) warmDesc(ctx, cam, o, Mat4{}, world);
}

}  // namespace eng
