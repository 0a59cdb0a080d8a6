/*
 * Puts a keypad question over the paused game and runs a stored callback only when the digits
 * typed match the answer. open() arms it with random digits, then frameStart() turns each press
 * into a key, a close or nothing, and key() checks the digits as they come. Drawing, hit tests and
 * script press points all take their rectangles from layout(), so what is seen and what is tapped
 * agree at any screen size. Times are run times stamped from now_, which frameStart() refreshes
 * even while the gate is closed, so that open() starts its clock from the latest frame.
 */
#include "engine/overlay/parental_gate.h"

#include <algorithm>

#include "engine/core/pointer.h"
#include "engine/core/random.h"

namespace eng {

namespace {

constexpr const char* kWords[10] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
// The keypad as a phone's: 1 to 5 over 6 to 9 and 0.
constexpr int kKeyOrder[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0};

constexpr Color kDim{0, 0, 0, 0.72f};
constexpr Color kPanel{0.16f, 0.20f, 0.28f, 1};
constexpr Color kKey{0.96f, 0.93f, 0.86f, 1};
constexpr Color kKeyDown{0.74f, 0.70f, 0.62f, 1};
constexpr Color kSlot{1, 1, 1, 0.14f};
constexpr Color kInk{0.17f, 0.13f, 0.09f, 1};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kTitle{1.0f, 0.82f, 0.25f, 1};

Vec2 centre(const ScreenRect& r) { return {r.x + r.w * 0.5f, r.y + r.h * 0.5f}; }

}  // namespace

GateLayout ParentalGate::layout(int w, int h) {
  float W = static_cast<float>(w), H = static_cast<float>(h);
  float ph = H * 0.84f, pw = std::min(W * 0.92f, ph * 1.45f);
  GateLayout l;
  l.panel = {(W - pw) * 0.5f, (H - ph) * 0.5f, pw, ph};
  float c = ph * 0.12f, m = ph * 0.04f;
  l.close = {l.panel.x + pw - m - c, l.panel.y + m, c, c};
  // Five keys and four gaps of 0.15 k make a row 5.6 k wide, hence the divisor. On 1000 x 600 the
  // panel is 730.8 x 504, and k is min(112.2, 95.8) = 95.8, so height decides.
  float k = std::min(pw * 0.86f / 5.6f, ph * 0.19f), gap = k * 0.15f;
  l.entry = {l.panel.x + pw * 0.5f - (k * 3 + gap * 2) * 0.5f, l.panel.y + ph * 0.34f, k * 3 + gap * 2, k * 0.8f};
  float rowW = k * 5 + gap * 4, x0 = l.panel.x + (pw - rowW) * 0.5f, y0 = l.panel.y + ph * 0.55f;
  for (int i = 0; i < 10; ++i) {
    int row = i / 5, col = i % 5;
    // Stored by digit, not by place: i = 9 is the last key of the second row and fills keys[0].
    l.keys[kKeyOrder[i]] = {x0 + col * (k + gap), y0 + row * (k + gap), k, k};
  }
  return l;
}

bool ParentalGate::open(Random& random, std::string what, std::function<void()> onPass) {
  if (open_) return false;
  answer_.clear();
  // Kept as text, so a leading zero counts as a digit to type and repeats are allowed.
  for (int i = 0; i < kDigits; ++i) answer_ += static_cast<char>('0' + random.range(0, 10));
  typed_.clear();
  what_ = std::move(what);
  onPass_ = std::move(onPass);
  open_ = true;
  openedAt_ = lastKeyAt_ = now_;
  pressedKey_ = -1;
  if (log) log("grown-ups' gate: opened for " + what_ + (sayQuestion ? ": " + question() : std::string()));
  return true;
}

std::string ParentalGate::question() const {
  std::string q = "Type ";
  for (size_t i = 0; i < answer_.size(); ++i) q += (i ? ", " : "") + std::string(kWords[answer_[i] - '0']);
  return q;
}

void ParentalGate::close(const char* why) {
  open_ = false;
  // Drops the callback unrun, along with whatever it captured.
  onPass_ = nullptr;
  if (log) log(std::string("grown-ups' gate: ") + why + "; staying in the game");
}

void ParentalGate::key(int digit) {
  if (click) click();
  pressedKey_ = digit;
  pressedAt_ = lastKeyAt_ = now_;
  typed_ += static_cast<char>('0' + digit);
  // Compares only the prefix typed so far: with answer 472, "4" goes on and "45" closes at once.
  // So typed_ never outgrows answer_.
  if (answer_.compare(0, typed_.size(), typed_) != 0) return close("wrong answer");
  if (typed_.size() < answer_.size()) return;
  // Passed: the gate is gone before what waited behind it runs, so that may open it again.
  std::function<void()> pass = std::move(onPass_);
  open_ = false;
  if (log) log("grown-ups' gate: passed for " + what_);
  if (pass) pass();
}

void ParentalGate::frameStart(double runTime, const Pointer& pointer, int w, int h) {
  now_ = runTime;
  // Taken before the press is handled: the tap that closes the gate still belongs to it this
  // frame, and does not reach the game.
  took_ = open_;
  if (!open_) return;
  GateLayout l = layout(w, h);
  // The small tolerance absorbs rounding in summed frame times. A key stays down until both its
  // minimum time has passed and the pointer has left it or let go.
  if (pressedKey_ >= 0 && now_ - pressedAt_ + 1e-9 >= kPressedLook &&
      !(pointer.held() && l.keys[pressedKey_].contains(pointer.screen())))
    pressedKey_ = -1;
  // Checked before the press, so a key tapped on the very frame the time runs out is not counted.
  if (now_ - lastKeyAt_ + 1e-9 >= kPatience) return close("nobody answered");
  if (!pointer.pressedThisFrame()) return;
  Vec2 p = pointer.screen();
  if (l.close.contains(p)) return close("closed");
  if (!l.panel.contains(p)) return close("tapped beside it");
  for (int d = 0; d < 10; ++d)
    if (l.keys[d].contains(p)) return key(d);
}

bool ParentalGate::dismissRect(int w, int h, ScreenRect& out) const {
  if (!open_) return false;
  out = layout(w, h).close;
  return true;
}

bool ParentalGate::pressPoint(std::string_view name, int w, int h, Vec2& out) const {
  constexpr std::string_view kPrefix = "Gate/";
  if (!open_ || !name.starts_with(kPrefix)) return false;
  std::string_view button = name.substr(kPrefix.size());
  GateLayout l = layout(w, h);
  if (button == "Close") {
    out = centre(l.close);
    return true;
  }
  // The length test comes first, so "Gate/" and "Gate/10" are refused before the character is
  // read.
  if (button.size() != 1 || button[0] < '0' || button[0] > '9') return false;
  out = centre(l.keys[button[0] - '0']);
  return true;
}

void ParentalGate::draw(Canvas& c) const {
  if (!open_) return;
  int w = c.width(), h = c.height();
  GateLayout l = layout(w, h);
  c.fill({0, 0, static_cast<float>(w), static_cast<float>(h)}, kDim);
  c.fill(l.panel, kPanel, l.panel.h * 0.06f);
  float ph = l.panel.h;
  c.text("For grown-ups", {centre(l.panel).x, l.panel.y + ph * 0.11f}, ph * 0.055f, kTitle);
  c.text(question(), {centre(l.panel).x, l.panel.y + ph * 0.24f}, ph * 0.05f, kWhite);
  float slot = (l.entry.w - l.entry.h * 0.0f) / 3;
  for (int i = 0; i < kDigits; ++i) {
    ScreenRect s{l.entry.x + i * slot + slot * 0.08f, l.entry.y, slot * 0.84f, l.entry.h};
    c.fill(s, kSlot, s.h * 0.18f);
    if (i < static_cast<int>(typed_.size())) c.text(std::string(1, typed_[i]), centre(s), s.h * 0.45f, kWhite);
  }
  for (int d = 0; d < 10; ++d) {
    // Pressed: smaller and darker, as the game's own buttons under a finger.
    bool down = d == pressedKey_;
    ScreenRect k = l.keys[d];
    // Inset by 5% on each side, so a 100 pixel key shrinks to 90 about the same centre.
    if (down) k = {k.x + k.w * 0.05f, k.y + k.h * 0.05f, k.w * 0.9f, k.h * 0.9f};
    c.fill(k, down ? kKeyDown : kKey, k.h * 0.22f);
    c.text(std::string(1, static_cast<char>('0' + d)), centre(k), k.h * 0.4f, kInk);
  }
  c.fill(l.close, kWhite, l.close.w * 0.5f);
  c.text("X", centre(l.close), l.close.h * 0.42f, kInk);
}

}  // namespace eng
