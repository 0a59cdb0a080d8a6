#pragma once
// The scene loader: the build list, the requests to load a scene (carried out at the end of the
// frame), the scene now loaded, and the steps by which a scene file's objects join the world.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/result.h"
#include "engine/scene/build_list.h"

namespace eng {

class World;

class SceneLoader {
 public:
  SceneLoader(World& world, std::string assetRoot) : world_(world), assetRoot_(std::move(assetRoot)) {}
  SceneLoader(const SceneLoader&) = delete;
  SceneLoader& operator=(const SceneLoader&) = delete;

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
  bool loadRequested() const { return pending_.has_value(); }
  // The requested load, at the end of the frame; a refused one is logged, and the scene stays.
  Result<void> performLoad();

  int sceneIndex() const { return sceneIndex_; }
  const std::string& sceneName() const { return sceneName_; }
  // The loaded scene's file, and the scene files its buttons may lead to (the build list's "next").
  const std::string& sceneFile() const { return sceneFile_; }
  const std::vector<std::string>& nextScenes() const;
  uint64_t scenesLoaded() const { return scenesLoaded_; }
  const std::string& assetRoot() const { return assetRoot_; }

  // A scene's objects join: their components meet the world's systems, and those that play on
  // load start before the first `started` hook.
  void attachComponents(SlotId id);
  void queuePlayOnLoad(SlotId id) { playOnLoad_.push_back(id); }
  const std::vector<SlotId>& playOnLoad() const { return playOnLoad_; }
  void clearPlayOnLoad() { playOnLoad_.clear(); }

 private:
  Result<void> refused(const std::string& why);

  struct Request {
    int index = -1;
    std::string name, label, json;
    bool inlineJson = false;
  };
  World& world_;
  std::string assetRoot_;
  BuildList build_;
  std::optional<Request> pending_;
  int sceneIndex_ = -1;
  std::string sceneName_, sceneFile_;
  uint64_t scenesLoaded_ = 0;
  std::vector<SlotId> playOnLoad_;
};

}  // namespace eng
