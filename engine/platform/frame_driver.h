#pragma once
// The frame of frame.h, run the same way by everything that runs frames: the runner (window,
// browser and headless), the tests' headless world, the fuzz targets and the garden benchmark.
//
// A game frame is one fixed step of kGameStep, whatever the display's rate: every rule written
// "per frame" holds per game frame, so the game plays the same on a 20 Hz and a 144 Hz screen.
// Each display frame runs the game frames that real time has made due, then draws once:
//   FrameDriver frames(world);
//   frames.play(&script);                                // optional scripted input
//   DisplayFrame f = frames.displayFrame(elapsed);       // real seconds since the last one
//   if (f.gameFrames && f.drawable) display.render(world);
#include <functional>
#include <string>
#include <vector>

#include "engine/core/result.h"

namespace eng {

class ScriptPlayer;
class World;

// The game's frame: 60 a second.
constexpr double kGameStep = 1.0 / 60.0;

// How many game frames a display frame runs, from the real time since the one before.
//
// A display whose refresh is a whole number of game frames (60 Hz, 30 Hz) is locked to them: each
// refresh runs that many, and one that came a refresh late twice that, counted on the screen's
// own grid of refreshes. The period is learnt
// from the last refreshes, whose sum the timer's jitter hardly moves, so jitter never gives one
// refresh none and the next two, and a 59.94 Hz screen never runs two every 12 s. Any other rate
// (90, 120, 144 Hz) keeps real time exactly: a refresh runs the game frames it has made due.
class FramePacer {
 public:
  // The most game frames one display frame runs. The game keeps real time on a display down to
  // 15 frames a second; a slower one (a phone that cannot draw faster) slows the game down
  // instead of running ever more frames to catch up, each making the next display frame later.
  static constexpr int kMaxCatchUp = 4;
  // A gap longer than this is a pause (a tab in the background, a debugger, a scene's load), not a
  // slow display: the game goes on where it stood, one frame, with no burst of catch-up frames.
  static constexpr double kPause = 0.25;
  // The refreshes the period is learnt over, and how near a whole number of game frames it must
  // be to lock (a screen within about 2 Hz of 60 Hz).
  static constexpr int kWindow = 32;
  static constexpr double kLock = 0.0005;
  // Locked, each refresh takes this share off what is left over, pulling it to the middle
  // between two refreshes' frames: enough to hold a screen 2 Hz off 60 Hz with 4 ms of jitter.
  static constexpr double kPull = 0.2;
  // Unlocked, a game frame runs once the time owed is within this share of a step of it, so that
  // a 120 Hz screen's frames sit a quarter step from either edge.
  static constexpr double kEarly = 0.25;

  // The game frames due `elapsed` real seconds after the last display frame.
  int due(double elapsed);
  // The next display frame runs one game frame whatever its time (the first, or after a stall).
  void resync() { resync_ = true; }
  // Real seconds until a game frame is due; 0 when one is.
  double untilDue() const;
  // The display's refresh period as learnt, or 0 while there are too few refreshes to tell.
  double period() const;
  // Game frames a refresh runs while the display is locked to them, else 0.
  int lockedFrames() const;

 private:
  void learn(double gap);

  double owed_ = 0;  // real time not yet played: in refreshes when locked, else in game frames
  bool resync_ = true;
  double gaps_[kWindow] = {};  // the last refreshes' gaps, each over the refreshes it spanned
  int spans_[kWindow] = {};
  int learnt_ = 0, next_ = 0, misfits_ = 0;
  int locked_ = 0;  // game frames a refresh runs, while locked
};

struct DisplayFrame {
  int gameFrames = 0;     // how many ran; none on a display frame that came early
  bool drawable = false;  // whether the last of them may be drawn (see FrameDriver::gameFrame)
};

class FrameDriver {
 public:
  explicit FrameDriver(World& world) : world_(world) {}

  // How a script's times are read. Game: they are game time, so a script waits while an ad holds
  // the game, and under the grown-ups' gate its clock runs on so that it can answer it.
  // Frames: the frames' own times, as a script played in a window beside the real pointer.
  enum class ScriptClock { Game, Frames };
  // Feeds the pointer from `script` before each game frame; null: no script.
  void play(ScriptPlayer* script, ScriptClock clock = ScriptClock::Game);

  // One display frame, `elapsed` real seconds after the last: the game frames due, each followed
  // by `afterFrame`, which may end the display frame early by returning false. Input read before
  // it reaches the first of them (or, when none is due, the next display frame's first).
  DisplayFrame displayFrame(double elapsed, const std::function<bool()>& afterFrame = {});

  // One game frame: its scripted input, World::step (overlays to end of frame), the part of
  // drawing that needs no screen, and the end of the pointer's presses and releases. True when
  // it may be drawn (a frame that ended with a scene load may not).
  bool gameFrame();

  // Real seconds until the next game frame is due.
  double untilDue() const { return pacer_.untilDue(); }

  World& world() { return world_; }

 private:
  World& world_;
  FramePacer pacer_;
  ScriptPlayer* script_ = nullptr;
  ScriptClock clock_ = ScriptClock::Game;
};

}  // namespace eng
