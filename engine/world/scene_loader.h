#pragma once
// The scene loader: the build list, the requests to load a scene (which the world carries out at
// the end of the frame, or at once by World::loadPending), the scene now loaded, and the objects
// of a new scene that play on load.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/result.h"
#include "engine/scene/build_list.h"
#include "engine/world/scene_file.h"

namespace eng {

class Log;
class Registry;

class SceneLoader {
 public:
  SceneLoader(Log& log, const Registry& registry, std::string assetRoot)
      : log_(log), registry_(registry), assetRoot_(std::move(assetRoot)) {}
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
  bool loadRequested() const { return pending_.has_value(); }
  // The requested scene, read and checked (its lint in the log): what the world then builds, or
  // the error when the file could not be read or was refused (logged too, and the scene stays).
  Result<SceneDesc> takeRequest();
  // The scene taken is now the loaded one (once the last scene's objects have gone).
  void entered();

  int sceneIndex() const { return sceneIndex_; }
  const std::string& sceneName() const { return sceneName_; }
  // The loaded scene's file, and the scene files its buttons may lead to (the build list's "next").
  const std::string& sceneFile() const { return sceneFile_; }
  const std::vector<std::string>& nextScenes() const;
  uint64_t scenesLoaded() const { return scenesLoaded_; }
  const std::string& assetRoot() const { return assetRoot_; }

  // A new scene's objects that play on load, started before the first `started` hook.
  std::vector<SlotId>& playOnLoad() { return playOnLoad_; }

 private:
  Result<void> refused(const std::string& why);

  struct Request {
    int index = -1;
    std::string name, label, json;
    bool inlineJson = false;
  };
  Log& log_;
  const Registry& registry_;
  std::string assetRoot_;
  BuildList build_;
  std::optional<Request> pending_;
  Request taken_;
  int sceneIndex_ = -1;
  std::string sceneName_, sceneFile_;
  uint64_t scenesLoaded_ = 0;
  std::vector<SlotId> playOnLoad_;
};

}  // namespace eng
