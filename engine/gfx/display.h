#pragma once
// Drawing: a real window (touch and mouse as one pointer) or an offscreen renderer for
// screenshots and storyboards. Sprites by layer and sorting order, tint clamped only here.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/result.h"

namespace eng {

class World;
class Log;
class Pointer;
class Camera;

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4
};

struct DisplayOptions {
  bool window = true;  // false: offscreen, for headless pictures
  int width = 1280, height = 720;
  bool softwareRenderer = false;  // pixel tests pin the software renderer
  std::string rasterCache;        // folder for SVG rasters kept between runs; empty: none
  int rasterWorkers = -1;         // threads that rasterise ahead (TextureCache); -1: by the cores
  // Opaque pictures drawn whole go on without blending (1) or blended (0); -1: where it is cheaper,
  // which is every renderer but SDL's software one.
  int unblendOpaque = -1;
  std::string title = "Wrenchy";
};

class Display {
 public:
  virtual ~Display() = default;
  // On failure, why (the log has it too, as one error line).
  static Result<std::unique_ptr<Display>> open(const DisplayOptions& options, const std::string& assetRoot, Log& log);
  // Window events into the pointer; the camera learns the drawable size. False once the user quits.
  virtual bool pollEvents(Pointer& pointer, Camera& camera) = 0;
  virtual void render(World& world) = 0;
  // In a frame that is not drawn because it ended with a scene load: makes the pictures the
  // next frame will draw as the scene stands now, so that its first frame does not wait for them.
  virtual void prepare(World& world) = 0;
  // Before the first frame, where there are no threads: the first call asks for the pictures the
  // world's next frame shows, and each call makes some of them (for about `budgetMs`). How many
  // are left, and how many were asked for.
  virtual size_t firstPictures(World&, double /*budgetMs*/, size_t& asked) {
    asked = 0;
    return 0;
  }
  virtual void present() = 0;
  // Says that the next frame rendered will be captured (a window needs to know before drawing).
  virtual void keepNextFrame() = 0;
  // Pixels of the frame last rendered.
  virtual Image capture() = 0;
};

// The window size of the asked shape that fits the usable screen area (without panels and docks)
// once the window manager's frame is added; never larger than asked, never smaller than 160 x 90.
struct WindowSize {
  int width = 0, height = 0;
};
WindowSize fitWindow(WindowSize want, WindowSize usable, WindowSize frame);

bool savePng(const Image& image, const std::string& path, std::string& error);
// One contact sheet: tiles in rows, each labelled with its game time.
Image makeStoryboard(const std::vector<std::pair<double, Image>>& frames, const std::string& assetRoot, int columns = 4,
                     int tileWidth = 480);

}  // namespace eng
