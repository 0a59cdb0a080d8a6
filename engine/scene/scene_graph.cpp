/*
 * Keeps scene objects in reusable slots and resolves handles (slot index, generation, world
 * serial) to them through data(). Making or releasing an object marks the scene order stale and
 * advances structure_, so sceneOrder() and carriers() rebuild their kept lists on the next call.
 * Edits to transforms and active flags stamp the slot in rounds_, for readers that want only what
 * changed. Objects end in two stages: destroy() marks a whole tree and queues its root, and
 * release() later frees one slot at a time.
 */
#include "engine/scene/scene_graph.h"

#include <algorithm>

#include "engine/core/errors.h"
#include "engine/scene/particle_emitter.h"

namespace eng {

std::string SceneGraph::describeHandle(SlotId id) {
  if (const SceneGraph* g = withSerial(id.world)) return g->describe(id);
  return id.empty() ? "no scene object (an unset reference)" : "a scene object of a world that has ended";
}

ObjectData* SceneGraph::data(SlotId id) {
  // The generation tells apart the successive users of a slot: once the object at index 5,
  // generation 0 is released, the slot moves to generation 1 and the old handle gives null.
  if (id.world != serial_ || id.index >= slots_.size()) return nullptr;
  Slot& s = slots_[id.index];
  return s.gen == id.gen ? s.data.get() : nullptr;
}

const ObjectData* SceneGraph::data(SlotId id) const { return const_cast<SceneGraph*>(this)->data(id); }

Transform& SceneGraph::editTransform(SlotId id) {
  if (!data(id)) throw NullReference(describe(id));
  // The stamp is taken when the reference is handed out, not when it is written through, so fetch
  // it anew for each edit; createObject may also grow the table and move the transforms.
  rounds_.stamp(id.index);
  return transforms_[id.index];
}

const Transform& SceneGraph::transform(SlotId id) const {
  if (!data(id)) throw NullReference(describe(id));
  return transforms_[id.index];
}

std::string SceneGraph::describe(SlotId id) const {
  // For a failed search `gen` is no generation but a position in missingNames_ counted from 1: the
  // first name missed gets 1 and is read back from entry 0.
  if (id.world == serial_ && id.index == kNoIndex && id.gen > 0 && id.gen <= missingNames_.size())
    return "no scene object " + missingNames_[id.gen - 1];
  if (id.empty()) return "no scene object (an unset reference)";
  if (id.world != serial_) return "a scene object of a world that has ended";
  return "a scene object that was destroyed";
}

SlotId SceneGraph::missing(std::string_view what) {
  // Asking again for the same missing thing reuses its entry, so a search that fails every frame
  // does not grow the list.
  auto it = missingIndex_.find(what);
  uint32_t idx;
  if (it != missingIndex_.end()) {
    idx = it->second;
  } else {
    missingNames_.emplace_back(what);
    idx = static_cast<uint32_t>(missingNames_.size());
    missingIndex_.emplace(std::string(what), idx);
  }
  return SlotId{kNoIndex, idx, serial_};
}

GameObject SceneGraph::createObject(std::string name, GameObject parent) {
  uint32_t index = takeSlot(freeSlots_, slots_);
  if (index == transforms_.size()) transforms_.emplace_back();
  if (index >= activeFlags_.size()) activeFlags_.resize(index + 1);
  if (index >= rounds_.written_.size()) rounds_.written_.resize(index + 1);
  activeFlags_[index] = 1;
  rounds_.stamp(index);
  Slot& slot = slots_[index];
  slot.data = std::make_unique<ObjectData>();
  // A reused slot still holds the transform of its previous object.
  transforms_[index] = Transform{};
  SlotId id{index, slot.gen, serial_};
  ObjectData& d = *slot.data;
  d.name = std::move(name);
  // Slots are reused but this number is not, so sorting by it gives creation order whatever the
  // slot index.
  d.order = nextOrder_++;
  // A parent handle that does not resolve raises no error: the object becomes a root.
  if (ObjectData* p = data(parent.id())) {
    d.parent = parent.id();
    p->children.push_back(id);
    // The parent link is kept twice, as a handle in the data and as a bare index here for the
    // walks up the dense table.
    transforms_[index].parent = parent.id().index;
  }
  byName_[d.name].push_back(id);
  ++liveObjects_;
  sceneOrderStale_ = true;
  ++structure_;
  return GameObject(id);
}

bool SceneGraph::activeInHierarchy(SlotId id) const {
  if (!data(id)) return false;
  // Up the dense tables, not through each ancestor's data.
  for (uint32_t i = id.index; i != kNoIndex; i = transforms_[i].parent)
    if (!activeFlags_[i]) return false;
  return true;
}

void SceneGraph::setActive(SlotId id, bool active) {
  ObjectData* d = data(id);
  if (!d) throw NullReference(describe(id));
  d->active = active;
  activeFlags_[id.index] = active ? 1 : 0;
  rounds_.stamp(id.index);
}

GameObject SceneGraph::find(std::string_view name) {
  auto it = byName_.find(name);
  if (it != byName_.end())
    for (SlotId id : it->second)
      if (activeInHierarchy(id)) return GameObject(id);
  return GameObject(missing("named \"" + std::string(name) + "\""));
}

GameObject SceneGraph::findAny(std::string_view name) {
  auto it = byName_.find(name);
  if (it != byName_.end() && !it->second.empty()) return GameObject(it->second.front());
  return GameObject(missing("named \"" + std::string(name) + "\""));
}

GameObject SceneGraph::findWithTag(std::string_view tag) {
  for (auto& o : sceneOrder())
    if (o.tag() == tag && o.activeInHierarchy()) return o;
  return GameObject(missing("tagged \"" + std::string(tag) + "\""));
}

std::vector<GameObject> SceneGraph::findAllWithTag(std::string_view tag) {
  std::vector<GameObject> out;
  for (auto& o : sceneOrder())
    if (o.tag() == tag && o.activeInHierarchy()) out.push_back(o);
  return out;
}

std::vector<GameObject> SceneGraph::objectsInOrder() const {
  std::vector<GameObject> out;
  objectsInOrder(out);
  return out;
}

void SceneGraph::objectsInOrder(std::vector<GameObject>& out) const { out = sceneOrder(); }

const std::vector<GameObject>& SceneGraph::sceneOrder() const {
  if (!sceneOrderStale_) return sceneOrder_;
  sceneOrderStale_ = false;
  auto& out = sceneOrder_;
  auto& roots = rootsScratch_;
  roots.clear();
  // Only roots need sorting, since createObject appends children in creation order. With A, B and
  // then A1 under A made in turn, the result is A, A1, B.
  for (uint32_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].data && slots_[i].data->parent.empty()) roots.push_back({slots_[i].data->order, {i, slots_[i].gen, serial_}});
  std::sort(roots.begin(), roots.end(), [](auto& a, auto& b) { return a.first < b.first; });
  out.clear();
  auto visit = [&](auto& self, SlotId id) -> void {
    out.emplace_back(id);
    for (SlotId c : data(id)->children) self(self, c);
  };
  for (auto& r : roots) visit(visit, r.second);
  return out;
}

