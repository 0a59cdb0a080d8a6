#pragma once
// The world: every scene object, behaviour, sequence and tween of the running game, and the
// frame that drives them (engine/platform/frame.h gives the order). There is no current world:
// a handle names its world by serial, a behaviour is given its world when it is attached.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/behaviour/behaviour.h"
#include "engine/core/errors.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/pointer.h"
#include "engine/core/result.h"
#include "engine/core/random.h"
#include "engine/fx/particles.h"
#include "engine/input/presses.h"
#include "engine/scene/build_list.h"
#include "engine/scene/camera.h"
#include "engine/scene/clocks.h"
#include "engine/scene/components.h"
#include "engine/scene/live_ptr.h"
#include "engine/task/task.h"

namespace eng {

class Registry;

struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

namespace tween {
class TweenSystem;
struct Completion;
}
class Physics2D;
class Physics3D;
class Overlays;

// Transforms live in one dense table, so that tweens step through them without chasing pointers.
struct Transform {
  Vec3 position{};  // local
  Vec3 euler{};     // local, degrees, each in [0, 360)
  Vec3 scale{1, 1, 1};
  uint32_t parent = kNoIndex;  // slot index
};

using LiveComponents = ComponentSet<LivePtr>;

struct ObjectData : LiveComponents {
  std::string name;
  std::string tag = "Untagged";
  bool active = true;  // set through World::setActive
  bool survives = false;
  bool pendingDestroy = false;
  SlotId parent;
  std::vector<SlotId> children;
  uint64_t order = 0;  // creation sequence: scene order


  std::vector<std::unique_ptr<Behaviour>> behaviours;
};

struct WorldConfig {
  std::string assetRoot;  // folder that holds images/, sounds/, scenes/
  uint64_t seed = 1;
};

class World {
 public:
  World(const Registry& registry, WorldConfig config);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The live world a handle's serial names; null once that world has ended (or for none).
  static World* withSerial(uint32_t serial) {
    for (World* w : live_)
      if (w->serial_ == serial) return w;
    return nullptr;
  }
  uint32_t serial() const { return serial_; }

  // --- Objects -----------------------------------------------------------------------------
  GameObject createObject(std::string name, GameObject parent = {});
  // Goes at the end of the frame with its children; its `destroyed` hooks run then.
  void destroy(GameObject obj);
  // Active objects only, first in scene order. A miss returns a handle that names what was asked.
  GameObject find(std::string_view name);
  // Active or not, first in scene order: how scene files resolve object fields.
  GameObject findAny(std::string_view name);
  GameObject findWithTag(std::string_view tag);
  std::vector<GameObject> findAllWithTag(std::string_view tag);
  void markSurvivor(GameObject obj);
  ObjectData* data(SlotId id);
  const ObjectData* data(SlotId id) const;
  std::string describe(SlotId id) const;  // for error lines
  size_t objectCount() const { return liveObjects_; }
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

  Mat4 worldMatrix(SlotId id) const;
  Vec3 worldEuler(SlotId id) const;
  void setWorldPosition(SlotId id, Vec3 p);
  void setWorldEuler(SlotId id, Vec3 deg);
  bool activeInHierarchy(SlotId id) const;
  // The only way an object's `active` changes: kept also in a dense table for activeInHierarchy.
  void setActive(SlotId id, bool active);

  // --- Behaviours --------------------------------------------------------------------------
  // Runs `created` at once; `started` runs before the behaviour's first frame.
  Behaviour& addBehaviour(GameObject obj, std::unique_ptr<Behaviour> b);
  Behaviour* addBehaviour(GameObject obj, std::string_view typeName);
  template <class T> T& addBehaviour(GameObject obj) {
    return static_cast<T&>(addBehaviour(obj, std::unique_ptr<Behaviour>(new T())));
  }
  // Goes at the end of the frame.
  void removeBehaviour(Behaviour& b);
  Behaviour* behaviour(SlotId id) const;
  const Registry& registry() const { return registry_; }

  // --- Messages and the failure rule -------------------------------------------------------
  // Calls the handler on every behaviour of the target; an error line when none has it.
  void sendMessage(GameObject target, std::string_view handler);
  void sendMessage(GameObject target, std::string_view handler, GameObject arg);
  // Runs one hook, handler, step or completion; whatever it throws becomes one error line.
  template <class F> void guarded(std::string_view where, F&& f);
  // Calls f(behaviour) on each live behaviour of the object, each guarded as the named hook.
  template <class F> void runHook(SlotId target, const char* hook, F&& f);
  void reportFailure(std::string_view where, std::string_view what);

  // --- Sequences ---------------------------------------------------------------------------
  void startSequence(Behaviour& owner, std::string_view name, Task task);
  void stopSequence(Behaviour& owner, std::string_view name);
  bool sequenceRunning(const Behaviour& owner, std::string_view name) const;
  Scheduler& scheduler() { return scheduler_; }

