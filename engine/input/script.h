#pragma once
// Input scripts for headless runs, one event a line: "<game seconds> <verb> <args>", # comments.
//   1.5 tap Play_Button        press on the centre of the object's collider, release a frame later
//   2   press 0.5 -1           press at a world point
//   2   move 3 -1 0.5          move there in a straight line over 0.5 s (held or not)
//   3   release
#include <string>
#include <vector>

#include "engine/core/result.h"
#include "engine/core/math.h"

namespace eng {

class World;

// What a script line may say: times within a day (the longest run), world points within the range
// scene files place objects in, object names of a bounded length.
constexpr double kMaxScriptSeconds = 86400;
constexpr float kMaxScriptCoordinate = 1e4f;
constexpr size_t kMaxScriptName = 256;

struct ScriptEvent {
  enum class Verb { Tap, Press, Move, Release };
  double time = 0;
  Verb verb = Verb::Tap;
  std::string object;
  Vec2 point{};
  double duration = 0;
  int line = 0;
};

// The events in time order, or one line naming the file and the line of the first problem.
Result<std::vector<ScriptEvent>> parseScript(const std::string& text, const std::string& file);

// While the grown-ups' gate holds the game, a script's clock runs on from the game time the gate
// opened at by the run time since, so that a script can answer it (full-screen ads end by
// themselves, and the script waits under them).
double scriptClockUnderGate(const World& world, double step);

// Feeds the pointer frame by frame.
class ScriptPlayer {
 public:
  explicit ScriptPlayer(std::vector<ScriptEvent> events) : events_(std::move(events)) {}
  // Call before the world steps into a frame at game time `frameTime`.
  void apply(World& world, double frameTime);
  bool finished() const { return next_ >= events_.size() && !moving_ && !releaseNext_; }

 private:
  std::vector<ScriptEvent> events_;
  size_t next_ = 0;
  bool releaseNext_ = false;
  bool moving_ = false;
  Vec2 moveFrom_{}, moveTo_{};
  double moveStart_ = 0, moveTime_ = 0;
};

}  // namespace eng
