/*
 * Keeps the behaviours attached to scene objects, runs their hooks and carries messages and
 * sequences to them. ObjectData owns each behaviour, while a slot table turns handles into raw
 * pointers. A behaviour goes from attach to runPendingStarts and runFrameHooks, until remove marks
 * it and flushRemoved ends it; an object's end goes through runDestroyed and then release. Freeing
 * a slot raises its generation, so old handles stop resolving and prune can drop them.
 */
#include "engine/world/behaviours.h"

#include <algorithm>

#include "engine/core/errors.h"
#include "engine/world/registry.h"

namespace eng {

namespace {

// Slot 3 at generation 2 becomes 0x0000000300000002. The world's serial does not fit, so the error
// handler adds serial_ again when it unpacks the key.
uint64_t ownerKey(SlotId id) { return (static_cast<uint64_t>(id.index) << 32) | id.gen; }

}  // namespace

Behaviours::Behaviours(const Registry& registry, SceneGraph& graph, Log& log)
    : registry_(registry), graph_(graph), log_(log), serial_(graph.serial()) {
  scheduler_.setErrorHandler([this](uint64_t owner, std::string_view name, std::exception_ptr err) {
    // When the owner no longer resolves, the error line says "sequence" in place of its type's
    // name.
    Behaviour* b = get(SlotId{static_cast<uint32_t>(owner >> 32), static_cast<uint32_t>(owner), serial_});
    std::string where = (b ? b->typeInfo().name : std::string("sequence")) + "." + std::string(name);
    guarded(where, [&] { std::rethrow_exception(err); });
  });
}

Behaviour* Behaviours::get(SlotId id) const {
  if (id.world != serial_ || id.index >= slots_.size()) return nullptr;
  const Slot& s = slots_[id.index];
  // A handle taken at generation 0 gives null once its slot is freed and the count is 1, even if
  // another behaviour now sits there.
  return s.gen == id.gen ? s.ptr : nullptr;
}

Behaviour& Behaviours::add(GameObject obj, std::unique_ptr<Behaviour> b) {
  Behaviour& ref = attach(obj, std::move(b));
  guardedHook(ref, "created", [&] { ref.created(); });
  return ref;
}

Behaviour* Behaviours::add(GameObject obj, std::string_view typeName) {
  const TypeInfo* t = registry_.find(typeName);
  if (!t) {
    log_.error("no behaviour type named \"" + std::string(typeName) + "\"");
    return nullptr;
  }
  return &add(obj, t->create());
}

Behaviour& Behaviours::attach(GameObject obj, std::unique_ptr<Behaviour> b) {
  // Fetched first, as it throws for a missing object and no slot or list has been touched yet.
  ObjectData& d = obj.data();
  uint32_t index = takeSlot(freeSlots_, slots_);
  Slot& s = slots_[index];
  s.ptr = b.get();
  b->owner_ = obj.id();
  b->self_ = SlotId{index, s.gen, serial_};
  pendingStart_.push_back(b->self_);
  order_.push_back(b->self_);
  if (b->typeInfo().hasFrame) frameOrder_.push_back(b->self_);
  d.behaviours.push_back(OwnedBehaviour(b.release(), {[](Behaviour* p) { delete p; }}));
  return *d.behaviours.back();
}

void Behaviours::remove(Behaviour& b) {
  // Only a mark, so a behaviour can remove itself inside its own hook and still finish it.
  b.removed_ = true;
  removalsPending_ = true;
}

void Behaviours::flushRemoved() {
  if (!removalsPending_) return;
  removalsPending_ = false;
  // A copy, because a destroyed hook may add behaviours and grow order_.
  for (SlotId bid : std::vector<SlotId>(order_)) {
    Behaviour* b = get(bid);
    if (!b || !b->removed_) continue;
    scheduler_.stopAll(ownerKey(bid));
    guardedHook(*b, "destroyed", [&] { b->destroyed(); });
    ObjectData* d = graph_.data(b->owner_);
    Slot& bs = slots_[bid.index];
    // The slot is let go before the erase below deletes the behaviour, so its handle already gives
    // null while the destructor runs.
    bs.ptr = nullptr;
    ++bs.gen;
    freeSlots_.push_back(bid.index);
    pruneDue_ = true;
    if (d) std::erase_if(d->behaviours, [&](auto& p) { return p.get() == b; });
  }
}

void Behaviours::prune() {
  if (!pruneDue_) return;  // a walk over every behaviour, for frames that let one go
  pruneDue_ = false;
  std::erase_if(order_, [&](SlotId id) { return !get(id); });
  std::erase_if(frameOrder_, [&](SlotId id) { return !get(id); });
}

void Behaviours::runDestroyed(ObjectData& d) {
  for (size_t i = 0; i < d.behaviours.size(); ++i) {
    Behaviour* b = d.behaviours[i].get();
    scheduler_.stopAll(ownerKey(b->self_));
    if (!b->removed_) guardedHook(*b, "destroyed", [&] { b->destroyed(); });
  }
}

void Behaviours::release(ObjectData& d) {
  for (auto& b : d.behaviours) {
    // Stopped a second time, as a destroyed hook can start a sequence after runDestroyed has
    // stopped them.
    scheduler_.stopAll(ownerKey(b->self_));
    Slot& bs = slots_[b->self_.index];
    bs.ptr = nullptr;
    ++bs.gen;
    freeSlots_.push_back(b->self_.index);
    pruneDue_ = true;
  }
}

void Behaviours::runPendingStarts() {
  std::vector<SlotId> waiting;
  // The size is read anew each turn, so behaviours added by a started hook join this same pass.
  // Those on inactive objects move to waiting for the next call.
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    SlotId bid = pendingStart_[i];
    Behaviour* b = get(bid);
    if (!b || b->started_ || b->removed_) continue;
    ObjectData* d = graph_.data(b->owner_);
    if (!d || d->pendingDestroy) continue;
    if (!graph_.activeInHierarchy(b->owner_)) {
      waiting.push_back(bid);
      continue;
    }
    // Set before the hook, so one that throws is not started again.
    b->started_ = true;
    guardedHook(*b, "started", [&] { b->started(); });
  }
  pendingStart_.swap(waiting);
}

