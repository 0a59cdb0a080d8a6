#pragma once
// The scene graph: every scene object of a world, its data and transform, its place under its
// parent and in scene order, and the names it is found by. It runs no game code: the world runs
// the hooks of what goes (World::step's end of frame) and then lets the graph release it.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/log.h"
#include "engine/scene/clocks.h"
#include "engine/scene/components.h"
#include "engine/scene/game_object.h"
#include "engine/scene/live_ptr.h"

namespace eng {

struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Transforms live in one dense table, so that tweens step through them without chasing pointers.
struct Transform {
  Vec3 position{};  // local
  Vec3 euler{};     // local, degrees, each in [0, 360)
  Vec3 scale{1, 1, 1};
  uint32_t parent = kNoIndex;  // slot index
};

using LiveComponents = ComponentSet<LivePtr>;

// An object owns its behaviours, but they are made and ended above the scene: the graph knows
// them only by pointer, and whoever hands one over says how it ends.
struct BehaviourDeleter {
  void (*end)(Behaviour*) = nullptr;
  void operator()(Behaviour* b) const { end(b); }
};
using OwnedBehaviour = std::unique_ptr<Behaviour, BehaviourDeleter>;

struct ObjectData : LiveComponents {
  std::string name;
  std::string tag = "Untagged";
  bool active = true;  // set through SceneGraph::setActive
  bool survives = false;
  bool pendingDestroy = false;
  SlotId parent;
  std::vector<SlotId> children;
  uint64_t order = 0;  // creation sequence: scene order

  std::vector<OwnedBehaviour> behaviours;
};

// Which transforms and active flags were written when: every write stamps its slot with the
// current round, so a walk that needs only what changed since its last round (the 2D physics,
// once a step) reads one dense stamp instead of the transforms.
class WriteRounds {
 public:
  // Starts a new round and returns it.
  uint32_t next() { return ++round_; }
  // Whether slot `index` was written in round `round` or after it.
  bool writtenSince(uint32_t index, uint32_t round) const { return written_[index] >= round; }

 private:
  friend class SceneGraph;
  void stamp(uint32_t index) { written_[index] = round_; }
  std::vector<uint32_t> written_;  // by slot
  uint32_t round_ = 1;
};

class SceneGraph {
 public:
  // `serial` is the world's: every handle the graph gives out names it, and withSerial finds the
  // graph by it from its making to its end. Its objects' sound sources play by `clocks`' game time.
  SceneGraph(uint32_t serial, Log& log, const Clocks& clocks) : serial_(serial), log_(log), clocks_(clocks) {
    live_.push_back(this);
  }
  ~SceneGraph() { std::erase(live_, this); }
  SceneGraph(const SceneGraph&) = delete;
  SceneGraph& operator=(const SceneGraph&) = delete;

  // The graph a handle's serial names while its world lives; null once that world has ended
  // (or for none).
  static SceneGraph* withSerial(uint32_t serial) {
    for (SceneGraph* g : live_)
      if (g->serial_ == serial) return g;
    return nullptr;
  }
  // A handle for an error line: its object, or why there is none.
  static std::string describeHandle(SlotId id);

  // --- Objects -----------------------------------------------------------------------------
  GameObject createObject(std::string name, GameObject parent = {});
  // Marks the object and its children; they go at the end of the frame, when the world takes
  // the queue and runs their `destroyed` hooks.
  void destroy(GameObject obj);
  bool destroysPending() const { return !pendingDestroy_.empty(); }  // until the end of the frame
  void markSurvivor(GameObject obj);

  ObjectData* data(SlotId id);
  const ObjectData* data(SlotId id) const;
  std::string describe(SlotId id) const;  // for error lines
  size_t objectCount() const { return liveObjects_; }
  uint32_t serial() const { return serial_; }

  // --- Finding -----------------------------------------------------------------------------
  // Active objects only, first in scene order. A miss returns a handle that names what was asked.
  GameObject find(std::string_view name);
  // Active or not, first in scene order: how scene files resolve object fields.
  GameObject findAny(std::string_view name);
  GameObject findWithTag(std::string_view tag);
  std::vector<GameObject> findAllWithTag(std::string_view tag);