  // --- Scenes ------------------------------------------------------------------------------
  void setBuildList(BuildList list) { build_ = std::move(list); }
  const BuildList& buildList() const { return build_; }
  // Requests; the load happens at the end of the frame. A scene not in the build list logs an
  // error and is ignored; the error also comes back.
  Result<void> loadScene(int buildIndex);
  Result<void> loadScene(std::string_view name);
  // Loads a scene from inline JSON at the end of the frame (tests).
  void loadSceneJson(std::string json, std::string label = "inline");
  // Performs a requested load now (start-up, before the first frame). An error when none was
  // asked or the file could not be read or was refused (logged too, and the scene stays).
  Result<void> loadPending();
  int sceneIndex() const { return sceneIndex_; }
  const std::string& sceneName() const { return sceneName_; }
  uint64_t scenesLoaded() const { return scenesLoaded_; }
  const std::string& assetRoot() const { return config_.assetRoot; }

  // --- The frame ---------------------------------------------------------------------------
  // One frame from overlays to end of frame; the caller draws and mixes (drawing) afterwards.
  void step(double dt);
  // Drawing-phase bookkeeping that needs no screen: animator frames, delayed and finished sounds.
  void presentationUpdate();
  double time() const { return clocks_.time(); }
  float deltaTime() const { return static_cast<float>(clocks_.step()); }
  uint64_t frameCount() const { return clocks_.frame(); }
  bool hasStepped() const { return clocks_.hasStepped(); }
  // Every frame's step summed, also while an overlay holds the game paused.
  double runTime() const { return clocks_.runTime(); }
  // Whether the last frame stood still under an overlay.
  bool paused() const { return paused_; }
  // Whether this frame may be drawn: not one that ended with a scene load, whose `started` hooks
  // run only in the next frame (the picture before them is the authored scene, not the screen).
  // Under a full-screen overlay the frame is drawn, since the overlay covers the world.
  bool drawable() const { return !startsDue_ || paused_; }
  bool destroysPending() const { return !pendingDestroy_.empty(); }  // until the end of the frame

  // Test ads and the grown-ups' gate, drawn over the world; every way out of the game asks there.
  Overlays& overlays() { return *overlays_; }
  const Overlays& overlays() const { return *overlays_; }

  Log& log() { return log_; }
  Random& random() { return random_; }
  Pointer& pointer() { return pointer_; }
  Camera& camera() { return camera_; }
  AudioSystem& audio() { return audio_; }
  tween::TweenSystem& tweens() { return *tweens_; }
  Physics2D& physics2d() { return *physics2d_; }
  Physics3D& physics3d() { return *physics3d_; }  // one per loaded scene
  // f(id, data) for every object, in slot order (cheap; not scene order).
  template <class F> void forEachObject(F&& f);
  Transform& transformAt(uint32_t index) { return transforms_[index]; }
  const Transform& transformAt(uint32_t index) const { return transforms_[index]; }
  Transform& transform(SlotId id);  // throws NullReference
  MainThreadQueue& mainThread() { return *mainThread_; }
  // For threads that may outlive the world: posting after it has gone drops the work.
  std::shared_ptr<MainThreadQueue> mainThreadQueue() const { return mainThread_; }

  // Press routing and picking: what a finger is on, the buttons' holds and shakes.
  Presses& presses() { return presses_; }
  const Presses& presses() const { return presses_; }

  void setParticlesTree(SlotId root, bool on);
  float cameraZ() const { return camera_.position.z; }
  // Scene loading: attach without running `created` (all of a scene's objects exist first).
  Behaviour& attachBehaviour(GameObject obj, std::unique_ptr<Behaviour> b);
  void attachComponents(SlotId id);
  void queuePlayOnLoad(SlotId id);

 private:
  friend class GameObject;
  struct Slot {
    std::unique_ptr<ObjectData> data;
    uint32_t gen = 0;
  };
  struct BehaviourSlot {
    Behaviour* ptr = nullptr;
    uint32_t gen = 0;
  };

  void collectDestroy(SlotId id, std::vector<SlotId>& out);
  void flushDestroyed();
  void destroyNow(SlotId id);
  void releaseBehaviour(Behaviour& b);
  void flushRemovedBehaviours();
  // The phases of a frame, in the order step() runs them.
  bool runOverlays(double dt);
  void runPostedWork();
  void advanceGameTime(double dt);
  void runPendingStarts();
  void stepPhysics();
  void simulateParticles();
  void reportParticleHits();
  void runFrameHooks();
  void sendTweenCompletions(const std::vector<tween::Completion>& done);
  void endFrame();
  Result<void> performSceneLoad();
  Result<void> sceneRefused(const std::string& why);
  void loadSceneSource(const std::string& label, const std::string& text, int index, const std::string& name);
  // A handle that remembers what was looked for ("named \"X\""), for the error line.
  SlotId missing(std::string_view what);
  void dispatch(GameObject target, std::string_view handler, const GameObject* arg);
  template <class F> void forEachBehaviour(SlotId id, F&& f);

