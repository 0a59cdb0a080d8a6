#pragma once
// The 3D world of one loaded scene, over Bullet: static colliders (boxes, ground planes) and
// rigid bodies of the scene's objects, rays, forces at a point and particle paths.
// Queries hand back scene objects, never Bullet types.
//
// Objects and bodies meet at each step (and before each query): a collider follows its object,
// wherever code or a tween has put it; a rigid body follows its object when code moved it since
// the last step, and otherwise moves the object to where the simulation took it.
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/particle_emitter.h"

namespace eng {

class SceneGraph;
class Log;

struct RayHit {
  GameObject object;  // the struck collider's object
  Vec3 point;         // world point of the hit
  Vec3 normal;
  float distance = 0;  // from the ray's origin, world units
};

class Physics3D final : public ParticleCollider {
 public:
  Physics3D(SceneGraph& graph, Log& log);
  ~Physics3D() override;
  Physics3D(const Physics3D&) = delete;
  Physics3D& operator=(const Physics3D&) = delete;

  // Far enough for any scene: a ray "at any distance" ends here.
  static constexpr float kRayLength = 10000;

  // The physics phase: bodies follow their objects, queued forces act for this one step, the world steps,
  // simulated bodies move their objects.
  void step(float dt);
  // Every collider the ray crosses, nearest first (Bullet itself reports them in no useful order).
  std::vector<RayHit> raycastAll(const Ray& ray, float maxDistance = kRayLength);
  // A force for the next step only, at a world point; waking the body first. An object without
  // a rigid body throws NullReference, as any missing component does.
  void addForceAtPosition(GameObject body, Vec3 force, Vec3 worldPoint);
  // Velocity of a rigid body's centre of mass (zero for none).
  Vec3 velocity(GameObject body);
  Vec3 angularVelocity(GameObject body);
  size_t objectCount() const;

  // Particle paths against the colliders (ParticleCollider).
  bool sweep(Vec3 from, Vec3 to, ParticleCollisionEvent& hit) override;
  // The physics phase turns particle collisions off here when false (the benchmark's baseline).
  void setParticleCollisions(bool on) { particleCollisions_ = on; }
  bool particleCollisions() const { return particleCollisions_; }

  // Bodies and colliders follow the objects now (a step or a query does this by itself).
  void sync();
  // A new scene's world: every body and collider goes, particle collisions are on again.
  void reset();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool particleCollisions_ = true;
};

}  // namespace eng