const SceneGraph::Carriers& SceneGraph::carriers() const {
  uint64_t components = componentChanges.load(std::memory_order_relaxed);
  // Both stored counts start at the largest value, so the first call builds the lists.
  if (carriersStructure_ == structure_ && carriersComponents_ == components) return carriers_;
  carriersStructure_ = structure_;
  carriersComponents_ = components;
  Carriers& c = carriers_;
  c.colliders2D.clear();
  c.colliders3D.clear();
  c.particles.clear();
  ++c.version;
  for (uint32_t i = 0; i < slots_.size(); ++i)
    if (const ObjectData* d = slots_[i].data.get()) {
      if (d->collider2D) c.colliders2D.push_back({i, slots_[i].gen, serial_});
      if (d->particles) c.particles.push_back({i, slots_[i].gen, serial_});
    }
  for (const GameObject& o : sceneOrder())
    if (data(o.id())->collider3D) c.colliders3D.push_back(o.id());
  return c;
}

void SceneGraph::markSurvivor(GameObject obj) {
  ObjectData& d = obj.data();
  // Only a root object survives on its own, as its children go with it.
  if (!d.parent.empty()) {
    log_.warning("\"" + d.name + "\" is not a root object; it survives scene loads only with its parent");
  }
  d.survives = true;
}

void SceneGraph::destroy(GameObject obj) {
  ObjectData* d = data(obj.id());
  // A child of an object already marked is marked too, so destroying it again queues nothing.
  if (!d || d->pendingDestroy) return;
  std::vector<SlotId> all;
  collectDestroy(obj.id(), all);
  for (SlotId id : all) data(id)->pendingDestroy = true;
  // A child destroyed before its parent leaves both in the queue, and the child is then reached
  // twice; release() ignores a handle that no longer resolves.
  pendingDestroy_.push_back(obj.id());
}

void SceneGraph::collectDestroy(SlotId id, std::vector<SlotId>& out) {
  out.push_back(id);
  for (SlotId c : data(id)->children) collectDestroy(c, out);
}

