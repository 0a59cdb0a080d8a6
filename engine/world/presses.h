#pragma once
// Press routing and picking: which object a finger is on, its press hooks, and the buttons'
// taps, holds and "not yet" shakes. The frame's presses phase (engine/platform/frame.h).
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/scene/game_object.h"

namespace eng {

class AudioSystem;
class Behaviours;
class Camera;
class Clocks;
class Overlays;
class Physics3D;
class Pointer;
class SceneGraph;

class Presses {
 public:
  // What routing a press reaches: the objects and their behaviours, the view and the finger, the
  // clocks, the buttons' sounds, the gate a grown-ups' button asks at, and the 3D colliders a
  // turned camera picks among.
  struct Parts {
    SceneGraph& graph;
    Behaviours& behaviours;
    const Camera& camera;
    const Pointer& pointer;
    const Clocks& clocks;
    AudioSystem& audio;
    Overlays& overlays;
    Physics3D& physics3d;
  };
  explicit Presses(Parts parts) : p_(parts) {}
  Presses(const Presses&) = delete;
  Presses& operator=(const Presses&) = delete;

  // Object under a screen point: the nearest collider, then the highest sorting order.
  GameObject pick(Vec2 screenPx);
  // Centre of an object's collider (or its position), for scripted taps.
  Vec3 pressPoint(GameObject obj) const;
  GameObject pressTarget() const { return pressTarget_; }
  // The enabled button a finger is on, for its pressed look; none once the finger slides off.
  GameObject pressedButton() const { return buttonOver_ ? pressTarget_ : GameObject{}; }
  // A button with a hold: how full its ring is (0 to 1), or -1 when it is not being held.
  float holdProgress(SlotId id) const;
  // Its hint shows while it is held and a little after an early release.
  bool holdHintShown(SlotId id) const;
  // The locked button last tapped and how far its "not yet" shake has it drawn aside now (world
  // units along x; 0 once the shake is over). Drawing only: the transform never moves.
  GameObject shakenButton() const { return shaken_; }
  float lockedShakeOffset() const;
  static constexpr double kLockedShakeTime = 0.4;

  // A press that began this frame on no object (no collider under the finger), and where, in
  // world units: what the game's drawn things may answer. False on a frame an overlay took the
  // pointer, since the world then routes no press.
  bool bareTouchThisFrame() const;
  // The pointer at depth 0, in the camera's own plane: under the orthographic camera only x and y
  // matter, and what is dragged keeps its own depth in its offset from it.
  Vec3 pointerWorldPoint() const;
  Vec3 bareTouchPoint() const { return bareTouchAt_; }

  // A drawn answer to a touch, never written into a transform: the objects given (and what they
  // carry) are drawn jolted about `origin`, x and y scaled by up to `amount`, for `seconds`, or a
  // sparkle is drawn at `origin` (`objects` empty). What `apart` names (and carries) keeps still
  // though it rides on one of them. A new answer replaces the one under way.
  void answerTouch(std::vector<GameObject> objects, Vec3 origin, Vec2 amount, double seconds,
                   std::vector<GameObject> apart = {});
  // A drawn thing that pops: a burst at its origin, then it is drawn away (and what it carries)
  // for `away` seconds and grows back; its transform stays as it is.
  void popTouch(GameObject object, double seconds, double away);
  // How big a popped object is drawn now: 0 while it is away, 1 once it is back (or never popped).
  float poppedScale(SlotId id) const;
  // What is popped now or growing back.
  std::vector<GameObject> popped() const;
  struct TouchAnswer {
    std::vector<GameObject> objects, apart;
    Vec3 origin;
    bool burst = false;  // a sparkle at `origin` though it names objects (a pop)
    Vec2 scale{1, 1};  // the jolt now
    float progress = 0;  // 0 to 1 through the answer
  };
  // The answer under way, or none.
  const TouchAnswer* touchAnswer();

  // This frame's pointer to the press hooks and the buttons.
  void route(double dt);
  // An object that goes is pressed no longer.
  void forget(SlotId id) {
    if (pressTarget_.id() == id) pressTarget_ = {};
  }

 private:
  void tapButton(GameObject button);
  void answerLocked(GameObject button);

  double time() const;

  Parts p_;
  GameObject pressTarget_;
  bool buttonOver_ = false;
  double heldFor_ = 0;
  bool holdSent_ = false;
  GameObject hintButton_;
  GameObject shaken_;
  double shakenAt_ = 0;
  double hintUntil_ = -1;
  uint64_t bareTouchFrame_ = 0;
  bool bareTouch_ = false;
  Vec3 bareTouchAt_{};
  TouchAnswer answer_;
  struct Popped {
    GameObject object;
    double back;
  };
  std::vector<Popped> popped_;
  Vec2 answerAmount_{};
  double answerAt_ = 0, answerFor_ = 0;
};

}  // namespace eng
