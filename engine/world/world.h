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
#include "engine/core/errors.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/pointer.h"
#include "engine/core/random.h"
#include "engine/core/result.h"
#include "engine/fx/particles.h"
#include "engine/overlay/overlay.h"
#include "engine/scene/build_list.h"
#include "engine/scene/camera.h"
#include "engine/scene/clocks.h"
#include "engine/scene/components.h"
#include "engine/scene/scene_graph.h"
#include "engine/task/task.h"
#include "engine/world/behaviour.h"
#include "engine/world/behaviours.h"
#include "engine/world/overlays.h"
#include "engine/world/presses.h"
#include "engine/world/scene_loader.h"

namespace eng {

class Registry;

namespace tween {
class TweenSystem;
struct Completion;
}
class Physics2D;
struct TriggerEntry;
class Physics3D;
class Preferences;

struct WorldConfig {
  std::string assetRoot;  // folder that holds images/, sounds/, scenes/
  uint64_t seed = 1;
  // Whether eng::openUrl leaves for the address (through host::openExternalUrl) or only logs it,
  // as a headless run does.
  bool opensUrls = false;
};

// The world is the host the overlays are put over (the ad networks' test ads pick, ask a
// grown-up and log through it, and see nothing else of it).
class World final : private OverlayHost {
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
  const WorldConfig& config() const { return config_; }
  // A window's world opens addresses; the runner says so once it has one.
  void setOpensUrls(bool on) { config_.opensUrls = on; }

  // --- The frame ---------------------------------------------------------------------------
  // One frame from overlays to end of frame; the caller draws and mixes (drawing) afterwards.
  void step(double dt);
  // Drawing-phase bookkeeping that needs no screen: animator frames, delayed and finished sounds.
  void presentationUpdate();
  double time() const { return clocks_.time(); }
  float deltaTime() const { return static_cast<float>(clocks_.step()); }
  // The frame count and the run clock (every frame's step summed, also while paused).
  const Clocks& clocks() const { return clocks_; }
  // Whether the last frame stood still under an overlay.
  bool paused() const { return paused_; }
  // Whether this frame may be drawn: not one that ended with a scene load, whose `started` hooks
  // run only in the next frame (the picture before them is the authored scene, not the screen).
  // Under a full-screen overlay the frame is drawn, since the overlay covers the world.
  bool drawable() const { return !startsDue_ || paused_; }

  // Test ads and the grown-ups' gate, drawn over the world; every way out of the game asks there.
  Overlays& overlays() { return overlays_; }
  const Overlays& overlays() const { return overlays_; }

  // Every scene object: its data, transform, names and order.
  SceneGraph& graph() { return graph_; }
  const SceneGraph& graph() const { return graph_; }
  // Every behaviour: hooks, messages, sequences and the failure rule.
  Behaviours& behaviours() { return behaviours_; }
  const Behaviours& behaviours() const { return behaviours_; }
  // The build list, scene load requests and the scene now loaded.
  SceneLoader& scenes() { return scenes_; }
  const SceneLoader& scenes() const { return scenes_; }
  // Carries out a requested load now (start-up, before the first frame). An error when none was
  // asked or the file could not be read or was refused (logged too, and the scene stays).
  Result<void> loadPending();
  Log& log() { return log_; }
  Random& random() { return random_; }
  Pointer& pointer() { return pointer_; }
  Camera& camera() { return camera_; }
  const Camera& camera() const { return camera_; }
  AudioSystem& audio() { return audio_; }
  // The player's switches, kept between launches where the run says (engine/world/preferences.h).
  Preferences& preferences() { return *preferences_; }
  const Preferences& preferences() const { return *preferences_; }
  tween::TweenSystem& tweens() { return *tweens_; }
  Physics2D& physics2d() { return *physics2d_; }
  Physics3D& physics3d() { return *physics3d_; }  // one per loaded scene
  MainThreadQueue& mainThread() { return *mainThread_; }
  // For threads that may outlive the world: posting after it has gone drops the work.
  std::shared_ptr<MainThreadQueue> mainThreadQueue() const { return mainThread_; }

  // Press routing and picking: what a finger is on, the buttons' holds and shakes.
  Presses& presses() { return presses_; }
  const Presses& presses() const { return presses_; }

 private:
  // What the overlays may ask (OverlayHost).
  SlotId pickObject(Vec2 screenPx) override;
  bool askGrownUp(std::string what, std::function<void()> onPass) override;
  void note(std::string_view line) override;

  // The requested load: the old scene goes and the new one's objects join; a refused one is
  // logged, and the scene stays.
  Result<void> performLoad();
  // A load's first step: every object that does not survive goes, and the physics start anew.
  void clearScene();

  void flushDestroyed();
  void destroyNow(SlotId id);
  // The phases of a frame, in the order step() runs them.
  bool runOverlays(double dt);
  void runPostedWork();
  void advanceGameTime(double dt);
  void runPendingStarts();
  void stepPhysics();
  void sendParticleHits(const std::vector<ParticleHit>& hits);
  void sendTriggerEntries(const std::vector<TriggerEntry>& entries);
  void sendTweenCompletions(const std::vector<tween::Completion>& done);
  void endFrame();

  static inline std::vector<World*> live_;  // main thread only, like the worlds themselves

  // Each part is declared after the parts it is built with, so it is made after them and goes
  // before them.
  const Registry& registry_;
  WorldConfig config_;
  uint32_t serial_;
  Log log_;
  Clocks clocks_;
  Random random_;
  Pointer pointer_;
  Camera camera_;
  AudioSystem audio_;
  std::shared_ptr<MainThreadQueue> mainThread_ = std::make_shared<MainThreadQueue>();
  SceneGraph graph_{serial_, log_, clocks_};
  std::unique_ptr<tween::TweenSystem> tweens_;
  std::unique_ptr<Physics2D> physics2d_;
  std::unique_ptr<Physics3D> physics3d_;
  Behaviours behaviours_{registry_, graph_, log_};
  ParticleSystem particles_{graph_, random_};
  SceneLoader scenes_{log_, registry_, config_.assetRoot};

  std::vector<SoundSource*> soundScratch_;

  bool startsDue_ = false;  // a scene was loaded and its pending starts have not run yet

  Overlays overlays_{*this, behaviours_, log_, audio_, camera_, config_.seed};
  std::unique_ptr<Preferences> preferences_;
  bool paused_ = false;
  Presses presses_{{graph_, behaviours_, camera_, pointer_, clocks_, audio_, overlays_, *physics3d_}};
};

// The world a handle names (also once its object was destroyed); throws once that world has ended.
World& worldOf(GameObject obj);
// The object's 2D collider, handed out for writing: the 2D physics reads its fields again.
Collider2D& editCollider2D(GameObject obj);
// A scene built into the world as it stands, beside what is there (the benchmarks' copies).
void instantiateScene(World& world, const SceneDesc& desc);

}  // namespace eng
