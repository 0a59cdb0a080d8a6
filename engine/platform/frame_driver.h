#pragma once
// The frame of frame.h, run the same way by everything that runs frames: the runner (window and
// headless), the tests' headless world, the fuzz targets and the benchmarks.
//   FrameDriver frames(world);
//   frames.play(&script);                      // optional scripted input
//   if (frames.step(dt)) display.render(world);  // every phase, drawing last
//   frames.endFrame();
#include <string>
#include <vector>

#include "engine/core/result.h"

namespace eng {

class ScriptPlayer;
class World;
struct Image;

class FrameDriver {
 public:
  explicit FrameDriver(World& world) : world_(world) {}

  // How a script's times are read. Game: they are game time, so a script waits while an ad holds
  // the game, and under the grown-ups' gate its clock runs on so that it can answer the gate.
  // Frames: the frames' own times, as a script played in a window beside the real pointer.
  enum class ScriptClock { Game, Frames };
  // Feeds the pointer from `script` before each frame; null: no script.
  void play(ScriptPlayer* script, ScriptClock clock = ScriptClock::Game);

  // The frame's scripted input, World::step (overlays to end of frame) and the part of drawing
  // that needs no screen. True when the frame may be drawn (a frame that ended with a scene load
  // may not).
  bool step(double dt);
  // The frame's presses and releases are over: after the frame is drawn, before the next input.
  void endFrame();
  // A frame that nothing draws.
  void frame(double dt) {
    step(dt);
    endFrame();
  }

  World& world() { return world_; }

 private:
  World& world_;
  ScriptPlayer* script_ = nullptr;
  ScriptClock clock_ = ScriptClock::Game;
};

// Pictures asked for at times of the run clock (--screenshot), so that an ad that holds the game
// still shows in them: each is taken from the first frame drawn at or after its time.
class TimedPictures {
 public:
  struct Picture {
    double time;
    std::string file;
    bool done = false;
  };

  void add(double time, std::string file) { pictures_.push_back({time, std::move(file)}); }
  bool empty() const { return pictures_.empty(); }
  // Whether a picture is due in the frame at run time `now`.
  bool due(double now) const;
  // Writes every picture due at `now` as `image`: what could not be written, one line each.
  std::vector<std::string> take(const Image& image, double now);
  // The pictures not taken yet, in the order asked.
  std::vector<Picture> left() const;

 private:
  std::vector<Picture> pictures_;
};

}  // namespace eng
