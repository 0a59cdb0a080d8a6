#include "engine/physics/physics3d.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstdint>
#include <cfloat>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/core/errors.h"
#include "engine/scene/scene_graph.h"

namespace eng {

namespace {

btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
// The default ray-versus-box test misses a ray that starts within the box's collision margin
// (a droplet just over the lid); the GJK cast does not.
constexpr unsigned kRayFlags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;

uint64_t keyOf(SlotId id) { return (static_cast<uint64_t>(id.index) << 32) | id.gen; }

Vec3 columnLengths(const Mat4& m) {
  return {std::hypot(m.m[0], m.m[1], m.m[2]), std::hypot(m.m[4], m.m[5], m.m[6]), std::hypot(m.m[8], m.m[9], m.m[10])};
}

// What an object asks of the 3D world this step.
struct Pose {
  Vec3 origin;     // of the shape (the collider's centre)
  Quat rotation;
  Vec3 extent;     // box: full size in world units
  bool plane = false;
};

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(const btTransform& t) {
  const btVector3& o = t.getOrigin();
  btQuaternion q = t.getRotation();
  return std::isfinite(o.x()) && std::isfinite(o.y()) && std::isfinite(o.z()) && std::isfinite(q.x()) &&
         std::isfinite(q.y()) && std::isfinite(q.z()) && std::isfinite(q.w());
}

bool nearlyEqual(Vec3 a, Vec3 b, float eps) {
  return std::abs(a.x - b.x) <= eps && std::abs(a.y - b.y) <= eps && std::abs(a.z - b.z) <= eps;
}

}  // namespace

struct Physics3D::Impl {
  struct Entry {
    SlotId id;
    bool dynamic = false;
    bool plane = false;
    Vec3 extent;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // a btRigidBody when dynamic
    // The object's transform as the body last left it; a difference means code moved it.
    Vec3 lastPosition, lastEuler;
    uint64_t seen = 0;
  };

  Impl(SceneGraph& g, Log& l)
      : graph(g),
        log(l),
        config(smallPools()),
        dispatcher(&config),
        dynamics(&dispatcher, &broadphase, &solver, &config) {
    dynamics.setGravity({0, -9.81f, 0});
  }
  ~Impl() {
    for (auto& [k, e] : entries) remove(e);
  }

  void remove(Entry& e) {
    if (e.dynamic) dynamics.removeRigidBody(static_cast<btRigidBody*>(e.object.get()));
    else dynamics.removeCollisionObject(e.object.get());
  }

  btRigidBody* body(Entry& e) { return e.dynamic ? static_cast<btRigidBody*>(e.object.get()) : nullptr; }

  bool poseOf(SlotId id, const ObjectData& d, Pose& p) {
    Mat4 m = graph.worldMatrix(id);
    Vec3 s = columnLengths(m);
    const Collider3D& c = *d.collider3D;
    p.rotation = Quat::fromEuler(graph.worldEuler(id));
    p.origin = m.point(c.center);
    p.plane = c.shape == Collider3D::Shape::Plane;
    p.extent = {std::abs(c.size.x) * s.x, std::abs(c.size.y) * s.y, std::abs(c.size.z) * s.z};
    // A zero scale hides an object: it collides with nothing then. A scale that is no number
    // hides nothing: the check for what Bullet can take says so.
    if (!finite(s)) return true;
    if (s.x < 1e-6f || s.y < 1e-6f || s.z < 1e-6f) return false;
    return p.plane || (p.extent.x > 1e-5f && p.extent.y > 1e-5f && p.extent.z > 1e-5f);
  }

