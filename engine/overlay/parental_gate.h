#pragma once
// The one way out of the game for grown-ups: every tap that would leave it (the title's More, a
// tap on an ad) opens this gate first. It asks for a three-digit number written out in words
// ("Type four, seven, two"), on a keypad of ten digits. Its questions come from a generator of
// their own: seeded from the system's entropy in a window or the page, so that no two launches
// ask alike and a watching child learns no answer; from the run's seed in headless runs and
// tests. A reading adult answers in seconds; a child who cannot read gets through by chance once
// in a thousand tries. A wrong digit closes the gate, as do the cross, a tap beside the panel and
// 15 s without a key. While it is up the game stands still, as under a full-screen ad, and it
// draws over everything else. Keys look pressed under the finger and click.
//
// Press points, for scripts and the page's hook: "Gate/0" to "Gate/9" (the keys) and
// "Gate/Close" (the cross), tapped like scene objects while the gate is up.
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "engine/overlay/overlay.h"

namespace eng {

class Random;

struct GateLayout {
  ScreenRect panel, close, entry;
  std::array<ScreenRect, 10> keys;  // by digit
};

class ParentalGate final : public Overlay {
 public:
  static constexpr int kDigits = 3;
  // This long without a key (run time: game time stands still under the gate) and it closes by
  // itself. A grown-up who means to answer reads three words and types them in a few seconds;
  // a child who opened it by chance has the game back before a still screen loses them.
  static constexpr double kPatience = 15;
  // A key looks pressed at least this long, so that a quick tap is seen.
  static constexpr double kPressedLook = 0.12;

  // Opens the gate with a new question; `onPass` runs once, on the right answer, on the main
  // thread. `what` names what waits behind it, for the log. False, changing nothing, while it
  // is already up.
  bool open(Random& random, std::string what, std::function<void()> onPass);
  // The key drawn pressed now (-1 for none).
  int pressedKey() const { return pressedKey_; }
  bool isOpen() const { return open_; }
  // The question as drawn, and its answer as digits ("472"): for tests and the state dump.
  std::string question() const;
  const std::string& answer() const { return answer_; }
  const std::string& typed() const { return typed_; }
  // Run time the gate opened at (while it is up).
  double openedAt() const { return openedAt_; }

  void frameStart(double runTime, const Pointer& pointer, int screenW, int screenH) override;
  bool tookPointer() const override { return took_; }
  bool pausesGame() const override { return open_; }
  void draw(Canvas& canvas) const override;
  bool dismissRect(int screenW, int screenH, ScreenRect& out) const override;
  bool pressPoint(std::string_view name, int screenW, int screenH, Vec2& out) const override;

  static GateLayout layout(int screenW, int screenH);

  // What the gate writes to the debug log, and the click of a key; set by the world.
  std::function<void(const std::string&)> log;
  // Whether that line says what it asks: not where anyone beside the player reads the log (the page
  // hands its log to scripts), since whoever reads the words can type the digits.
  bool sayQuestion = true;
  std::function<void()> click;

 private:
  void close(const char* why);
  void key(int digit);

  bool open_ = false, took_ = false;
  std::string what_, answer_, typed_;
  std::function<void()> onPass_;
  double now_ = 0, openedAt_ = 0, lastKeyAt_ = 0, pressedAt_ = 0;
  int pressedKey_ = -1;
};

}  // namespace eng
