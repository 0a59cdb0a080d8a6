#include "engine/physics/physics2d.h"

#include <box2d/box2d.h>

#include <array>
#include <cmath>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/scene/scene_graph.h"

namespace eng {

namespace {

constexpr float kTiny = 1e-4f;  // below this a scaled collider is hidden, and has no shape

// The collider as Box2D sees it: sizes through the object's world scale, in body space.
struct Shape {
  Collider2D::Shape kind = Collider2D::Shape::Box;
  Collider2D::Body body = Collider2D::Body::Static;
  bool trigger = false;
  b2Vec2 center{0, 0};
  b2Vec2 half{0, 0};  // box half extents, or the radius in x
  // Sizes and offsets come through a world matrix: one that turns yields a scale a few units in
  // the last place off from step to step, which is no new shape.
  friend bool operator==(const Shape& a, const Shape& b) {
    return a.kind == b.kind && a.body == b.body && a.trigger == b.trigger && near(a.center, b.center) &&
           near(a.half, b.half);
  }
  static bool near(b2Vec2 a, b2Vec2 b) { return near(a.x, b.x) && near(a.y, b.y); }
  static bool near(float a, float b) {
    return a == b || std::abs(a - b) <= 1e-5f * std::max(std::abs(a), std::abs(b));
  }
  bool empty() const { return kind == Collider2D::Shape::Box ? half.x < kTiny || half.y < kTiny : half.x < kTiny; }
};

struct Pose {
  b2Vec2 position{0, 0};
  float angle = 0;  // radians
  friend bool operator==(const Pose& a, const Pose& b) { return a.position == b.position && a.angle == b.angle; }
};

float length2(Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

bool finite(b2Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Box2D asserts (and so ends the game) on a polygon whose area it computes as almost nothing, on
// a body whose inertia about its centre comes out as nothing (a small box far from its object,
// where the float sums lose it), or on a position that is not a number. Empty when Box2D takes
// the collider, else why not; the sums are Box2D's own, in the same order, in float.
std::string unfit(const Shape& s, const Pose& p, const b2Shape& shape) {
  if (!finite(p.position) || !std::isfinite(p.angle) || !finite(s.center) || !finite(s.half))
    return "its world transform is not finite";
  if (s.kind == Collider2D::Shape::Box) {
    const auto& poly = static_cast<const b2PolygonShape&>(shape);
    const b2Vec2 o = poly.m_vertices[0];
    float area = 0;
    for (int i = 1; i + 1 < poly.m_count; ++i) area += 0.5f * b2Cross(poly.m_vertices[i] - o, poly.m_vertices[i + 1] - o);
    if (!std::isfinite(area)) return "its box is too large for the 2D physics";
    if (!(area > b2_epsilon)) return "its box is too small for the 2D physics (a world area of at most 1.2e-07)";
  }
  if (s.body == Collider2D::Body::Static) return "";  // Box2D gives a static body no mass
  b2MassData md;
  shape.ComputeMass(&md, 1);
  float invMass = md.mass > 0 ? 1 / md.mass : 0;
  b2Vec2 centre = invMass * (md.mass * md.center);
  float turning = md.I - md.mass * b2Dot(centre, centre);
  if (!std::isfinite(md.mass) || !std::isfinite(md.I) || !finite(centre) || !std::isfinite(turning))
    return "it is too large for the 2D physics";
  if (md.I > 0 && !(turning > 0)) return "it is too small for the 2D physics, so far from its object";
  return "";
}

// A static collider as its body was last made: the slots of its transform and its parents', and
// the round of writes it was made in. While none of these was written since and the collider is
// as it was, following its object again would change nothing, so the step reads neither its
// object nor its transforms: a workshop holds thousands of these, looked at every step something
// moves.
struct Watch {
  static constexpr size_t kDeep = 4;  // deeper chains are always read
  std::array<uint32_t, kDeep> chain{};
  uint32_t round = 0;
  uint8_t depth = 0;
  bool still = false;  // a static collider: while nothing could have changed that, its object is not read
  bool known = false;  // the chain is what its body was made from
};

}  // namespace

// The Box2D shape of a collider, in body space, or in world space when placed at `pose` (a
// static collider on the ground body).
struct Box2DShape {
  explicit Box2DShape(const Shape& s, const Pose& pose = {}) : box(s.kind == Collider2D::Shape::Box) {
    b2Vec2 centre = pose.position + b2Mul(b2Rot(pose.angle), s.center);
    if (box) {
      poly.SetAsBox(s.half.x, s.half.y, centre, pose.angle);
    } else {
      circle.m_p = centre;
      circle.m_radius = s.half.x;
    }
  }
  const b2Shape& get() const { return box ? static_cast<const b2Shape&>(poly) : circle; }
  bool box;
  b2PolygonShape poly;
  b2CircleShape circle;
};

struct Physics2D::Impl : b2ContactListener {
  // Box2D walks every body of its world three times a step, so static colliders are not bodies
  // of their own: each is a fixture of the one ground body, placed in world space. A moving or
  // simulated collider has its own body.
  struct Body {
    b2Body* body = nullptr;        // its own body, unless static
    b2Fixture* fixture = nullptr;  // its one fixture (none while a static collider is out of play)
    bool made = false;             // in Box2D: shape and pose are what it was made from
    uint32_t gen = 0;
    Shape shape;
    Pose pose;  // last pushed to Box2D, or written back to the object
    bool enabled = true;
    bool warned = false;  // said once that Box2D cannot take it
    uint64_t seen = 0;
  };

  Impl(SceneGraph& g, Log& l) : graph(g), log(l) { reset(); }

  void reset() {
    bodies.clear();
    simulatedBodies = 0;
    madeBodies = 0;
    ground = nullptr;
    refixtured.clear();
    events.clear();
    ++edits;  // no body stands as it was made
    box = std::make_unique<b2World>(gravity);
    box->SetContactListener(this);
    // Box2D clears every body's force after each step, static ones included; no force is ever
    // applied here, so that walk over every body would only write zeros over zeros.
    box->SetAutoClearForces(false);
  }

  // Box2D calls this inside Step; the hooks wait until it has finished.
  void BeginContact(b2Contact* c) override {
    SlotId a = idOf(c->GetFixtureA()), b = idOf(c->GetFixtureB());
    if (!refixtured.empty() && refixtured.count(pairKey(a, b))) return;  // it never left
    if (isTrigger(a)) events.emplace_back(a, b);
    if (isTrigger(b)) events.emplace_back(b, a);
  }

  // Only while a collider's fixture is remade (moved, turned or resized): a body it touched is
  // still in it, as it would be had the collider been a body moved there.
  void EndContact(b2Contact* c) override {
    if (remaking) refixtured.insert(pairKey(idOf(c->GetFixtureA()), idOf(c->GetFixtureB())));
  }

  static uint64_t pairKey(SlotId a, SlotId b) {
    uint64_t x = a.index, y = b.index;
    return x < y ? (x << 32 | y) : (y << 32 | x);
  }

  SlotId idOf(b2Fixture* f) const {
    uint32_t index = static_cast<uint32_t>(f->GetUserData().pointer);
    return SlotId{index, bodies[index].gen, graph.serial()};
  }
  bool isTrigger(SlotId id) const { return bodies[id.index].shape.trigger; }

  static Pose poseOf(const Mat4& m) {
    Vec3 t = m.translation(), ax = m.vector({1, 0, 0});
    return {{t.x, t.y}, std::atan2(ax.y, ax.x)};
  }

  static Shape shapeOf(const Collider2D& c, const Mat4& m) {
    float sx = length2(m.vector({1, 0, 0})), sy = length2(m.vector({0, 1, 0}));
    Shape s;
    s.kind = c.shape;
    s.body = c.body;
    s.trigger = c.trigger;
    s.center = {c.offset.x * sx, c.offset.y * sy};
    if (c.shape == Collider2D::Shape::Box) s.half = {c.size.x * sx / 2, c.size.y * sy / 2};
    else s.half = {c.radius * std::max(sx, sy), 0};
    return s;
  }

  // Out of Box2D; what the slot knows of its object stays.
  void unmake(Body& b) {
    if (b.body && b.shape.body == Collider2D::Body::Simulated) --simulatedBodies;
    if (b.body) box->DestroyBody(b.body);
    else removeFromGround(b);
    if (b.made) --madeBodies;
    b.body = nullptr;
    b.fixture = nullptr;
    b.made = false;
    b.enabled = true;
  }

  void destroy(Body& b) {
    unmake(b);
    b = Body{};
  }

  static bool isStatic(const Shape& s) { return s.body == Collider2D::Body::Static; }

  b2FixtureDef fixtureDef(uint32_t index, const Shape& s) const {
    b2FixtureDef fd;
    // Only simulated bodies push and get pushed; the rest overlap and report.
    fd.isSensor = s.trigger || s.body == Collider2D::Body::Moving;
    fd.density = 1;
    fd.friction = 0.3f;
    fd.userData.pointer = index;
    return fd;
  }

  // A static collider's fixture on the ground body, its shape carried into world space.
  void placeOnGround(Body& b, uint32_t index) {
    if (!ground) {
      b2BodyDef def;
      ground = box->CreateBody(&def);
    }
    b2FixtureDef fd = fixtureDef(index, b.shape);
    Box2DShape shape(b.shape, b.pose);
    fd.shape = &shape.get();
    b.fixture = ground->CreateFixture(&fd);
    wakeUnder(b.fixture);
  }

  // Box2D updates no contact between the ground and a sleeping body, so a fixture placed over
  // one would never meet it: what lies under it wakes.
  void wakeUnder(b2Fixture* f) {
    struct Waker : b2QueryCallback {
      bool ReportFixture(b2Fixture* other) override {
        if (other->GetBody()->GetType() != b2_staticBody) other->GetBody()->SetAwake(true);
        return true;
      }
    } waker;
    box->QueryAABB(&waker, f->GetAABB(0));
  }

  void removeFromGround(Body& b) {
    if (!b.fixture) return;
    ground->DestroyFixture(b.fixture);
    b.fixture = nullptr;
  }

  // Made anew as `s` at `p`, in play. A body it touched before and still touches has not entered
  // it again; one it now covers because it grew has.
  void build(Body& b, uint32_t index, const Shape& s, const Pose& p) {
    remaking = true;
    if (b.made && (b.shape.body != s.body || isStatic(s))) unmake(b);
    if (!b.made) {
      ++madeBodies;
      b.made = true;
    }
    remaking = false;
    b.shape = s;
    b.pose = p;
    if (isStatic(s)) {
      placeOnGround(b, index);
      b.enabled = true;
      return;
    }
    if (!b.body) {
      b2BodyDef def;
      def.type = b2_dynamicBody;
      def.position = p.position;
      def.angle = p.angle;
      // A moving body is pushed every step; it must never sleep, or it stops reporting.
      def.allowSleep = s.body != Collider2D::Body::Moving;
      def.gravityScale = s.body == Collider2D::Body::Simulated ? 1.0f : 0.0f;
      b.body = box->CreateBody(&def);
      if (s.body == Collider2D::Body::Simulated) ++simulatedBodies;
    }
    remaking = true;
    if (b.fixture) b.body->DestroyFixture(b.fixture);
    remaking = false;
    b2FixtureDef fd = fixtureDef(index, s);
    Box2DShape shape(s);
    fd.shape = &shape.get();
    b.fixture = b.body->CreateFixture(&fd);
    if (!b.enabled) {
      b.body->SetEnabled(true);
      b.enabled = true;
    }
  }

  // A body moved by its object. A static collider's fixture is made again where it now stands;
  // what it touched before is not reported as entering it again.
  void move(Body& b, uint32_t index, const Pose& p) {
    b.pose = p;
    if (b.body) {
      b.body->SetTransform(p.position, p.angle);
      b.body->SetAwake(true);  // a resting simulated body placed by code falls again from there
      return;
    }
    if (!b.fixture) return;
    remaking = true;
    removeFromGround(b);
    remaking = false;
    placeOnGround(b, index);
  }

  void disable(Body& b) {
    if (!b.enabled) return;
    b.enabled = false;
    if (b.body) b.body->SetEnabled(false);
    else removeFromGround(b);
  }

  void sync(SlotId id, ObjectData& d) {
    if (!d.collider2D) {
      if (id.index < bodies.size() && bodies[id.index].made) destroy(bodies[id.index]);
      return;
    }
    if (bodies.size() <= id.index) bodies.resize(id.index + 1);
    Body& b = bodies[id.index];
    if (b.gen != id.gen) destroy(b);  // the slot holds a new object
    b.gen = id.gen;
    b.seen = stepNo;
    Mat4 m = graph.worldMatrix(id);
    Shape s = shapeOf(*d.collider2D, m);
    Pose p = poseOf(m);
    bool enable = !s.empty() && !d.pendingDestroy && graph.activeInHierarchy(id);
    if (enable && !(b.made && b.shape == s && finite(p.position) && std::isfinite(p.angle))) {
      // A collider Box2D cannot take is out of play, as one scaled to nothing is.
      if (std::string why = unfit(s, p, Box2DShape(s).get()); !why.empty()) {
        if (!b.warned) log.warning("\"" + d.name + "\": its 2D collider is out of play: " + why);
        b.warned = true;
        enable = false;
      }
    }
    if (!enable) {
      if (b.made) disable(b);
      return;
    }
    // Back in play, a static collider is placed where it stands now: nothing touched it meanwhile.
    if (!b.made || !(b.shape == s) || (!b.enabled && isStatic(s))) {
      build(b, id.index, s, p);
    } else if (!b.enabled) {
      b.body->SetEnabled(true);
      b.enabled = true;
    }
    bool moving = s.body == Collider2D::Body::Moving;
    if (moving || !(b.pose == p)) move(b, id.index, p);
    if (moving) {
      b.body->SetLinearVelocity({0, 0});
      b.body->SetAngularVelocity(0);
    }
  }

  void writeBack() {
    if (simulatedBodies == 0) return;  // most scenes have none: no walk over every slot
    for (uint32_t i = 0; i < bodies.size(); ++i) {
      Body& b = bodies[i];
      if (!b.body || !b.enabled || b.shape.body != Collider2D::Body::Simulated) continue;
      SlotId id{i, b.gen, graph.serial()};
      if (!graph.data(id)) continue;
      Vec3 old = graph.worldMatrix(id).translation();
      b2Vec2 p = b.body->GetPosition();
      graph.setWorldPosition(id, {p.x, p.y, old.z});
      Vec3 e = graph.worldEuler(id);
      graph.setWorldEuler(id, {e.x, e.y, b.body->GetAngle() * kRadToDeg});
      // What the object now says, so only a move by game code teleports the body next step.
      b.pose = poseOf(graph.worldMatrix(id));
    }
  }

  // A static collider's body stays as it is this step: it cannot meet anything until something moves.
  void keep(SlotId id) {
    if (id.index >= bodies.size()) return;
    Body& b = bodies[id.index];
    if (b.gen != id.gen) destroy(b);
    b.seen = stepNo;
  }

  // What a static collider's body was made from, read from the dense tables only.
  void remember(Watch& w, SlotId id) {
    uint32_t i = id.index;
    size_t n = 0;
    for (; i != kNoIndex && n < Watch::kDeep; ++n, i = graph.transformAt(i).parent) w.chain[n] = i;
    w.known = i == kNoIndex;
    w.depth = static_cast<uint8_t>(n);
    w.round = round;
  }

  bool unchanged(const Watch& w) const {
    if (!w.known) return false;
    for (size_t k = 0; k < w.depth; ++k)
      if (graph.writeRounds().writtenSince(w.chain[k], w.round)) return false;
    return true;
  }

  void step(float dt) {
    ++stepNo;
    round = graph.writeRounds().next();
    // Two static colliders never meet, so while no collider moves the static ones need not follow
    // their objects (a screen of pulsing buttons would otherwise rebuild their shapes every frame).
    statics.clear();
    bool anyMoves = false;
    auto visit = [this, &anyMoves](SlotId id, ObjectData& d, int watch) {
      if (d.collider2D && d.collider2D->body == Collider2D::Body::Static) {
        statics.emplace_back(id, watch);
        keep(id);
        if (watch >= 0) watches[watch].still = true;
        return;
      }
      anyMoves |= d.collider2D != nullptr;
      sync(id, d);
    };
    // Every object after a change (one that lost its collider loses its body), else only those
    // with a collider, in the same order.
    const SceneGraph::Carriers& carriers = graph.carriers();
    // Past the caches' size every object read is a miss, and a scene is mostly static colliders
    // standing still: while no object came or went, no component was given, taken or handed out
    // for writing and nothing waits to be destroyed, those none of whose transforms was written
    // since are not read again.
    uint64_t edited = edits;
    bool trusted = carriers.version == carriersSeen && edited == editsSeen && !graph.destroysPending();
    editsSeen = edited;
    bool changed = carriers.version != carriersSeen;
    if (changed) {
      carriersSeen = carriers.version;
      watches.assign(carriers.colliders2D.size(), Watch{});
      graph.forEachObject([&visit](SlotId id, ObjectData& d) { visit(id, d, -1); });
    } else {
      if (!trusted)
        for (Watch& w : watches) w.still = w.known = false;
      for (size_t i = 0; i < carriers.colliders2D.size(); ++i) {
        SlotId id = carriers.colliders2D[i];
        if (watches[i].still)  // static when last read, and nothing since could have made it otherwise
          statics.emplace_back(id, static_cast<int>(i));
        else if (ObjectData* d = graph.data(id))
          visit(id, *d, static_cast<int>(i));
      }
    }
    if (anyMoves)
      for (auto [id, watch] : statics) {
        if (watch >= 0 && unchanged(watches[watch])) continue;
        sync(id, *graph.data(id));
        if (watch >= 0) remember(watches[watch], id);
      }
    // A body loses its object or its collider only with a change of the list.
    if (changed)
      for (auto& b : bodies)
        if (b.made && b.seen != stepNo) destroy(b);  // its object is gone
    // Moving bodies are sensors, which Box2D's sweeps for fast bodies skip: only a simulated
    // body can need one, and without one the sweep's walk over every body and contact is idle.
    box->SetContinuousPhysics(simulatedBodies > 0);
    box->Step(dt, 8, 3);
    refixtured.clear();  // a pair that did not begin again in this step has ended
    writeBack();
    entered.clear();
    for (auto& [trigger, other] : events) entered.push_back({trigger, other});
    events.clear();
  }

  SceneGraph& graph;
  Log& log;
  std::vector<TriggerEntry> entered;  // the last step's, handed back
  b2Vec2 gravity{0, -9.81f};
  std::unique_ptr<b2World> box;
  std::vector<Body> bodies;  // by object slot index
  std::vector<std::pair<SlotId, SlotId>> events;  // (trigger, entering), in Box2D's order
  std::vector<std::pair<SlotId, int>> statics;    // this step's static colliders, and their watches
  std::vector<Watch> watches;                     // by place in the world's list of 2D colliders
  size_t simulatedBodies = 0;                     // of those in Box2D
  size_t madeBodies = 0;                          // colliders in Box2D, static ones included
  b2Body* ground = nullptr;                       // holds every static collider
  bool remaking = false;                          // a collider's fixture is being made again
  std::unordered_set<uint64_t> refixtured;        // pairs it touched then, for this step
  uint64_t stepNo = 0;
  uint32_t round = 0;  // this step's round of writes in the scene graph
  uint64_t carriersSeen = 0;
  uint64_t edits = 0, editsSeen = 0;  // colliders handed out for writing
};

Physics2D::Physics2D(SceneGraph& graph, Log& log) : impl_(std::make_unique<Impl>(graph, log)) {}
Physics2D::~Physics2D() = default;

const std::vector<TriggerEntry>& Physics2D::step(float dt) {
  impl_->step(dt);
  return impl_->entered;
}
void Physics2D::reset() { impl_->reset(); }

void Physics2D::colliderHandedOut() { ++impl_->edits; }

size_t Physics2D::bodyCount() const { return impl_->madeBodies; }

void Physics2D::setGravity(Vec2 g) {
  impl_->gravity = {g.x, g.y};
  impl_->box->SetGravity(impl_->gravity);
}

}  // namespace eng