  // Bullet takes what it is given and answers NaN for good: empty when it can take the pose (and
  // the body), else why not.
  static std::string unfit(const Pose& p, const ObjectData& d, bool dynamic) {
    if (!finite(p.origin) || !std::isfinite(p.rotation.x) || !std::isfinite(p.rotation.y) ||
        !std::isfinite(p.rotation.z) || !std::isfinite(p.rotation.w) || !finite(p.extent))
      return "its world transform is not finite";
    // Its bounds and their sums stay numbers.
    float reach = std::abs(p.origin.x) + std::abs(p.origin.y) + std::abs(p.origin.z) + p.extent.x + p.extent.y + p.extent.z;
    if (!p.plane && !(reach < FLT_MAX / 16)) return "it is too large for the 3D physics";
    if (!dynamic) return "";
    float mass = d.rigidBody->mass;
    btVector3 inertia(0, 0, 0);
    btBoxShape(bt(p.extent * 0.5f)).calculateLocalInertia(mass, inertia);
    auto invertible = [](float v) { return v == 0 || (std::isnormal(v) && std::isfinite(1 / v)); };
    if (!invertible(mass) || !invertible(inertia.x()) || !invertible(inertia.y()) || !invertible(inertia.z()))
      return "its mass is too small or too large for its size";
    return "";
  }

  // Said once per collider.
  void outOfPlay(SlotId id, const ObjectData& d, const std::string& why) {
    if (warnedKeys.insert(keyOf(id)).second) log.warning("\"" + d.name + "\": its 3D collider is out of play: " + why);
  }

  btTransform transformOf(const Pose& p) {
    btTransform t;
    t.setOrigin(bt(p.origin));
    t.setRotation(btQuaternion(p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w));
    return t;
  }

  // Bullet rounds a box's edges by its margin; a static box keeps them nearly sharp, so droplets
  // strike where the art shows the edge. Bodies keep the default, which their contacts need.
  std::unique_ptr<btCollisionShape> makeShape(const Pose& p, bool dynamic) {
    if (p.plane) return std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0);
    auto box = std::make_unique<btBoxShape>(bt(p.extent * 0.5f));
    if (!dynamic) box->setMargin(0.002f);
    return box;
  }

