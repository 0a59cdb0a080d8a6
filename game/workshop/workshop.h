#pragma once
// The workshop's ways of showing, hiding, unlocking and moving things, shared by the screen and
// its tools so every task does them alike.
#include "engine/scene/components.h"
#include "engine/world/tweens.h"
#include "engine/world/behaviours.h"
#include "game/screens/ComeToRest.h"
#include "game/screens/TweenEffects.h"
#include "game/screens/shown.h"

namespace workshop {

using game::hide;
using game::show;

// An unlocked task button takes taps and spins; a locked one stays in view but ignores taps.
inline void unlock(eng::GameObject button) {
  button.button().enabled = true;
  button.addBehaviour<Rotation>();
}
inline void lock(eng::GameObject button) { button.button().enabled = false; }

// A tapped task button stops spinning where it stands and then turns back upright.
inline void stopSpin(eng::GameObject button) {
  eng::tween::stop(button);
  button.addBehaviour<ComeToRest>();
}

// A finished task's button stays locked but bright, with its tick badge popping up; a tap on it
// clicks instead of answering "not yet".
inline void markDone(eng::GameObject button) {
  eng::TapButton& b = button.button();
  b.disabledTint = {1, 1, 1, 1};
  b.lockedShake = 0;
  b.lockedSound = "sounds/click.wav";
  eng::GameObject badge = button.child(0);
  eng::tween::scaleTo(badge, eng::tween::Args().x(1).y(1).z(1).time(0.5f).ease(eng::tween::Ease::easeOutBack));
}

// The tween's defaults otherwise: no delay, easeOutExpo, no loop, world space, no completion.
inline void moveTo(eng::GameObject obj, eng::Vec3 to, float seconds) {
  eng::tween::moveTo(obj, eng::tween::Args().position(to).time(seconds));
}

// Target zones are strict: a position exactly on a bound is outside. The bounds are floats, as
// positions are, so a position equal to a bound compares equal.
inline bool inWashWindow(eng::Vec3 p) { return p.x > 0.61f && p.x < 1.72f && p.y > -2.11f && p.y < -1.21f; }
inline bool inOilWindow(eng::Vec3 p) { return p.x > -0.88f && p.x < -0.149f && p.y > -0.557f && p.y < 0.878f; }
inline bool strictlyInside(const eng::Bounds& b, eng::Vec3 p) {
  return b.min.x < p.x && p.x < b.max.x && b.min.y < p.y && p.y < b.max.y;
}

}  // namespace workshop