  // --- Order -------------------------------------------------------------------------------
  // Objects in scene order, parents before children.
  std::vector<GameObject> objectsInOrder() const;
  // The same into a buffer the caller keeps, so a frame loop allocates nothing once warm.
  void objectsInOrder(std::vector<GameObject>& out) const;
  // The same, kept: made again only after an object was made or destroyed. Valid until then.
  const std::vector<GameObject>& sceneOrder() const;
  // The objects that carry a 2D collider or a particle emitter (in slot order) or a 3D collider
  // (in scene order), kept like sceneOrder(): made again after an object was made or destroyed
  // or a component given or taken, which changes `version`. Frame walks go through these, not
  // through every object's data: past the caches' size each object read is a miss.
  struct Carriers {
    std::vector<SlotId> colliders2D, colliders3D, particles;
    uint64_t version = 0;
  };
  const Carriers& carriers() const;
  // f(id, data) for every object, in slot order (cheap; not scene order).
  template <class F> void forEachObject(F&& f);

  // --- Transforms and activity -------------------------------------------------------------
  // Reads mark nothing; an edit (a transform handed out for writing, a world pose or an active
  // flag set) stamps its slot in the current write round. By handle they throw NullReference;
  // by slot index, for dense walks over live slots (tweens, physics), they check nothing.
  const Transform& transform(SlotId id) const;
  Transform& editTransform(SlotId id);
  const Transform& transformAt(uint32_t index) const { return transforms_[index]; }
  Transform& editTransformAt(uint32_t index) {
    rounds_.stamp(index);
    return transforms_[index];
  }
  WriteRounds& writeRounds() { return rounds_; }
  const WriteRounds& writeRounds() const { return rounds_; }
  Mat4 worldMatrix(SlotId id) const;
  Vec3 worldEuler(SlotId id) const;
  void setWorldPosition(SlotId id, Vec3 p);
  void setWorldEuler(SlotId id, Vec3 deg);
  bool activeInHierarchy(SlotId id) const;
  // The only way an object's `active` changes: kept also in a dense table for activeInHierarchy.
  void setActive(SlotId id, bool active);

 private:
  friend class World;            // ends objects and walks the slots as it ends them
  friend struct ParticleEmitter;  // plays and stops its object's tree
  friend struct SoundSource;      // plays by the world's game time
  // Starts or stops the emitters of the object and all below it.
  void setParticlesTree(SlotId root, bool on);
  const Clocks& clocks() const { return clocks_; }
  struct Slot {
    std::unique_ptr<ObjectData> data;
    uint32_t gen = 0;
  };
  std::vector<SlotId> takeDestroyQueue();
  // The graph's part of an object's end, once its hooks have run: off its parent and its name,
  // its slot free for the next object.
  void release(SlotId id);
  // Slot by slot, for walks that may destroy as they go: the object in slot i, or none.
  uint32_t slotCount() const { return static_cast<uint32_t>(slots_.size()); }
  SlotId slotId(uint32_t i) const { return slots_[i].data ? SlotId{i, slots_[i].gen, serial_} : SlotId{}; }
  void collectDestroy(SlotId id, std::vector<SlotId>& out);
  // A handle that remembers what was looked for ("named \"X\""), for the error line.
  SlotId missing(std::string_view what);

  static inline std::vector<SceneGraph*> live_;  // main thread only, like the worlds themselves

  uint32_t serial_;
  Log& log_;
  const Clocks& clocks_;
  std::vector<Slot> slots_;
  std::vector<Transform> transforms_;
  std::vector<uint32_t> freeSlots_;
  std::vector<uint8_t> activeFlags_;  // by slot: ObjectData::active
  WriteRounds rounds_;
  size_t liveObjects_ = 0;
  uint64_t nextOrder_ = 0;
  std::unordered_map<std::string, std::vector<SlotId>, StringHash, std::equal_to<>> byName_;
  std::vector<std::string> missingNames_;
  std::unordered_map<std::string, uint32_t, StringHash, std::equal_to<>> missingIndex_;
  std::vector<SlotId> pendingDestroy_;
  mutable std::vector<std::pair<uint64_t, SlotId>> rootsScratch_;
  mutable std::vector<GameObject> sceneOrder_;
  mutable bool sceneOrderStale_ = true;
  mutable Carriers carriers_;
  mutable uint64_t carriersStructure_ = ~0ull, carriersComponents_ = ~0ull;
  uint64_t structure_ = 0;  // objects made and destroyed
};

template <class F>
void SceneGraph::forEachObject(F&& f) {
  for (uint32_t i = 0; i < slots_.size(); ++i)
    if (ObjectData* d = slots_[i].data.get()) f(SlotId{i, slots_[i].gen, serial_}, *d);
}

}  // namespace eng