  static inline std::vector<World*> live_;  // main thread only, like the worlds themselves

  const Registry& registry_;
  WorldConfig config_;
  uint32_t serial_;
  Log log_;
  Random random_;
  Pointer pointer_;
  Camera camera_;
  AudioSystem audio_;
  Scheduler scheduler_;
  std::unique_ptr<tween::TweenSystem> tweens_;
  std::unique_ptr<Physics2D> physics2d_;
  std::unique_ptr<Physics3D> physics3d_;
  std::vector<SlotId> struckEmitters_;
  std::shared_ptr<MainThreadQueue> mainThread_ = std::make_shared<MainThreadQueue>();
  BuildList build_;

  std::vector<Slot> slots_;
  std::vector<Transform> transforms_;
  std::vector<uint32_t> freeSlots_;
  size_t liveObjects_ = 0;
  uint64_t nextOrder_ = 0;
  std::unordered_map<std::string, std::vector<SlotId>, StringHash, std::equal_to<>> byName_;
  std::vector<std::string> missingNames_;
  std::unordered_map<std::string, uint32_t, StringHash, std::equal_to<>> missingIndex_;

  std::vector<BehaviourSlot> bslots_;
  std::vector<uint32_t> freeBslots_;
  std::vector<SlotId> pendingStart_;
  std::vector<SlotId> behaviourOrder_;  // creation order
  std::vector<SlotId> frameOrder_;      // the same order, only behaviours that have a frame hook
  bool removalsPending_ = false;
  std::vector<SlotId> pendingDestroy_;
  std::vector<SlotId> playOnLoad_;
  std::vector<SoundSource*> soundScratch_;
  mutable std::vector<std::pair<uint64_t, SlotId>> rootsScratch_;
  mutable std::vector<GameObject> sceneOrder_;
  mutable bool sceneOrderStale_ = true;
  mutable Carriers carriers_;
  mutable uint64_t carriersStructure_ = ~0ull, carriersComponents_ = ~0ull;
  uint64_t structure_ = 0;  // objects made and destroyed
  std::vector<uint8_t> activeFlags_;  // by slot: ObjectData::active

  struct PendingLoad {
    int index = -1;
    std::string name, label, json;
    bool inlineJson = false;
  };
  std::optional<PendingLoad> pendingLoad_;
  bool startsDue_ = false;  // a scene was loaded and its pending starts have not run yet
  int sceneIndex_ = -1;
  std::string sceneName_;
  uint64_t scenesLoaded_ = 0;

  std::unique_ptr<Overlays> overlays_;
  Clocks clocks_;
  bool paused_ = false;
  Presses presses_{*this};
};

// ---------------------------------------------------------------------------------------------

template <class F>
void World::guarded(std::string_view where, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    reportFailure(where, e.what());
  } catch (...) {
    reportFailure(where, "threw something that is not a standard exception");
  }
}

template <class F>
void World::forEachBehaviour(SlotId id, F&& f) {
  ObjectData* d = data(id);
  if (!d) return;
  // The ids first: a hook may add behaviours to the object. Most objects have a few, kept on the stack.
  constexpr size_t kFew = 8;
  SlotId few[kFew];
  std::vector<SlotId> many;
  size_t n = d->behaviours.size();
  SlotId* ids = few;
  if (n > kFew) {
    many.resize(n);
    ids = many.data();
  }
  for (size_t i = 0; i < n; ++i) ids[i] = d->behaviours[i]->self_;
  for (size_t i = 0; i < n; ++i)
    if (Behaviour* b = behaviour(ids[i]); b && !b->removed()) f(*b);
}

template <class F>
void World::runHook(SlotId target, const char* hook, F&& f) {
  forEachBehaviour(target, [&](Behaviour& b) { guarded(b.typeInfo().name + "." + hook, [&] { f(b); }); });
}

template <class F>
void World::forEachObject(F&& f) {
  for (uint32_t i = 0; i < slots_.size(); ++i)
    if (ObjectData* d = slots_[i].data.get()) f(SlotId{i, slots_[i].gen, serial_}, *d);
}

template <class T>
T* GameObject::behaviour() const {
  World* w = World::withSerial(id_.world);
  ObjectData* d = w ? w->data(id_) : nullptr;
  if (!d) return nullptr;
  for (auto& b : d->behaviours)
    if (!b->removed())
      if (auto* t = dynamic_cast<T*>(b.get())) return t;
  return nullptr;
}

template <class T>
T& GameObject::addBehaviour() const {
  data();  // throws for a missing object
  return world().addBehaviour<T>(*this);
}

}  // namespace eng
