#include "game/screens/shown.h"
#include "game/workshop/WorkshopHint.h"

#include <cmath>
#include <iterator>

#include "engine/world/tweens.h"
#include "engine/world/world.h"
#include "game/workshop/Drag.h"
#include "game/workshop/workshop.h"

using eng::GameObject;
using eng::Vec3;

namespace {

// Each task's tool, the arrow that shows its place, and what the finger does there.
struct Task {
  const char* tool;
  const char* arrow;
  bool rub;
};
constexpr Task kTasks[] = {{"Towel", "arrow", true}, {"WeldingInstrument", "arrow", false},
                           {"Pump", "Arrow", false}, {"bottle", "Arrrow", false}};
constexpr const char* kButtons[] = {"Washbutton", "Weldingbutton", "AirpumpButton", "EngineOilbutton", "Next_button"};

// The arrow's drawn tip below its centre (tools/make_scenes.py, ARROW_TIP).
constexpr float kArrowTip = 0.319375f;
constexpr double kCarry = 1.2, kWork = 1.0, kAway = 0.6;  // seconds of one drag cycle
constexpr double kTap = 0.9;                              // seconds of one tap cycle

bool moving(eng::World& w, GameObject o) {
  for (const auto& t : w.tweens().running(o.id()))
    if (t.kind == eng::tween::Kind::MoveTo) return true;
  return false;
}

float easeInOutSine(float t) { return 0.5f - 0.5f * std::cos(3.14159265f * t); }

}  // namespace

void WorkshopHint::started() {
  lastTouch_ = world().time();
  hideHand();
}

void WorkshopHint::hideHand() {
  game::hide(gameObject());
  cycleStart_ = -1;
}

// What the child should do next, read from the screen as it stands.
void WorkshopHint::choose() {
  eng::World& w = world();
  demo_ = Demo::None;
  for (const Task& t : kTasks) {
    GameObject tool = find(t.tool), arrow = find(t.arrow);
    if (!tool.behaviour<Drag>() || arrow.localScale().x == 0 || moving(w, tool)) continue;
    Vec3 grab = w.presses().pressPoint(tool);
    // The arrow's tip at rest, from its bob's low point: the tween's start is where it stands.
    Vec3 tip = arrow.position() - Vec3{0, kArrowTip, 0};
    for (const auto& r : w.tweens().running(arrow.id()))
      if (r.kind == eng::tween::Kind::MoveTo) tip = Vec3{r.target.x, r.target.y + 0.2f, 0} - Vec3{0, kArrowTip, 0};
    from_ = grab;
    to_ = tip + (grab - tool.position());
    demo_ = t.rub ? Demo::Rub : Demo::Hold;
    eng::Sprite& ghost = find("HintTool").sprite();
    const eng::Sprite& real = tool.sprite();
    ghost.image = real.image;
    ghost.size = real.size;
    ghost.pivot = real.pivot;
    ghost.flipX = real.flipX;
    find("HintTool").setLocalPosition(tool.position() - grab);
    find("HintTool").setLocalScale({1, 1, 1});
    return;
  }
  for (const char* name : kButtons) {
    GameObject b = find(name);
    if (!b.button().enabled || b.localScale().x == 0 || moving(w, b)) continue;
    if (b.position().y < -w.camera().halfHeight()) continue;  // Next, still below the screen
    from_ = to_ = w.presses().pressPoint(b);
    demo_ = Demo::Tap;
    game::hide(find("HintTool"));
    return;
  }
}

void WorkshopHint::frame() {
  eng::World& w = world();
  double now = w.time();
  if (w.pointer().held() || w.pointer().releasedThisFrame()) {
    lastTouch_ = now;
    if (cycleStart_ >= 0) hideHand();
    return;
  }
  if (now - lastTouch_ < idle) return;
  GameObject hand = gameObject();
  if (cycleStart_ < 0) {
    choose();
    if (demo_ == Demo::None) return;
    cycleStart_ = now;
  }
  double t = now - cycleStart_;
  double length = demo_ == Demo::Tap ? kTap + kAway : kCarry + kWork + kAway;
  if (t >= length) {
    hideHand();  // the next cycle reads the screen again
    return;
  }
  Vec3 at = to_;
  float press = 1;
  if (demo_ == Demo::Tap) {
    // The finger comes down onto the button, presses it and lifts off.
    float k = static_cast<float>(t / kTap);
    if (k < 1) {
      float lift = k < 0.4f ? 0.35f * (1 - easeInOutSine(k / 0.4f)) : k > 0.75f ? 0.35f * easeInOutSine((k - 0.75f) / 0.25f) : 0;
      at = to_ + Vec3{0.12f * lift, lift, 0};
      if (k >= 0.4f && k <= 0.75f) press = 0.9f;
    } else {
      game::hide(hand);
      return;
    }
  } else if (t < kCarry) {
    at = from_ + (to_ - from_) * easeInOutSine(static_cast<float>(t / kCarry));
  } else if (t < kCarry + kWork) {
    if (demo_ == Demo::Rub) at = to_ + Vec3{0.35f * std::sin(static_cast<float>((t - kCarry) / kWork) * 4 * 3.14159265f), 0, 0};
  } else {
    game::hide(hand);
    return;
  }
  hand.setPosition(at);
  hand.setLocalScale({press, press, 1});
}
