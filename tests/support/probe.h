#pragma once
// Test behaviours that write what happens to them into the debug log, and a sound backend that
// keeps what it was asked to play.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/audio.h"

#include "engine/world/behaviour.h"
#include "engine/world/behaviours.h"

namespace test {

struct PlayedClips : eng::AudioBackend {
  std::vector<std::string> clips;
  int play(const std::string& clip, float, bool) override {
    clips.push_back(clip);
    return static_cast<int>(clips.size());
  }
  void stop(int) override {}
  void setVolume(int, float) override {}
  void setMasterVolume(float) override {}
  int of(const std::string& clip) const { return static_cast<int>(std::count(clips.begin(), clips.end(), clip)); }
};

class Probe : public eng::Behaviour {
 public:
  std::string label = "probe";
  std::string addOnFrame;  // when set, adds a Probe with this label to its object on frame 2
  int frames = 0;

  void created() override { note("created"); }
  void started() override { note("started"); }
  void frame() override {
    if (frames++ < 2) note("frame");
    if (frames == 2 && !addOnFrame.empty()) {
      auto& p = gameObject().addBehaviour<Probe>();
      p.label = addOnFrame;
      note("added");
    }
  }
  void pressBegan() override { note("pressBegan"); }
  void pressEnded() override { note("pressEnded"); }
  void destroyed() override { note("destroyed"); }

  int hits = 0;
  eng::GameObject lastArg;

 private:
  void note(const std::string& what) { log(what + " " + label); }
  void Hit() { ++hits; }
  void HitWith(eng::GameObject o) { lastArg = o; ++hits; }
  // Shrinks its object, then asks for an object that is not there.
  void Fail() {
    gameObject().setLocalScale({0, 0, 0});
    find("Missing").setLocalScale({2, 2, 2});
    log("after failure");
  }
  eng::Task waitThenLog(double s) {
    co_await eng::seconds(s);
    log("waited " + label);
  }
  void StartWait() { startSequence("wait", waitThenLog(4)); }
  // The second call fails; the third must still come.
  void StartRepeating() {
    invokeRepeating("repeat", 0.5, 2, [this] {
      log("repeat " + label);
      if (++repeats == 2) find("Missing").position();
    });
  }
  int repeats = 0;

  ENG_REFLECT(Probe, ENG_FIELD(label), ENG_FIELD(addOnFrame), ENG_HANDLER(Hit), ENG_HANDLER(HitWith), ENG_HANDLER(Fail),
              ENG_HANDLER(StartWait), ENG_HANDLER(StartRepeating))
};

}  // namespace test
