#pragma once
// What the world draws over itself in screen pixels: the test ads the caller adds, and the
// grown-ups' gate, always the last and drawn on top. The pointer goes to the top one first, and
// those beneath one that took it see none. The frame's overlays phase (engine/platform/frame.h).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/random.h"
#include "engine/overlay/parental_gate.h"

namespace eng {

class AudioSystem;
class Behaviours;
class Camera;
class Log;

class Overlays {
 public:
  // The gate's questions start from `seed` (the run's), as in a headless run or a test. The
  // overlays added are put over `host`.
  Overlays(OverlayHost& host, Behaviours& behaviours, Log& log, AudioSystem& audio, const Camera& camera, uint64_t seed)
      : host_(host), behaviours_(behaviours), log_(log), audio_(audio), camera_(camera), questions_(seed) {}
  ~Overlays();
  Overlays(const Overlays&) = delete;
  Overlays& operator=(const Overlays&) = delete;

  // The caller keeps an overlay alive and removes it before it goes.
  void add(Overlay& overlay);
  void remove(Overlay& overlay);
  // Bottom first; the gate is the last.
  const std::vector<Overlay*>& all() const { return list_; }
  // Every way out of the game asks here first: `onPass` runs (guarded) once a grown-up has
  // answered the gate's question. False while the gate is already up.
  bool askGrownUp(std::string what, std::function<void()> onPass);
  const ParentalGate& parentalGate() const { return gate_; }
  // A run with a player at the screen (a window, the page) seeds the questions anew from
  // `entropySeed()`, so that no two launches ask the same; the game's own generator keeps the
  // run's seed.
  void seedQuestions(uint64_t seed) { questions_.seed(seed); }
  // Whether the line the gate opens with says what it asks (see ParentalGate::sayQuestion).
  void sayQuestionsInLog(bool say) { gate_.sayQuestion = say; }
  static uint64_t entropySeed();
  // Where a script or the page taps an overlay's named button ("Gate/4"), in screen pixels.
  bool pressPoint(std::string_view name, Vec2& out) const;

  // This frame's run time and pointer to each, top first. True when one of them took the pointer.
  bool frameStart(double runTime, const Pointer& pointer);
  // Whether one of them holds the game paused.
  bool pauseGame() const;

 private:
  OverlayHost& host_;
  Behaviours& behaviours_;
  Log& log_;
  AudioSystem& audio_;
  const Camera& camera_;
  ParentalGate gate_;
  Random questions_;
  std::vector<Overlay*> list_{&gate_};
};

}  // namespace eng