void Behaviours::runFrameHooks() {
  // Taken once, so behaviours added by a frame hook are left for the next call. Nothing may shrink
  // frameOrder_ during the loop, so prune must not run inside it.
  size_t n = frameOrder_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = get(frameOrder_[i]);
    if (!b || !b->started_ || b->removed_) continue;
    ObjectData* d = graph_.data(b->owner_);
    if (!d || d->pendingDestroy || !graph_.activeInHierarchy(b->owner_)) continue;
    guardedHook(*b, "frame", [&] { b->frame(); });
  }
}

// --- Messages and failures -----------------------------------------------------------------

void Behaviours::reportFailure(std::string_view where, std::string_view what) {
  log_.error(std::string(where) + ": " + std::string(what));
}

void Behaviours::sendMessage(GameObject target, std::string_view handler) { dispatch(target, handler, nullptr); }
void Behaviours::sendMessage(GameObject target, std::string_view handler, GameObject arg) { dispatch(target, handler, &arg); }

void Behaviours::dispatch(GameObject target, std::string_view handler, const GameObject* arg) {
  ObjectData* d = graph_.data(target.id());
  if (!d) throw NullReference(graph_.describe(target.id()));
  bool received = false;
  for (size_t i = 0; i < d->behaviours.size(); ++i) {
    Behaviour* b = d->behaviours[i].get();
    if (b->removed_) continue;
    if (const HandlerInfo* h = b->typeInfo().handler(handler)) {
      received = true;
      // Not guarded here: a throw goes on to the sender, and the behaviours after this one miss
      // the message.
      h->call(*b, arg ? *arg : GameObject());
      // The handler may have destroyed the target, so d is fetched again before the loop reads it.
      d = graph_.data(target.id());
      if (!d) return;
    }
  }
  if (!received)
    log_.error("message " + std::string(handler) + " has no receiver on \"" + d->name + "\"");
}

// --- Sequences -----------------------------------------------------------------------------

void Behaviours::startSequence(Behaviour& owner, std::string_view name, Task task) {
  scheduler_.start(ownerKey(owner.self_), name, std::move(task));
}
void Behaviours::stopSequence(Behaviour& owner, std::string_view name) { scheduler_.stop(ownerKey(owner.self_), name); }
bool Behaviours::sequenceRunning(const Behaviour& owner, std::string_view name) const {
  return scheduler_.running(ownerKey(owner.self_), name);
}

}  // namespace eng
