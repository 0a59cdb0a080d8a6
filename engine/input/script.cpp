/*
 * Turns the text of an input script into timed events and plays them on a world's pointer. Parsing
 * checks each line as it reads it, stops at the first bad one with its file and line number, and
 * hands back the events sorted by time. The player then walks that list with an index that only
 * moves forward, so apply() has to be called with frame times that do not go back. A tap's release
 * and a timed move outlast the call that began them and are carried on by later ones.
 */
#include "engine/input/script.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "engine/core/utf8.h"

#include "engine/world/overlays.h"
#include "engine/world/world.h"

namespace eng {

namespace {

// Lines end in LF, CRLF or a lone CR, as editors on any system write them.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Stream formatting drops trailing zeros: 0.5 reads "0.5", where std::to_string would give
// "0.500000".
std::string number(double v) {
  std::ostringstream os;
  os << v;
  return os.str();
}


// What a bad line throws inside the reader; parseScript hands back its text.
struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::vector<ScriptEvent> readScript(const std::string& text, const std::string& file) {
  std::vector<ScriptEvent> out;
  int n = 0;
  for (std::string_view raw : splitLines(text)) {
    ++n;
    std::string line(raw);
    auto fail = [&](const std::string& why) { throw ScriptError(file + ":" + std::to_string(n) + ": " + why); };
    // Checked before the comment is cut, so a bad byte inside a comment fails the line too.
    if (size_t bad = 0; !isValidUtf8(line, &bad))
      fail("not valid UTF-8 (byte " + std::to_string(bad + 1) + " of the line)");
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream ls(line);
    std::string verb;
    ScriptEvent e;
    e.line = n;
    if (!(ls >> e.time)) {
      ls.clear();
      std::string rest;
      if (ls >> rest) fail("expected '<game seconds> <verb> ...'");
      continue;  // blank or comment
    }
    if (!std::isfinite(e.time) || e.time < 0 || e.time > kMaxScriptSeconds)
      fail("time " + number(e.time) + " must be from 0 to " + number(kMaxScriptSeconds) + " game seconds");
    if (!(ls >> verb)) fail("missing verb after the time");
    if (verb == "tap") {
      e.verb = ScriptEvent::Verb::Tap;
      // Takes the rest of the line, so a name may hold spaces; a '#' cannot be part of it, having
      // been cut above.
      std::getline(ls >> std::ws, e.object);
      while (!e.object.empty() && std::isspace(static_cast<unsigned char>(e.object.back()))) e.object.pop_back();
      if (e.object.empty()) fail("tap needs an object name");
      if (e.object.size() > kMaxScriptName)
        fail("an object name is at most " + std::to_string(kMaxScriptName) + " bytes, this one " +
             std::to_string(e.object.size()));
    } else if (verb == "press" || verb == "move") {
      e.verb = verb == "press" ? ScriptEvent::Verb::Press : ScriptEvent::Verb::Move;
      if (!(ls >> e.point.x >> e.point.y)) fail(verb + " needs <x> <y> in world units");
      if (e.verb == ScriptEvent::Verb::Move && !(ls >> e.duration)) {
        // The time is optional, and the failed read must be cleared or the check for extra words
        // below would read nothing.
        ls.clear();
        e.duration = 0;
      }
      for (float c : {e.point.x, e.point.y})
        if (!std::isfinite(c) || std::abs(c) > kMaxScriptCoordinate)
          fail(verb + " " + number(c) + ": a world point is within " + number(kMaxScriptCoordinate) + " of the origin");
      if (!std::isfinite(e.duration) || e.duration < 0 || e.duration > kMaxScriptSeconds)
        fail("move time " + number(e.duration) + " must be from 0 to " + number(kMaxScriptSeconds) + " seconds");
    } else if (verb == "release") {
      e.verb = ScriptEvent::Verb::Release;
    } else {
      fail("unknown verb \"" + verb + "\" (tap, press, move, release)");
    }
    std::string extra;
    if (ls >> extra) fail("unexpected \"" + extra + "\"");
    out.push_back(std::move(e));
  }
  // Stable, so events with equal times play in the order they were written.
  std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.time < b.time; });
  return out;
}

}  // namespace

Result<std::vector<ScriptEvent>> parseScript(const std::string& text, const std::string& file) {
  try {
    return readScript(text, file);
  } catch (const ScriptError& e) {
    return Result<std::vector<ScriptEvent>>::failed(e.what());
  }
}

// With world time 12, a gate opened at run time 30 and run time now 33.5, a step of 0.5 gives 16.
double scriptClockUnderGate(const World& world, double step) {
  return world.time() + (world.clocks().runTime() - world.overlays().parentalGate().openedAt()) + step;
}

// The order matters: a release left by a tap goes first, so press and release fall in different
// calls, then a running move advances, then due events fire.
void ScriptPlayer::apply(World& world, double frameTime) {
  Pointer& p = world.pointer();
  if (releaseNext_) {
    p.release();
    releaseNext_ = false;
  }
  if (moving_) {
    // A move begun at 2 and lasting 0.5 is a fifth of the way at 2.1.
    double t = moveTime_ > 0 ? std::min(1.0, (frameTime - moveStart_) / moveTime_) : 1.0;
    p.moveTo(moveFrom_ + (moveTo_ - moveFrom_) * static_cast<float>(t));
    if (t >= 1) moving_ = false;
  }
  // The small tolerance lets an event fire when summed frame times land a hair below its time.
  while (next_ < events_.size() && events_[next_].time <= frameTime + 1e-9) {
    const ScriptEvent& e = events_[next_++];
    Vec2 px = world.camera().worldToScreen({e.point.x, e.point.y, 0});
    switch (e.verb) {
      case ScriptEvent::Verb::Tap:
        // The release is booked only after the press, so a lookup that throws leaves none pending.
        // Overlays are asked before the world's own objects.
        world.behaviours().guarded("script line " + std::to_string(e.line), [&] {
          Vec2 at;
          if (!world.overlays().pressPoint(e.object, at)) at = world.camera().worldToScreen(world.presses().pressPoint(world.graph().find(e.object)));
          p.press(at);
          releaseNext_ = true;
        });
        break;
      case ScriptEvent::Verb::Press: p.press(px); break;
      case ScriptEvent::Verb::Release: p.release(); break;
      case ScriptEvent::Verb::Move:
        moving_ = true;
        // Starts from where the pointer is now, so a move that interrupts another carries on
        // without a jump.
        moveFrom_ = p.screen();
        moveTo_ = px;
        moveStart_ = frameTime;
        moveTime_ = e.duration;
        if (e.duration <= 0) {
          p.moveTo(px);
          moving_ = false;
        }
        break;
    }
  }
}

}  // namespace eng
