#pragma once
// A particle emitter as the scene holds it: the settings from the scene file and the state the
// particle system (engine/fx/particles.h) steps. Play and stop act on the emitter and the
// emitters of its children; stopping ends emission and lets live particles finish their life.
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/scene/game_object.h"

namespace eng {

struct Particle {
  Vec3 position;
  Vec3 velocity;
  float age = 0;
  float life = 1;
  float rotation = 0;
  float spin = 0;
  float sizeScale = 1;
};

// One particle striking a 3D collider during a physics step.
struct ParticleCollisionEvent {
  GameObject object;   // what was struck
  Vec3 intersection;   // world point of the strike
  Vec3 normal;
  Vec3 velocity;       // of the particle as it struck
};

// What the particle system asks of the 3D world: the first collider on a particle's path in a
// step. Here beside the data, so the 3D world answers it without including the system.
class ParticleCollider {
 public:
  virtual ~ParticleCollider() = default;
  virtual bool sweep(Vec3 from, Vec3 to, ParticleCollisionEvent& hit) = 0;
};

// What one scene may hold live over all its emitters, and how much of the view those may cover at
// their largest: each live particle is stepped and drawn every frame, and the drawing fills its
// whole quad, so both grow with the count. The shipped scenes hold at most about 720 live (the
// garden) and cover at most about 160 square units (the story's explosion). At the bound the
// software renderer takes well under a second for a frame instead of minutes.
constexpr int kMaxLiveParticles = 20000;
constexpr float kMaxParticleArea = 10000;  // square world units

struct ParticleEmitter {
  // Settings.
  std::string image = "images/puff.svg";
  float duration = 1;      // seconds of emission per cycle
  bool looping = true;
  bool playOnLoad = false;
  float emissionRate = 10;  // particles per second
  int burst = 0;            // particles at the start of each cycle
  float lifetime = 1;
  float lifetimeJitter = 0.2f;  // fraction
  float speed = 1;
  float speedJitter = 0.3f;
  float direction = 90;  // degrees, 90 is up
  float spread = 30;     // degrees either side
  Vec3 gravity{0, -1, 0};
  Vec2 spawnArea{0, 0};  // box around the emitter
  float startSize = 0.3f;
  float endSize = 0.1f;
  float spinSpeed = 0;  // degrees per second, random sign
  Color startColor;
  Color endColor{1, 1, 1, 0};
  int maxParticles = 400;
  int sortingOrder = 0;
  bool additive = false;
  bool randomRotation = true;  // false: every particle starts upright (flames)
  // Non-zero: particles leave in a 3D cone of half-angle `spread` about this axis (direction unused).
  Vec3 coneAxis{};
  // Collisions with the 3D world: each particle's path in a step is tested against the colliders.
  bool collides = false;
  bool dieOnCollision = true;  // otherwise it bounces, keeping `bounce` of its speed into the surface
  float bounce = 0.3f;

  // The most particles these settings can have live at once (a little over, never under), and
  // the most of the view one of them covers, in square world units.
  int mostLive() const;
  float largestArea() const;

  void play();
  void stop();
  bool isPlaying() const { return emitting_; }
  bool emitting() const { return emitting_; }
  const std::vector<Particle>& live() const { return particles_; }

  // The collision events of the last step, in the order the particles struck.
  const std::vector<ParticleCollisionEvent>& collisionEvents() const { return events_; }
  // Those of the last step that struck `with`, into `out` (replacing its contents); the count.
  size_t collisionEvents(GameObject with, std::vector<ParticleCollisionEvent>& out) const;

  // The object it is attached to, whose world plays and stops its whole tree; none before.
  SlotId owner;

 private:
  friend class World;
  friend class SceneGraph;
  friend class ParticleSystem;  // steps what follows
  void setEmitting(bool on);
  bool emitting_ = false;
  float cycleTime_ = 0;
  float emitCarry_ = 0;
  bool burstDone_ = false;
  std::vector<Particle> particles_;
  std::vector<ParticleCollisionEvent> events_;
};

}  // namespace eng
