/*
 * Resolves a handle to the live object behind it and carries out reads and changes on that object.
 * A handle holds only an id, so calls look up the world by its serial and then the object in that
 * world's graph, and nothing is cached between calls. Plain fields and components are reached
 * through data(), while placement and activity go through the graph. Accessors for optional
 * components add a second check, so a missing object and a missing component both throw
 * NullReference, with different messages.
 */
#include "engine/scene/game_object.h"

#include <algorithm>
#include <utility>

#include "engine/core/errors.h"
#include "engine/scene/scene_graph.h"

namespace eng {

namespace {

// T is deduced through the base class when the holder derives from unique_ptr, as LivePtr does.
// The object is passed only to name it in the message, such as "Door" has no light.
template <class T>
T& need(const std::unique_ptr<T>& c, const ObjectData& d, const char* what) {
  if (!c) throw NullReference("\"" + d.name + "\" has no " + what);
  return *c;
}

// The graph of the handle's world; throws once that world has ended.
SceneGraph& graphOf(SlotId id) {
  SceneGraph* g = SceneGraph::withSerial(id.world);
  if (!g) throw NullReference(SceneGraph::describeHandle(id));
  return *g;
}

}  // namespace

// Never throws: an ended world and a destroyed object both give false, so this is the test to make
// before calls that go through data().
bool GameObject::alive() const {
  SceneGraph* g = SceneGraph::withSerial(id_.world);
  return g && g->data(id_) != nullptr;
}

ObjectData& GameObject::data() const {
  SceneGraph* g = SceneGraph::withSerial(id_.world);
  ObjectData* d = g ? g->data(id_) : nullptr;
  if (!d) throw NullReference(SceneGraph::describeHandle(id_));
  return *d;
}

const std::string& GameObject::name() const { return data().name; }
const std::string& GameObject::tag() const { return data().tag; }
bool GameObject::activeSelf() const { return data().active; }
// Unlike activeSelf(), answers false instead of throwing once the world has ended.
bool GameObject::activeInHierarchy() const {
  SceneGraph* g = SceneGraph::withSerial(id_.world);
  return g && g->activeInHierarchy(id_);
}
void GameObject::setActive(bool active) const {
  // Called only for its throw, so a dead handle stops here before the graph is asked to change
  // anything.
  data();
  graphOf(id_).setActive(id_, active);
}
bool GameObject::survivesLoads() const { return data().survives; }

Vec3 GameObject::position() const {
  data();
  return graphOf(id_).worldMatrix(id_).translation();
}
void GameObject::setPosition(Vec3 p) const { graphOf(id_).setWorldPosition(id_, p); }
Vec3 GameObject::localPosition() const { return graphOf(id_).transform(id_).position; }
void GameObject::setLocalPosition(Vec3 p) const { graphOf(id_).editTransform(id_).position = p; }
Vec3 GameObject::localScale() const { return graphOf(id_).transform(id_).scale; }
void GameObject::setLocalScale(Vec3 s) const { graphOf(id_).editTransform(id_).scale = s; }
Vec3 GameObject::lossyScale() const {
  data();
  Mat4 m = graphOf(id_).worldMatrix(id_);
  // Measures how long each unit axis becomes in the world, so the sign is lost: a scale of -2 on x
  // reads as 2.
  return {m.vector({1, 0, 0}).length(), m.vector({0, 1, 0}).length(), m.vector({0, 0, 1}).length()};
}
Vec3 GameObject::eulerAngles() const {
  data();
  return graphOf(id_).worldEuler(id_);
}
void GameObject::setEulerAngles(Vec3 deg) const { graphOf(id_).setWorldEuler(id_, deg); }
Vec3 GameObject::localEulerAngles() const { return graphOf(id_).transform(id_).euler; }
void GameObject::setLocalEulerAngles(Vec3 deg) const {
  graphOf(id_).editTransform(id_).euler = {wrapDegrees(deg.x), wrapDegrees(deg.y), wrapDegrees(deg.z)};
}

void GameObject::rotate(Vec3 deg, Space space) const {
  Transform& t = graphOf(id_).editTransform(id_);
  // Turns about one shared axis give the same result in either order, so space does not matter
  // here. The sum is made in double before wrapping, for instance 350 + 20 = 370.
  if (t.euler.x == 0 && t.euler.y == 0 && deg.x == 0 && deg.y == 0) {
    // About z only: keep the angle exact instead of going through a quaternion.
    t.euler.z = wrapDegrees(double(t.euler.z) + deg.z);
    return;
  }
  Quat q = Quat::fromEuler(t.euler), r = Quat::fromEuler(deg);
  // Quaternion products depend on order: with the new turn on the right it happens about the
  // object's own axes.
  Quat result = space == Space::Self ? q * r : r * q;
  t.euler = result.toEuler();
}

void GameObject::lookAt(Vec3 target, Vec3 worldUp) const {
  Vec3 from = position();
  Quat q = Quat::lookRotation(target - from, worldUp);
  graphOf(id_).setWorldEuler(id_, q.toEuler());
}

// Uses the world rotation alone, so neither position nor scale affects the result.
Vec3 GameObject::transformDirection(Vec3 local) const { return Quat::fromEuler(eulerAngles()).rotate(local); }
Vec3 GameObject::right() const { return transformDirection({1, 0, 0}); }
Vec3 GameObject::up() const { return transformDirection({0, 1, 0}); }
Vec3 GameObject::forward() const { return transformDirection({0, 0, 1}); }

GameObject GameObject::parent() const { return GameObject(data().parent); }
int GameObject::childCount() const { return static_cast<int>(data().children.size()); }
GameObject GameObject::child(int index) const {
  const ObjectData& d = data();
  // The size is cast to int so that a negative index is compared as signed and rejected.
  if (index < 0 || index >= static_cast<int>(d.children.size()))
    throw NullReference("\"" + d.name + "\" has no child " + std::to_string(index));
  return GameObject(d.children[index]);
}

std::string GameObject::path() const {
  const ObjectData& d = data();
  GameObject p = parent();
  // Recurses upward until a parent handle is not alive, which is how a root ends the path.
  return p.alive() ? p.path() + "/" + d.name : d.name;
}

// The reference points into the component the object owns, so it must not be kept past that
// component's removal or replacement.
Sprite& GameObject::sprite() const { auto& d = data(); return need(d.sprite, d, "sprite"); }
SpriteAnimator& GameObject::animator() const { auto& d = data(); return need(d.animator, d, "sprite animator"); }
TapButton& GameObject::button() const { auto& d = data(); return need(d.button, d, "button"); }
SoundSource& GameObject::sound() const { auto& d = data(); return need(d.sound, d, "sound source"); }
ParticleEmitter& GameObject::particles() const { auto& d = data(); return need(d.particles, d, "particle emitter"); }
Light& GameObject::light() const { auto& d = data(); return need(d.light, d, "light"); }
UiImage& GameObject::uiImage() const { auto& d = data(); return need(d.uiImage, d, "image element"); }
UiText& GameObject::uiText() const { auto& d = data(); return need(d.uiText, d, "text element"); }
RigidBody& GameObject::rigidBody() const { auto& d = data(); return need(d.rigidBody, d, "rigid body"); }
Collider3D& GameObject::collider3D() const { auto& d = data(); return need(d.collider3D, d, "3D collider"); }
Bounds GameObject::spriteWorldBounds() const {
  const Sprite& s = sprite();
  Mat4 m = graphOf(id_).worldMatrix(id_);
  Vec2 lo = s.boundsMin(), hi = s.boundsMax();
  // Starts from a real corner, not zero, which would stretch the box to the world origin. All four
  // corners are needed because rotation can make any of them the extreme: a centred 2 x 1 sprite
  // turned 90 degrees about z gives a box 1 wide and 2 tall.
  Bounds b{m.point({lo.x, lo.y, 0}), m.point({lo.x, lo.y, 0})};
  for (Vec3 corner : {Vec3{hi.x, lo.y, 0}, Vec3{lo.x, hi.y, 0}, Vec3{hi.x, hi.y, 0}}) {
    Vec3 p = m.point(corner);
    b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y), std::min(b.min.z, p.z)};
    b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y), std::max(b.max.z, p.z)};
  }
  return b;
}

// False means a live object without the component; a dead handle still throws.
bool GameObject::hasSprite() const { return data().sprite != nullptr; }
bool GameObject::hasSound() const { return data().sound != nullptr; }
bool GameObject::hasParticles() const { return data().particles != nullptr; }
bool GameObject::hasButton() const { return data().button != nullptr; }

}  // namespace eng
