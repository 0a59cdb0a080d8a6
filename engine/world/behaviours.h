#pragma once
// The behaviours of a world: their slots and handles, the queues of those to start and to
// remove, the hooks and named messages that reach them, their sequences, and the failure rule:
// whatever a hook, handler, step or completion throws becomes one error line, and the game goes on.
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"
#include "engine/scene/scene_graph.h"
#include "engine/task/task.h"
#include "engine/world/behaviour.h"

namespace eng {

class Registry;

class Behaviours {
 public:
  Behaviours(const Registry& registry, SceneGraph& graph, Log& log);
  Behaviours(const Behaviours&) = delete;
  Behaviours& operator=(const Behaviours&) = delete;

  // Runs `created` at once; `started` runs before the behaviour's first frame.
  Behaviour& add(GameObject obj, std::unique_ptr<Behaviour> b);
  Behaviour* add(GameObject obj, std::string_view typeName);
  template <class T> T& add(GameObject obj) { return static_cast<T&>(add(obj, std::unique_ptr<Behaviour>(new T()))); }
  // Scene loading: attach without running `created` (all of a scene's objects exist first).
  Behaviour& attach(GameObject obj, std::unique_ptr<Behaviour> b);
  // Goes at the end of the frame.
  void remove(Behaviour& b);
  // The live behaviour behind a handle, or null.
  Behaviour* get(SlotId id) const;
  const Registry& registry() const { return registry_; }

  // --- Messages and the failure rule -------------------------------------------------------
  // Calls the handler on every behaviour of the target; an error line when none has it.
  void sendMessage(GameObject target, std::string_view handler);
  void sendMessage(GameObject target, std::string_view handler, GameObject arg);
  // Runs one hook, handler, step or completion; whatever it throws becomes one error line.
  template <class F> void guarded(std::string_view where, F&& f);
  // One behaviour's hook, guarded as "Type.hook"; the name is made only when it fails, as
  // thousands of hooks run a frame.
  template <class F> void guardedHook(Behaviour& b, const char* hook, F&& f);
  // Calls f(behaviour) on each live behaviour of the object, each guarded as the named hook.
  template <class F> void runHook(SlotId target, const char* hook, F&& f);
  // f(behaviour) on each live behaviour of the object, unguarded.
  template <class F> void forEach(SlotId id, F&& f);
  void reportFailure(std::string_view where, std::string_view what);

  // --- Sequences ---------------------------------------------------------------------------
  void startSequence(Behaviour& owner, std::string_view name, Task task);
  void stopSequence(Behaviour& owner, std::string_view name);
  bool sequenceRunning(const Behaviour& owner, std::string_view name) const;
  Scheduler& scheduler() { return scheduler_; }

  // --- The frame's parts (World::step) -----------------------------------------------------
  // `started` for each waiting behaviour whose object is active; the others wait on.
  void runPendingStarts();
  void runFrameHooks();
  // `destroyed` for the behaviours removed this frame, then they go.
  void flushRemoved();
  // Drops the handles of behaviours that have gone from the frame's lists.
  void prune();
  // An object's end: its behaviours' `destroyed` hooks (by index: a hook may add behaviours to
  // the object, which go with it and get their own), then their slots.
  void runDestroyed(ObjectData& d);
  void release(ObjectData& d);

 private:
  struct Slot {
    Behaviour* ptr = nullptr;
    uint32_t gen = 0;
  };
  void dispatch(GameObject target, std::string_view handler, const GameObject* arg);

  const Registry& registry_;
  SceneGraph& graph_;
  Log& log_;
  uint32_t serial_;
  Scheduler scheduler_;
  std::vector<Slot> slots_;
  std::vector<uint32_t> freeSlots_;
  bool pruneDue_ = false;  // a slot was let go since the last prune
  std::vector<SlotId> pendingStart_;
  std::vector<SlotId> order_;       // creation order
  std::vector<SlotId> frameOrder_;  // the same order, only behaviours that have a frame hook
  bool removalsPending_ = false;
};

// The behaviours of the object's world; throws once that world has ended (engine/world/world.cpp).
Behaviours& behavioursOf(GameObject obj);

// ---------------------------------------------------------------------------------------------

template <class T>
T& GameObject::addBehaviour() const {
  data();  // throws for a missing object
  return behavioursOf(*this).add<T>(*this);
}

template <class F>
void Behaviours::guarded(std::string_view where, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    reportFailure(where, e.what());
  } catch (...) {
    reportFailure(where, "threw something that is not a standard exception");
  }
}

template <class F>
void Behaviours::guardedHook(Behaviour& b, const char* hook, F&& f) {
  try {
    f();
  } catch (...) {
    std::exception_ptr err = std::current_exception();
    guarded(b.typeInfo().name + "." + hook, [&] { std::rethrow_exception(err); });
  }
}

template <class F>
void Behaviours::forEach(SlotId id, F&& f) {
  ObjectData* d = graph_.data(id);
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
  for (size_t i = 0; i < n; ++i) ids[i] = d->behaviours[i]->handle();
  for (size_t i = 0; i < n; ++i)
    if (Behaviour* b = get(ids[i]); b && !b->removed()) f(*b);
}

template <class F>
void Behaviours::runHook(SlotId target, const char* hook, F&& f) {
  forEach(target, [&](Behaviour& b) { guarded(b.typeInfo().name + "." + hook, [&] { f(b); }); });
}

}  // namespace eng