std::vector<SlotId> SceneGraph::takeDestroyQueue() {
  std::vector<SlotId> batch;
  // Swapping empties the queue first, so what is destroyed while the batch is handled waits in a
  // new one.
  batch.swap(pendingDestroy_);
  return batch;
}

void SceneGraph::release(SlotId id) {
  ObjectData* d = data(id);
  if (!d) return;
  if (ObjectData* p = data(d->parent)) std::erase(p->children, id);
  // The name must be looked up before the data is reset below, as `d` points into it.
  auto it = byName_.find(d->name);
  if (it != byName_.end()) {
    std::erase(it->second, id);
    if (it->second.empty()) byName_.erase(it);
  }
  Slot& s = slots_[id.index];
  s.data.reset();
  // From here on every handle to the old object fails in data(), before the slot can be given out
  // again.
  ++s.gen;
  freeSlots_.push_back(id.index);
  --liveObjects_;
  sceneOrderStale_ = true;
  ++structure_;
}

Mat4 SceneGraph::worldMatrix(SlotId id) const {
  if (!data(id)) return {};
  // Up the dense table's parent links, not through each ancestor's data; then multiplied from the
  // root down, in the order the products have always been taken.
  constexpr size_t kDeep = 32;
  uint32_t chain[kDeep];
  size_t n = 0;
  for (uint32_t i = id.index; i != kNoIndex && n < kDeep; i = transforms_[i].parent) chain[n++] = i;
  auto local = [&](uint32_t i) {
    const Transform& t = transforms_[i];
    return Mat4::trs(t.position, Quat::fromEuler(t.euler), t.scale);
  };
  uint32_t top = chain[n - 1];
  // For an object 40 levels deep the chain holds the nearest 32, and the recursion supplies the
  // product of the 8 above them.
  Mat4 m = transforms_[top].parent == kNoIndex ? local(top) : worldMatrix(SlotId{transforms_[top].parent, slots_[transforms_[top].parent].gen, serial_}) * local(top);
  // The body sees k from n - 2 down to 0, as the top is already in `m`; with a chain of one it
  // does not run.
  for (size_t k = n - 1; k-- > 0;) m = m * local(chain[k]);
  return m;
}

Vec3 SceneGraph::worldEuler(SlotId id) const {
  const ObjectData* d = data(id);
  if (!d) return {};
  Vec3 e = transforms_[id.index].euler;
  if (d->parent.empty()) return e;
  Vec3 pe = worldEuler(d->parent);
  // Turns about z alone simply add, without the detour through quaternions: a parent at 350 and a
  // child at 20 give 370, wrapped to 10.
  if (pe.x == 0 && pe.y == 0 && e.x == 0 && e.y == 0) return {0, 0, wrapDegrees(double(pe.z) + e.z)};
  return (Quat::fromEuler(pe) * Quat::fromEuler(e)).toEuler();
}

void SceneGraph::setWorldPosition(SlotId id, Vec3 p) {
  ObjectData* d = data(id);
  if (!d) throw NullReference(describe(id));
  // The stored position is local, so the point is taken back through the parent's matrix: under an
  // unrotated parent at x = 10 with scale 2, world x = 14 is stored as 2.
  transforms_[id.index].position = d->parent.empty() ? p : worldMatrix(d->parent).inverseAffine().point(p);
  rounds_.stamp(id.index);
}

void SceneGraph::setWorldEuler(SlotId id, Vec3 deg) {
  ObjectData* d = data(id);
  if (!d) throw NullReference(describe(id));
  Vec3 local = deg;
  if (!d->parent.empty()) {
    Vec3 pe = worldEuler(d->parent);
    if (pe.x == 0 && pe.y == 0 && deg.x == 0 && deg.y == 0) {
      // The difference may be negative, such as 10 - 350 = -340; the wrap at the end stores it as
      // 20.
      local = {0, 0, static_cast<float>(double(deg.z) - pe.z)};
    } else {
      Quat pq = Quat::fromEuler(pe);
      // The conjugate of a unit quaternion is its inverse, which takes the parent's rotation off
      // the left.
      Quat inv{-pq.x, -pq.y, -pq.z, pq.w};
      local = (inv * Quat::fromEuler(deg)).toEuler();
    }
  }
  transforms_[id.index].euler = {wrapDegrees(local.x), wrapDegrees(local.y), wrapDegrees(local.z)};
  rounds_.stamp(id.index);
}

void SceneGraph::setParticlesTree(SlotId root, bool on) {
  ObjectData* d = data(root);
  if (!d) throw NullReference(describe(root));
  if (d->particles) d->particles->setEmitting(on);
  for (SlotId c : d->children) setParticlesTree(c, on);
}

}  // namespace eng