  void create(SlotId id, const ObjectData& d, const Pose& p) {
    Entry e;
    e.id = id;
    e.plane = p.plane;
    e.extent = p.extent;
    e.dynamic = d.rigidBody && !p.plane;
    e.shape = makeShape(p, e.dynamic);
    if (e.dynamic) {
      const RigidBody& rb = *d.rigidBody;
      btVector3 inertia(0, 0, 0);
      e.shape->calculateLocalInertia(rb.mass, inertia);
      btRigidBody::btRigidBodyConstructionInfo info(rb.mass, nullptr, e.shape.get(), inertia);
      info.m_startWorldTransform = transformOf(p);
      info.m_friction = rb.friction;
      info.m_restitution = rb.restitution;
      info.m_linearDamping = rb.linearDamping;
      info.m_angularDamping = rb.angularDamping;
      e.object = std::make_unique<btRigidBody>(info);
    } else {
      e.object = std::make_unique<btCollisionObject>();
      e.object->setCollisionShape(e.shape.get());
      e.object->setWorldTransform(transformOf(p));
      e.object->setCollisionFlags(e.object->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
      e.object->setFriction(0.6f);
    }
    auto [it, fresh] = entries.emplace(keyOf(id), std::move(e));
    Entry& placed = it->second;
    placed.object->setUserPointer(&placed);
    if (placed.dynamic) dynamics.addRigidBody(body(placed));
    else dynamics.addCollisionObject(placed.object.get(), btBroadphaseProxy::StaticFilter,
                                     btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    remember(placed);
  }

  void remember(Entry& e) {
    e.lastPosition = graph.transformAt(e.id.index).position;
    e.lastEuler = graph.transformAt(e.id.index).euler;
  }

  void update(Entry& e, const ObjectData& d, const Pose& p) {
    if (!e.plane && !nearlyEqual(e.extent, p.extent, 1e-6f)) {
      // A new size: a new shape (and new inertia for a body).
      e.extent = p.extent;
      auto shape = makeShape(p, e.dynamic);
      e.object->setCollisionShape(shape.get());
      if (btRigidBody* b = body(e)) {
        btVector3 inertia(0, 0, 0);
        shape->calculateLocalInertia(d.rigidBody->mass, inertia);
        b->setMassProps(d.rigidBody->mass, inertia);
        b->updateInertiaTensor();
      }
      e.shape = std::move(shape);
    }
    if (btRigidBody* b = body(e)) {
      const Transform& t = graph.transformAt(e.id.index);
      if (nearlyEqual(t.position, e.lastPosition, 0) && nearlyEqual(t.euler, e.lastEuler, 0)) return;
      b->setWorldTransform(transformOf(p));
      b->setInterpolationWorldTransform(transformOf(p));
      b->activate(true);
      remember(e);
    } else {
      e.object->setWorldTransform(transformOf(p));
    }
    dynamics.updateSingleAabb(e.object.get());
  }

  void sync() {
    ++generation;
    for (SlotId id : graph.carriers().colliders3D) {
      GameObject o(id);
      const ObjectData* d = graph.data(o.id());
      if (!d || !d->collider3D || d->pendingDestroy || !graph.activeInHierarchy(o.id())) continue;
      Pose p;
      if (!poseOf(o.id(), *d, p)) continue;
      if (lostKeys.count(keyOf(o.id()))) continue;
      if (std::string why = unfit(p, *d, d->rigidBody && !p.plane); !why.empty()) {
        outOfPlay(o.id(), *d, why);
        continue;
      }
      auto it = entries.find(keyOf(o.id()));
      if (it != entries.end() && it->second.dynamic != (d->rigidBody && !p.plane)) {
        remove(it->second);
        entries.erase(it);
        it = entries.end();
      }
      if (it == entries.end()) {
        create(o.id(), *d, p);
        it = entries.find(keyOf(o.id()));
      } else {
        update(it->second, *d, p);
      }
      it->second.seen = generation;
    }
    for (auto it = entries.begin(); it != entries.end();) {
      if (it->second.seen != generation) {
        remove(it->second);
        it = entries.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Simulated bodies move their objects.
  void copyBack() {
    for (auto it = entries.begin(); it != entries.end();) {
      Entry& e = it->second;
      btRigidBody* b = body(e);
      const ObjectData* d = b && b->isActive() ? graph.data(e.id) : nullptr;
      if (!d) {
        ++it;
        continue;
      }
      const btTransform& t = b->getWorldTransform();
      if (!finite(t)) {  // the object keeps its last pose, the body goes
        outOfPlay(e.id, *d, "the 3D physics lost its pose");
        lostKeys.insert(it->first);
        remove(e);
        it = entries.erase(it);
        continue;
      }
      ++it;
      btQuaternion q = t.getRotation();
      Quat r{q.x(), q.y(), q.z(), q.w()};
      Vec3 s = columnLengths(graph.worldMatrix(e.id));
      Vec3 offset = r.rotate(d->collider3D->center * s);
      graph.setWorldEuler(e.id, r.toEuler());
      graph.setWorldPosition(e.id, fromBt(t.getOrigin()) - offset);
      remember(e);
    }
  }

  Entry* entryOf(const btCollisionObject* o) {
    auto* e = static_cast<Entry*>(o->getUserPointer());
    return e && graph.data(e->id) ? e : nullptr;
  }

  Entry& bodyEntry(GameObject obj) {
    ObjectData& d = obj.data();  // throws for a missing object
    if (!d.rigidBody || !d.collider3D) throw NullReference("\"" + d.name + "\" has no rigid body");
    auto it = entries.find(keyOf(obj.id()));
    if (it == entries.end()) {
      sync();
      it = entries.find(keyOf(obj.id()));
    }
    if (it == entries.end() || !it->second.dynamic)
      throw NullReference("\"" + d.name + "\" has no rigid body in the 3D world (inactive or hidden)");
    return it->second;
  }

  // Bullet's pools are written through when made, 4096 contacts' worth (about 4 MiB resident)
  // for a scene that may have no 3D collider at all. Past a small pool it allocates as needed.
  static btDefaultCollisionConstructionInfo smallPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 128;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 128;
    return info;
  }

  SceneGraph& graph;
  Log& log;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld dynamics;
  std::unordered_map<uint64_t, Entry> entries;
  std::unordered_set<uint64_t> warnedKeys;  // colliders said to be out of play
  std::unordered_set<uint64_t> lostKeys;    // bodies whose pose Bullet lost: out for good
  uint64_t generation = 0;
};

Physics3D::Physics3D(SceneGraph& graph, Log& log) : impl_(std::make_unique<Impl>(graph, log)) {}
Physics3D::~Physics3D() = default;

void Physics3D::sync() { impl_->sync(); }

void Physics3D::reset() {
  auto fresh = std::make_unique<Impl>(impl_->graph, impl_->log);
  impl_ = std::move(fresh);
  particleCollisions_ = true;
}

size_t Physics3D::objectCount() const { return impl_->entries.size(); }

void Physics3D::step(float dt) {
  impl_->sync();
  if (dt > 0) {
    // One substep of exactly the frame's time: a shorter fixed step would run none and still
    // clear the forces queued for it.
    impl_->dynamics.stepSimulation(dt, 1, dt);
  }
  impl_->copyBack();
}

std::vector<RayHit> Physics3D::raycastAll(const Ray& ray, float maxDistance) {
  impl_->sync();
  std::vector<RayHit> out;
  Vec3 dir = normalized(ray.direction);
  if (dir == Vec3{} || !(maxDistance > 0)) return out;
  btVector3 from = bt(ray.origin), to = bt(ray.origin + dir * maxDistance);
  btCollisionWorld::AllHitsRayResultCallback cb(from, to);
  cb.m_flags = kRayFlags;
  impl_->dynamics.rayTest(from, to, cb);
  std::vector<int> idx(static_cast<size_t>(cb.m_collisionObjects.size()));
  for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<int>(i);
  std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) { return cb.m_hitFractions[a] < cb.m_hitFractions[b]; });
  std::vector<const btCollisionObject*> seen;
  for (int i : idx) {
    // One hit per collider, its nearest: a plane is tested as two triangles and may report twice.
    if (std::find(seen.begin(), seen.end(), cb.m_collisionObjects[i]) != seen.end()) continue;
    seen.push_back(cb.m_collisionObjects[i]);
    Impl::Entry* e = impl_->entryOf(cb.m_collisionObjects[i]);
    if (!e) continue;
    out.push_back({GameObject(e->id), fromBt(cb.m_hitPointWorld[i]), fromBt(cb.m_hitNormalWorld[i]),
                   cb.m_hitFractions[i] * maxDistance});
  }
  return out;
}

bool Physics3D::sweep(Vec3 from, Vec3 to, ParticleCollisionEvent& hit) {
  if (from == to) return false;
  btVector3 a = bt(from), b = bt(to);
  btCollisionWorld::ClosestRayResultCallback cb(a, b);
  cb.m_flags = kRayFlags;
  impl_->dynamics.rayTest(a, b, cb);
  if (!cb.hasHit()) return false;
  Impl::Entry* e = impl_->entryOf(cb.m_collisionObject);
  if (!e) return false;
  hit.object = GameObject(e->id);
  hit.intersection = fromBt(cb.m_hitPointWorld);
  hit.normal = fromBt(cb.m_hitNormalWorld.normalized());
  return true;
}

void Physics3D::addForceAtPosition(GameObject obj, Vec3 force, Vec3 worldPoint) {
  Impl::Entry& e = impl_->bodyEntry(obj);
  btRigidBody* b = impl_->body(e);
  // A sleeping body ignores forces; the offset is world-oriented, from the centre of mass.
  b->activate(true);
  b->applyForce(bt(force), bt(worldPoint) - b->getCenterOfMassPosition());
}

Vec3 Physics3D::velocity(GameObject obj) { return fromBt(impl_->body(impl_->bodyEntry(obj))->getLinearVelocity()); }
Vec3 Physics3D::angularVelocity(GameObject obj) {
  return fromBt(impl_->body(impl_->bodyEntry(obj))->getAngularVelocity());
}

}  // namespace eng
