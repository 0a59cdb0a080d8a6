#pragma once
// Things drawn over the game in screen pixels that are not part of any scene: the ad networks'
// test ads and the grown-ups' gate. An overlay sees the pointer before the game does and may hold the game paused
// (game time, sequences, tweens, animators and sound stop; posted work still runs).
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace eng {

class Pointer;

// What an overlay may ask of the world it is put over, and all it may: the object under a screen
// point, the grown-ups' gate (`onPass` runs once a grown-up has answered; false while the gate
// is already up), and a line in the debug log.
class OverlayHost {
 public:
  virtual SlotId pickObject(Vec2 screenPx) = 0;
  virtual bool askGrownUp(std::string what, std::function<void()> onPass) = 0;
  virtual void note(std::string_view line) = 0;

 protected:
  ~OverlayHost() = default;
};

struct ScreenRect {
  float x = 0, y = 0, w = 0, h = 0;  // pixels, origin top left
  bool contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
};

// Drawing in screen pixels, given to overlays by the display.
class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  // A filled rectangle; corner radius in pixels (0: square).
  virtual void fill(const ScreenRect& r, Color color, float corner = 0) = 0;
  // An image asset fitted into the rectangle, keeping its aspect ratio, centred.
  virtual void image(const std::string& path, const ScreenRect& r, Color tint = {}) = 0;
  // One line of text centred on a point, cap height in pixels, with the game's dark outline.
  virtual void text(const std::string& text, Vec2 centre, float capPixels, Color color) = 0;
};

class Overlay {
 public:
  virtual ~Overlay() = default;
  // Told the world it is put over, and when it is taken off again or that world ends.
  virtual void attached(OverlayHost& /*host*/) {}
  virtual void detached() {}
  // The overlays phase of every frame, paused or not, before posted work runs. `runTime` counts every
  // frame's step, also while the game is paused; the pointer holds this frame's input.
  virtual void frameStart(double runTime, const Pointer& pointer, int screenW, int screenH) = 0;
  // True when this frame's pointer belongs to the overlay: the game's presses do not see it.
  virtual bool tookPointer() const { return false; }
  // True while the game beneath must stand still.
  virtual bool pausesGame() const { return false; }
  // Over the drawn world.
  virtual void draw(Canvas& canvas) const = 0;
  // True when the next draw paints every pixel opaque: the world and the overlays before this
  // one are then not drawn at all.
  virtual bool coversScreen() const { return false; }
  // Where a player taps to end what holds the game (an ad's close or skip), if anything does.
  virtual bool dismissRect(int /*screenW*/, int /*screenH*/, ScreenRect& /*out*/) const { return false; }
  // Where a tap on one of its named buttons lands, for scripts and the page's hook ("Gate/4").
  virtual bool pressPoint(std::string_view /*name*/, int /*screenW*/, int /*screenH*/, Vec2& /*out*/) const {
    return false;
  }
};

}  // namespace eng
