/*
 * Requests wait in one pending slot, so the last one accepted before the world takes it wins.
 * takeRequest moves it to taken_, then reads, parses and lints it. The world calls entered only
 * after that succeeds, so a failed load leaves the current scene's index, name and file as they
 * were.
 */
#include "engine/world/scene_loader.h"

#include "engine/core/files.h"
#include "engine/core/log.h"

namespace eng {

Result<void> SceneLoader::loadScene(int buildIndex) {
  auto it = build_.byIndex.find(buildIndex);
  if (it == build_.byIndex.end()) return refused("scene " + std::to_string(buildIndex) + " is not in the build list");
  pending_ = Request{buildIndex, "", it->second, "", false};
  return {};
}

Result<void> SceneLoader::loadScene(std::string_view name) {
  auto it = build_.named.find(std::string(name));
  // A string that is no listed name is tried as a file path: if byIndex holds that file, the index
  // overload takes over.
  std::string file = it != build_.named.end() ? it->second : std::string(name);
  // A name for a scene of the build list loads it by its index, so it behaves as in the game.
  for (auto& [index, f] : build_.byIndex)
    if (f == file) return loadScene(index);
  if (it == build_.named.end()) return refused("no scene named \"" + std::string(name) + "\" in the build list");
  pending_ = Request{-1, std::string(name), file, "", false};
  return {};
}

void SceneLoader::loadSceneJson(std::string json, std::string label) {
  pending_ = Request{-1, label, label, std::move(json), true};
}

const std::vector<std::string>& SceneLoader::nextScenes() const {
  static const std::vector<std::string> none;
  auto it = build_.next.find(sceneFile_);
  return it == build_.next.end() ? none : it->second;
}

// Leaves pending_ alone, so refusing a new request does not cancel one accepted earlier in the
// frame.
Result<void> SceneLoader::refused(const std::string& why) {
  log_.error(why + "; staying in the current scene");
  return Result<void>::failed(why);
}

Result<SceneDesc> SceneLoader::takeRequest() {
  taken_ = std::move(*pending_);
  // Emptied before the file is read, so a load that fails is not tried again at the end of the
  // next frame.
  pending_.reset();
  const Request& pl = taken_;
  std::string text = std::move(taken_.json);
  if (!pl.inlineJson) {
    std::string why;
    if (!readRegularFile(assetRoot_ + "/" + pl.label, kMaxSceneFileBytes, "a scene file", text, why))
      return Result<SceneDesc>::failed(refused(pl.label + ": cannot read the scene file: " + why).error);
  }
  Result<SceneDesc> parsed = parseScene(pl.label, text, registry_, assetRoot_);
  if (!parsed) return Result<SceneDesc>::failed(refused(parsed.error).error);
  for (auto& problem : lintScene(parsed.value)) log_.warning(problem);
  return parsed;
}

void SceneLoader::entered() {
  sceneIndex_ = taken_.index;
  // A request by index carries no name, so the scene goes by its file.
  sceneName_ = taken_.name.empty() ? taken_.label : taken_.name;
  sceneFile_ = taken_.inlineJson ? std::string() : taken_.label;
  ++scenesLoaded_;
}

}  // namespace eng
