#pragma once
// How buttons look beyond their own pictures.
//
// ButtonLook: the button the finger is on, and everything it carries, is drawn smaller about the
// button's origin and tinted with its pressed tint, while its transform stays as it is; a locked
// button (not enabled) is drawn in its disabled tint, so a child sees it is not for now, and one
// that was tapped shakes "not yet", drawn aside with what it carries (never written into its
// transform). A touch the game answers (Presses::answerTouch) jolts what it names, drawn the same
// way, and a popped thing (Presses::popTouch) is drawn away, then grows back. Made once a frame
// from the world, asked for each drawn object.
//
// drawHoldRings: a button with a hold shows, while held, a ring round it that fills clockwise
// from the top, and after an early release a short hint for grown-ups under it, on a dark plate
// kept whole on screen.
#include <vector>

#include "engine/core/math.h"
#include "engine/gfx/draw_context.h"
#include "engine/scene/scene_graph.h"

namespace eng {

class World;

class ButtonLook {
 public:
  explicit ButtonLook(World& world);
  // True when `d` is tinted in a button's look (`tint` then multiplies its colour); `matrix` is
  // moved aside or squeezed as the look needs, tinted or not.
  bool apply(World& world, const ObjectData& d, Mat4& matrix, Color& tint) const;

 private:
  const ObjectData* pressed_ = nullptr;
  Mat4 squeeze_;
  const ObjectData* shaken_ = nullptr;
  Mat4 aside_;
  std::vector<const ObjectData*> jolted_, still_;
  Mat4 jolt_;
  struct Popped {
    const ObjectData* object;
    Mat4 shrink;
  };
  std::vector<Popped> popped_;
};

// Over the world, for the buttons among `order` (scene order).
void drawHoldRings(DrawContext& ctx, const std::vector<GameObject>& order, World& world);

// Over the world: the sparkle a touch on bare scenery is answered with, while it lasts.
void drawTouchSparkle(DrawContext& ctx, World& world);

}  // namespace eng
