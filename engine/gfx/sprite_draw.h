#pragma once
// The world's pictures: sprites, UI images, particles, text and lights, in draw order.
//
// collectDrawItems() lists what an active object shows, one item per kind it carries, sorted by
// layer, then sorting order, then (under a turned camera) farther first, then scene order; a
// button's look (button_look.h) is applied here. drawItem() draws one: a sprite or UI image as
// one copy at its pivot (under a turned camera a sprite is its projected quad), particles as one
// geometry call, text as its outline then its fill, a light as the glow added over what is
// beneath. Nothing is drawn that cannot show (see copyRect in draw_context.h). With the
// context's prepareOnly, drawItem() only makes the pictures a drawing would take.
//
// warmPictures() asks for every picture a freshly loaded scene can show, at the size it has then
// (TextureCache::ahead), once the frame of the load has drawn what it shows.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/gfx/draw_context.h"
#include "engine/scene/scene_graph.h"

namespace eng {

class World;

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

// The items of the objects in `order` (scene order), into `items`, sorted for drawing.
void collectDrawItems(World& world, const std::vector<GameObject>& order, std::vector<DrawItem>& items);
void drawItem(DrawContext& ctx, const DrawItem& item, World& world);
void warmPictures(DrawContext& ctx, World& world);
// Asks for the pictures the frame that loads scene `file` will make (TextureCache::ahead), so that
// frame finds them made; a file that cannot be read or parsed asks for nothing.
void warmScene(DrawContext& ctx, World& world, const std::string& file);

}  // namespace eng
