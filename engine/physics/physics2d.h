#pragma once
// 2D bodies on Box2D, one Box2D world per loaded scene. Every object with a 2D collider gets a
// body; a trigger collider is a sensor. Game code and tweens move objects, and each step first
// pushes their poses to the bodies (a static collider whose transforms, and its parents', are
// as they were is not read again); only simulated bodies move their objects. The begin-contacts
// of a step reach the trigger's behaviours as `triggerEntered(other)`, after Box2D has finished,
// so a hook may move, remove or destroy anything.
#include <cstdint>
#include <memory>

#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace eng {

class World;

class Physics2D {
 public:
  explicit Physics2D(World& world);
  ~Physics2D();
  Physics2D(const Physics2D&) = delete;
  Physics2D& operator=(const Physics2D&) = delete;

  // The frame's physics phase: bodies follow their objects, Box2D steps, simulated bodies move their
  // objects, then the step's trigger entries are reported.
  void step(float dt);
  // A new scene: a new Box2D world. Survivors get fresh bodies on the next step.
  void reset();

  // A collider was handed out for writing (GameObject::collider2D): the next step reads every
  // static collider's data again. Between steps those standing still are not read.
  void colliderHandedOut();

  size_t bodyCount() const;
  void setGravity(Vec2 g);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
