#pragma once
// Overlays (overlay.h: the ad networks' test ads) drawn over the world, in screen pixels,
// through the same texture and text caches as the world.
//
// The canvas fills rectangles (rounded ones as plain rectangles on whole pixels: a body and one
// row each where the corners curve, so the blend is even and nothing is drawn twice), fits images
// into rectangles keeping their shape, and writes text with the game's dark outline.
//
// An overlay that says it covers the screen hides everything before it: worldCovered() tells
// the display to draw no world under it, and drawOverlays() starts from the last such overlay.
#include "engine/gfx/draw_context.h"

namespace eng {

class World;

class Log;

// True when an overlay paints the whole screen opaque this frame.
bool worldCovered(const World& world);
void drawOverlays(DrawContext& ctx, World& world, int screenW, int screenH);

}  // namespace eng
