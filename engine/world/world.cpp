#include "engine/world/world.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <sstream>

#include "engine/core/files.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/physics3d.h"
#include "engine/tween/tween.h"
#include "engine/world/preferences.h"
#include "engine/world/registry.h"
#include "engine/world/scene_file.h"
#include "engine/world/tweens.h"

namespace eng {

namespace {

uint32_t g_nextSerial = 1;

}  // namespace

World::World(const Registry& registry, WorldConfig config)
    : registry_(registry),
      config_(std::move(config)),
      serial_(g_nextSerial++),
      random_(config_.seed),
      audio_(log_),
      tweens_(std::make_unique<tween::TweenSystem>(graph_, clocks_)),
      physics2d_(std::make_unique<Physics2D>(graph_, log_)),
      physics3d_(std::make_unique<Physics3D>(graph_, log_)),
      preferences_(std::make_unique<Preferences>(audio_, log_)) {
  live_.push_back(this);
  log_.setClock(clocks_.timeSource());
  audio_.setAssetRoot(config_.assetRoot);
}

World::~World() {
  mainThread_->close();  // other threads may still post: their work is dropped from here on
  for (uint32_t i = 0; i < graph_.slotCount(); ++i)
    if (SlotId id = graph_.slotId(i); !id.empty() && graph_.data(id)->parent.empty()) destroyNow(id);
  std::erase(live_, this);
}

// --- Objects -------------------------------------------------------------------------------

void World::flushDestroyed() {
  while (graph_.destroysPending())
    for (SlotId id : graph_.takeDestroyQueue())
      if (graph_.data(id)) destroyNow(id);
}

void World::destroyNow(SlotId id) {
  ObjectData* d = graph_.data(id);
  if (!d) return;
  d->pendingDestroy = true;
  for (SlotId c : std::vector<SlotId>(d->children)) destroyNow(c);
  behaviours_.runDestroyed(*d);
  // Children made by those hooks go too; left behind, they would belong to no scene.
  while (!d->children.empty()) destroyNow(d->children.back());
  tweens_->removeObject(id);
  if (d->sound) audio_.release(id);
  behaviours_.release(*d);
  presses_.forget(id);
  graph_.release(id);
}

// --- Scenes --------------------------------------------------------------------------------

void World::clearScene() {
  for (uint32_t i = 0; i < graph_.slotCount(); ++i) {
    SlotId id = graph_.slotId(i);
    ObjectData* d = graph_.data(id);
    if (d && d->parent.empty() && !d->survives) destroyNow(id);
  }
  behaviours_.prune();
  physics2d_->reset();
  physics3d_->reset();
  startsDue_ = true;
}

Result<void> World::loadPending() {
  if (!scenes_.loadRequested()) return Result<void>::failed("no scene load was asked for");
  return performLoad();
}

Result<void> World::performLoad() {
  Result<SceneDesc> desc = scenes_.takeRequest();
  if (!desc) return Result<void>::failed(desc.error);
  clearScene();
  scenes_.entered();
  instantiateScene(*this, desc.value);
  flushDestroyed();
  return {};
}

void instantiateScene(World& world, const SceneDesc& desc) {
  instantiateScene({world.graph(), world.behaviours(), world.camera(), world.audio(), world.log(), world.scenes().playOnLoad()},
                   desc);
}

// --- The frame -----------------------------------------------------------------------------

void World::runPendingStarts() {
  for (SlotId id : scenes_.playOnLoad()) {
    ObjectData* d = graph_.data(id);
    if (!d || d->pendingDestroy) continue;
    if (d->sound && d->sound->playOnLoad) d->sound->play();
    if (d->particles && d->particles->playOnLoad) d->particles->setEmitting(true);
    if (d->animator && d->animator->playOnLoad) d->animator->play();
  }
  scenes_.playOnLoad().clear();
  behaviours_.runPendingStarts();
  startsDue_ = false;
}

// To the emitter's object, unless it has gone or lost its emitter since it stepped.
void World::sendParticleHits(const std::vector<ParticleHit>& hits) {
  bool skip = false;
  for (size_t i = 0; i < hits.size(); ++i) {
    SlotId id = hits[i].emitter;
    if (i == 0 || hits[i - 1].emitter != id) {
      ObjectData* d = graph_.data(id);
      skip = !d || !d->particles || d->pendingDestroy;
    }
    if (skip) continue;
    GameObject other = hits[i].other;
    behaviours_.forEach(id, [&](Behaviour& b) {
      if (b.hasStarted()) behaviours_.guardedHook(b, "particleHit", [&] { b.particleHit(other); });
    });
  }
}

// The frame: engine/platform/frame.h says what each phase does and why in this order.
void World::step(double dt) {
  bool overlayTookPointer = runOverlays(dt);
  if (paused_) {
    runPostedWork();  // the game beneath stands still: only work from other threads runs
    return;
  }
  advanceGameTime(dt);  // the caller has fed this frame's input
  runPostedWork();
  runPendingStarts();
  stepPhysics();
  if (!overlayTookPointer) presses_.route(clocks_.step());
  behaviours_.runFrameHooks();
  // Tweens before sequences: a sequence that waits out a tween's time finds it finished.
  sendTweenCompletions(tweens_->update(clocks_.time()));
  behaviours_.scheduler().resumeDue();
  endFrame();
}

// The run clock advances and the overlays take the pointer and deliver what is due; one may
// hold the game paused. True when one of them took the pointer.
bool World::runOverlays(double dt) {
  clocks_.addRunTime(dt);
  bool took = overlays_.frameStart(clocks_.runTime(), pointer_);
  bool pause = overlays_.pauseGame();
  if (pause != paused_) audio_.setPaused(pause);
  paused_ = pause;
  return took;
}

void World::runPostedWork() {
  mainThread_->drain([this](std::function<void()>& work) { behaviours_.guarded("posted work", work); });
}

void World::advanceGameTime(double dt) {
  clocks_.advance(dt);
  behaviours_.scheduler().setClock(clocks_.time(), clocks_.frame());
  audio_.setClock(clocks_.time());
}

// Particles, then physics: bodies follow their objects, Box2D steps, triggers report; particles
// move along the 3D colliders, Bullet steps, particle collisions report.
void World::stepPhysics() {
  physics3d_->sync();
  ParticleCollider* collider = physics3d_->particleCollisions() ? physics3d_.get() : nullptr;
  const std::vector<ParticleHit>& hits = particles_.stepAll(static_cast<float>(clocks_.step()), collider);
  sendTriggerEntries(physics2d_->step(static_cast<float>(clocks_.step())));
  physics3d_->step(static_cast<float>(clocks_.step()));
  sendParticleHits(hits);
}

void World::endFrame() {
  behaviours_.flushRemoved();
  flushDestroyed();
  behaviours_.prune();
  if (scenes_.loadRequested()) performLoad();
}

// Each to the trigger's behaviours, unless an earlier hook of this step removed either side.
void World::sendTriggerEntries(const std::vector<TriggerEntry>& entries) {
  for (const TriggerEntry& e : entries) {
    const ObjectData* t = graph_.data(e.trigger);
    const ObjectData* o = graph_.data(e.other);
    if (!t || !o || t->pendingDestroy || o->pendingDestroy || !t->collider2D || !t->collider2D->trigger || !o->collider2D)
      continue;
    behaviours_.runHook(e.trigger, "triggerEntered", [other = e.other](Behaviour& b) { b.triggerEntered(GameObject(other)); });
  }
}

// Completions may start or stop tweens; they run once the tweens' list is settled. The name is a
// copy: a handler that starts a tween with a new completion name grows the table it lives in.
void World::sendTweenCompletions(const std::vector<tween::Completion>& done) {
  std::string handler;
  for (size_t i = 0; i < done.size(); ++i) {
    GameObject target(done[i].target);
    handler = tweens_->completionName(done[i]);
    behaviours_.guarded(handler, [&] { behaviours_.sendMessage(target, handler); });
  }
}

void World::presentationUpdate() {
  if (paused_) return;
  soundScratch_.clear();
  graph_.forEachObject([&](SlotId, ObjectData& od) {
    ObjectData* d = &od;
    if (d->animator) d->animator->advance(static_cast<float>(clocks_.step()), d->sprite.get());
    if (d->sound) soundScratch_.push_back(d->sound.get());
  });
  audio_.update(soundScratch_);
}

// --- What the overlays may ask ------------------------------------------------------------

SlotId World::pickObject(Vec2 screenPx) { return presses_.pick(screenPx).id(); }

bool World::askGrownUp(std::string what, std::function<void()> onPass) {
  return overlays_.askGrownUp(std::move(what), std::move(onPass));
}

void World::note(std::string_view line) { log_.info(line); }

// --- The parts of a handle or a behaviour that reach its world ------------------------------

World& worldOf(GameObject obj) {
  World* w = World::withSerial(obj.id().world);
  if (!w) throw NullReference(SceneGraph::describeHandle(obj.id()));
  return *w;
}

Behaviours& behavioursOf(GameObject obj) { return worldOf(obj).behaviours(); }

tween::TweenSystem& tween::tweensOf(GameObject obj) { return worldOf(obj).tweens(); }

Collider2D& editCollider2D(GameObject obj) {
  ObjectData& d = obj.data();
  World::withSerial(obj.id().world)->physics2d().colliderHandedOut();  // its fields may change
  if (!d.collider2D) throw NullReference("\"" + d.name + "\" has no 2D collider");
  return *d.collider2D;
}

Behaviour* resolveBehaviour(SlotId id) {
  World* w = World::withSerial(id.world);
  return w ? w->behaviours().get(id) : nullptr;
}

std::shared_ptr<MainThreadQueue> mainThreadQueueOf(const Behaviour& b) { return b.world().mainThreadQueue(); }

World& Behaviour::world() const {
  World* w = World::withSerial(self_.world);
  if (!w) throw NullReference(typeInfo().name + " is not on a scene object yet");
  return *w;
}
GameObject Behaviour::find(std::string_view name) const { return world().graph().find(name); }
void Behaviour::log(std::string_view text) const { world().log().info(text); }
void Behaviour::logWarning(std::string_view text) const { world().log().warning(text); }
void Behaviour::startSequence(std::string_view name, Task task) { world().behaviours().startSequence(*this, name, std::move(task)); }
void Behaviour::stopSequence(std::string_view name) { world().behaviours().stopSequence(*this, name); }
void Behaviour::loadScene(int buildIndex) const { world().scenes().loadScene(buildIndex); }
void Behaviour::loadScene(std::string_view name) const { world().scenes().loadScene(name); }
void Behaviour::destroy(GameObject obj) const { world().graph().destroy(obj); }
void Behaviour::markSurvivor() const { world().graph().markSurvivor(gameObject()); }
float Behaviour::randomValue() const { return world().random().value(); }
double Behaviour::time() const { return world().time(); }
float Behaviour::deltaTime() const { return world().deltaTime(); }

void Behaviour::invokeRepeating(std::string_view name, double delay, double period, std::function<void()> call) {
  // A failing call is reported and the next one still comes: the calls last the behaviour's life.
  auto loop = [](World& w, std::function<void()> fn, std::string where, double d, double p) -> Task {
    co_await seconds(d);
    for (;;) {
      w.behaviours().guarded(where, fn);
      co_await seconds(p);
    }
  };
  startSequence(name, loop(world(), std::move(call), typeInfo().name + "." + std::string(name), delay, period));
}

}  // namespace eng
