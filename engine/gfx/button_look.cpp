/*
 * Turns the press state kept by the world into what is seen. A ButtonLook takes object pointers
 * and matrices from that state once, and apply() then lays them over one object's matrix and tint
 * at a time. The ring, hint and sparkle functions read the world afresh and draw in screen pixels,
 * scaling world units by the camera's pixels per unit. Rings and sparkles share the draw context's
 * vertex and index lists as scratch, so each shape clears, fills and submits them before the next
 * begins.
 */
#include "engine/gfx/button_look.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/draw_trace.h"
#include "engine/gfx/text.h"
#include "engine/scene/camera.h"
#include "engine/world/world.h"

namespace eng {

namespace {

// The hold ring round a gated button and its hint, in world units.
constexpr float kRingGap = 0.08f;
constexpr float kRingWidth = 0.09f;
constexpr float kHintCap = 0.2f;

// `from` and `to` are fractions of a full turn, and `radius` runs to the middle of the band. A
// quarter ring takes 18 steps: 19 pairs of inner and outer vertices, joined by 36 triangles.
void drawRing(DrawContext& ctx, Vec2 c, float radius, float thickness, float from, float to, SDL_Color col) {
  constexpr int kSegments = 72;
  SDL_SetRenderDrawBlendMode(ctx.renderer, SDL_BLENDMODE_BLEND);
  ctx.vertices.clear();
  ctx.indices.clear();
  int steps = std::max(1, static_cast<int>(std::ceil((to - from) * kSegments)));
  float inner = radius - thickness * 0.5f, outer = radius + thickness * 0.5f;
  for (int i = 0; i <= steps; ++i) {
    // Clockwise on screen from twelve o'clock; screen y runs down.
    float a = 2 * 3.14159265f * (from + (to - from) * i / steps);
    float sx = std::sin(a), cy = -std::cos(a);
    ctx.vertices.push_back({{c.x + sx * inner, c.y + cy * inner}, col, {0, 0}});
    ctx.vertices.push_back({{c.x + sx * outer, c.y + cy * outer}, col, {0, 0}});
    if (i > 0) {
      // b is the inner vertex of the newest pair and b - 2 that of the pair before; two triangles
      // fill the band between them.
      int b = 2 * i;
      for (int k : {b - 2, b - 1, b + 1, b - 2, b + 1, b}) ctx.indices.push_back(k);
    }
  }
  if (ctx.trace)
    ctx.trace->geometry(ctx.renderer, nullptr, ctx.vertices.data(), static_cast<int>(ctx.vertices.size()), ctx.indices.data(),
                    static_cast<int>(ctx.indices.size()));
  SDL_RenderGeometry(ctx.renderer, nullptr, ctx.vertices.data(), static_cast<int>(ctx.vertices.size()), ctx.indices.data(),
                     static_cast<int>(ctx.indices.size()));
}

// White on a dark plate under `top`, moved sideways as needed to stay whole on screen.
void drawHint(DrawContext& ctx, const std::string& text, Vec2 top, World& world) {
  float ppu = ctx.camera->pixelsPerUnit();
  float capPixels = kHintCap * ppu;
  const TextTextures* tex = ctx.text->get(text, capPixels, world.log());
  if (!tex) return;
  // Scales the texture from the cap height it was made at to the one wanted here, whatever point
  // size it came in.
  float k = capPixels / (tex->pointSize * kCapHeightPerEm);
  float w = tex->outlineW * k, h = tex->outlineH * k, pad = 0.06f * ppu;
  float screenW = static_cast<float>(ctx.camera->screenWidth());
  // The upper bound is raised to the lower one because std::clamp needs them in order. A hint too
  // wide for the screen then starts one pad from the left edge and runs off the right.
  float cx = std::clamp(top.x, w * 0.5f + 2 * pad, std::max(w * 0.5f + 2 * pad, screenW - w * 0.5f - 2 * pad));
  float cy = top.y + pad + h * 0.5f;
  SDL_FRect plate{cx - w * 0.5f - pad, cy - h * 0.5f - pad * 0.5f, w + 2 * pad, h + pad};
  SDL_SetRenderDrawBlendMode(ctx.renderer, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(ctx.renderer, 43, 33, 24, 190);
  if (ctx.trace) ctx.trace->fillRect(ctx.renderer, plate);
  SDL_RenderFillRectF(ctx.renderer, &plate);
  drawOutlinedText(ctx.renderer, *tex, {cx, cy}, k, k, 0, false, {1, 1, 1, 1}, {0.17f, 0.13f, 0.09f, 1},
                   ctx.camera->screenWidth(), ctx.camera->screenHeight(), ctx.trace);
}

}  // namespace

// Keeps bare pointers into the scene graph, which apply() compares and reads, so a look must not
// outlive the objects it was made from.
ButtonLook::ButtonLook(World& world) {
  // A pressed button and what it carries shrink about its origin; its transform stays as it is.
  GameObject pressed = world.presses().pressedButton();
  const ObjectData* pd = pressed.alive() ? world.graph().data(pressed.id()) : nullptr;
  if (pd && pd->button) {
    pressed_ = pd;
    Vec3 o = world.graph().worldMatrix(pressed.id()).translation();
    float k = pd->button->pressedScale;
    // Read right to left: move the origin to zero, scale, move back. With k = 0.9, a point 2 units
    // from the button's origin ends 1.8 from it; depth is unchanged.
    squeeze_ = Mat4::trs(o, Quat{}, {k, k, 1}) * Mat4::trs(o * -1.0f, Quat{}, {1, 1, 1});
  }
  // A locked button that was tapped shakes "not yet", drawn aside with what it carries.
  float shake = world.presses().lockedShakeOffset();
  GameObject shaken = world.presses().shakenButton();
  shaken_ = shake != 0 && shaken.alive() ? world.graph().data(shaken.id()) : nullptr;
  aside_ = Mat4::trs({shake, 0, 0}, Quat{}, {1, 1, 1});
  // A touch answered by a jolt of what was touched, about the point the game gave.
  if (const Presses::TouchAnswer* a = world.presses().touchAnswer(); a && !a->objects.empty()) {
    for (const GameObject& o : a->objects)
      if (const ObjectData* od = o.alive() ? world.graph().data(o.id()) : nullptr) jolted_.push_back(od);
    // Objects kept out of the jolt, with what they carry, even when they hang under a jolted one.
    for (const GameObject& o : a->apart)
      if (const ObjectData* od = o.alive() ? world.graph().data(o.id()) : nullptr) still_.push_back(od);
    jolt_ = Mat4::trs(a->origin, Quat{}, {a->scale.x, a->scale.y, 1}) * Mat4::trs(a->origin * -1.0f, Quat{}, {1, 1, 1});
  }
  for (GameObject o : world.presses().popped()) {
    float k = world.presses().poppedScale(o.id());
    const ObjectData* od = world.graph().data(o.id());
    // At full size there is nothing to shrink, so the object needs no entry.
    if (k >= 1 || !od) continue;
    Vec3 at = world.graph().worldMatrix(o.id()).translation();
    popped_.push_back({od, Mat4::trs(at, Quat{}, {k, k, 1}) * Mat4::trs(at * -1.0f, Quat{}, {1, 1, 1})});
  }
}

// Each matrix goes on the left, so it acts in world space after the object's own transform, and
// the effects stack: aside, jolt, pop, then squeeze.
bool ButtonLook::apply(World& world, const ObjectData& d, Mat4& matrix, Color& tint) const {
  auto under = [&](const ObjectData* top) {
    // Climbs from d itself through its parents, so an effect on a button reaches all it carries; a
    // null `top` matches nothing.
    for (const ObjectData* up = &d; up && top; up = world.graph().data(up->parent))
      if (up == top) return true;
    return false;
  };
  if (shaken_ && under(shaken_)) matrix = aside_ * matrix;
  bool still = std::any_of(still_.begin(), still_.end(), under);
  for (const ObjectData* j : jolted_)
    if (!still && under(j)) {
      matrix = jolt_ * matrix;
      // One jolt at most: with both a parent and its child listed, a scale of 1.1 would otherwise
      // compound to 1.21.
      break;
    }
  for (const Popped& p : popped_)
    if (under(p.object)) {
      matrix = p.shrink * matrix;
      break;
    }
  // Tested before the disabled tint, so the pressed tint wins where both apply.
  if (pressed_ && under(pressed_)) {
    matrix = squeeze_ * matrix;
    tint = pressed_->button->pressedTint;
    return true;
  }
  // Looks at d alone, not its parents: what a disabled button carries keeps its own colour.
  if (d.button && !d.button->enabled) {
    tint = d.button->disabledTint;
    return true;
  }
  return false;
}

// Four golden rays and a white heart that open out and fade where bare scenery was touched, or
// where a popped thing burst.
void drawTouchSparkle(DrawContext& ctx, World& world) {
  const Presses::TouchAnswer* a = world.presses().touchAnswer();
  if (!a || (!a->objects.empty() && !a->burst) || ctx.prepareOnly) return;
  float u = a->progress, ppu = ctx.camera->pixelsPerUnit();
  Vec2 c = ctx.camera->worldToScreen(a->origin);
  // The square root opens the rays fast and then slows them: from 0.16 units to 0.34 by a quarter
  // of the time, and 0.52 at the end.
  float reach = (0.16f + 0.36f * std::sqrt(u)) * ppu, waist = 0.07f * ppu * (1 - 0.5f * u);
  auto alpha = static_cast<uint8_t>(std::lround(255 * (1 - u * u)));
  SDL_SetRenderDrawBlendMode(ctx.renderer, SDL_BLENDMODE_BLEND);
  // Gold first, then white at 0.55 of the size, so that the heart lies on top.
  for (auto [colour, scale] : {std::pair{SDL_Color{255, 196, 40, alpha}, 1.0f}, {SDL_Color{255, 255, 255, alpha}, 0.55f}}) {
    ctx.vertices.clear();
    ctx.indices.clear();
    // Vertex 0 is the centre of a fan and 1 to 8 its rim, tips alternating with waists.
    ctx.vertices.push_back({{c.x, c.y}, colour, {0, 0}});
    for (int i = 0; i < 8; ++i) {
      // Tips on the axes turned a little as it opens, waists between them.
      float ang = 3.14159265f / 4 * i + 0.6f * u;
      float r = (i % 2 == 0 ? reach : waist) * scale;
      ctx.vertices.push_back({{c.x + std::cos(ang) * r, c.y - std::sin(ang) * r}, colour, {0, 0}});
    }
    // The remainder closes the fan: the last triangle is 0, 8, 1.
    for (int i = 0; i < 8; ++i)
      for (int k : {0, 1 + i, 1 + (i + 1) % 8}) ctx.indices.push_back(k);
    if (ctx.trace)
      ctx.trace->geometry(ctx.renderer, nullptr, ctx.vertices.data(), static_cast<int>(ctx.vertices.size()),
                          ctx.indices.data(), static_cast<int>(ctx.indices.size()));
    SDL_RenderGeometry(ctx.renderer, nullptr, ctx.vertices.data(), static_cast<int>(ctx.vertices.size()),
                       ctx.indices.data(), static_cast<int>(ctx.indices.size()));
  }
}

// A held button's gate: a ring that fills clockwise from the top, and a hint for grown-ups.
void drawHoldRings(DrawContext& ctx, const std::vector<GameObject>& order, World& world) {
  for (const GameObject& obj : order) {
    const ObjectData* d = world.graph().data(obj.id());
    if (!d || !d->button || !(d->button->hold > 0)) continue;
    float progress = world.presses().holdProgress(obj.id());
    bool hint = world.presses().holdHintShown(obj.id());
    // Negative progress with no hint means nothing to show; a progress of 0 still draws the empty
    // ring.
    if (progress < 0 && !hint) continue;
    Mat4 m = world.graph().worldMatrix(obj.id());
    Vec3 at = m.translation();
    // Lengths of the matrix's x and y axes, so turning the button does not change the ring; the
    // larger keeps it clear of a stretched one.
    float scale = std::max(std::hypot(m.m[0], m.m[1]), std::hypot(m.m[4], m.m[5]));
    // A circle collider decides first, then the sprite's longer side. A 2 by 1 sprite at scale 1.5
    // gives 1 * 1.5 + 0.08 = 1.58 units.
    float r = d->collider2D && d->collider2D->shape == Collider2D::Shape::Circle ? d->collider2D->radius
              : d->sprite ? 0.5f * std::max(d->sprite->size.x, d->sprite->size.y)
                          : 0.5f;
    float ppu = ctx.camera->pixelsPerUnit();
    float radius = (r * scale + kRingGap) * ppu, thick = kRingWidth * ppu;
    Vec2 c = ctx.camera->worldToScreen(at);
    // Painted from the back: a dark band 4 pixels wider, showing 2 on either side, then the pale
    // track, then the golden part done so far.
    drawRing(ctx, c, radius, thick + 4, 0, 1, {43, 33, 24, 200});
    drawRing(ctx, c, radius, thick, 0, 1, {255, 255, 255, 170});
    if (progress > 0) drawRing(ctx, c, radius, thick, 0, progress, {255, 196, 40, 255});
    if (hint) drawHint(ctx, d->button->holdHint, {c.x, c.y + radius + thick + 0.06f * ppu}, world);
  }
}

}  // namespace eng
