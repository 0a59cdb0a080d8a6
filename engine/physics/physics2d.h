#pragma once
// 2D bodies on Box2D, one Box2D world per loaded scene. Every object with a moving or simulated
// 2D collider gets a body; the static ones are fixtures of one ground body, so that Box2D's walks
// over its bodies do not grow with the scenery. A trigger collider is a sensor. Game code and
// tweens move objects, and each step first pushes their poses to the bodies (a static collider
// none of whose transforms, its own and its parents', was written since is not read again); only
// simulated bodies move their objects. The begin-contacts of a step come back from it as trigger
// entries, for the world to hand to the trigger's behaviours as `triggerEntered(other)` once
// Box2D has finished, so a hook may move, remove or destroy anything.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace eng {

class SceneGraph;
class Log;

// A collider entered a trigger collider: Box2D's begin-contact, one for each trigger side.
struct TriggerEntry {
  SlotId trigger, other;
};

class Physics2D {
 public:
  Physics2D(SceneGraph& graph, Log& log);
  ~Physics2D();
  Physics2D(const Physics2D&) = delete;
  Physics2D& operator=(const Physics2D&) = delete;

  // The frame's physics phase: bodies follow their objects, Box2D steps, simulated bodies move their
  // objects. The step's trigger entries come back in Box2D's order (valid until the next step).
  const std::vector<TriggerEntry>& step(float dt);
  // A new scene: a new Box2D world. Survivors get fresh bodies on the next step.
  void reset();

  // A collider was handed out for writing (GameObject::collider2D): the next step reads every
  // static collider's data again. Between steps those standing still are not read.
  void colliderHandedOut();

  // Colliders in Box2D: bodies, and the static ones on the ground body.
  size_t bodyCount() const;
  void setGravity(Vec2 g);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
