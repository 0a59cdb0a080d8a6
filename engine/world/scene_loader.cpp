#include "engine/world/scene_loader.h"

#include "engine/core/files.h"
#include "engine/world/scene_file.h"
#include "engine/world/world.h"

namespace eng {

Result<void> SceneLoader::loadScene(int buildIndex) {
  auto it = build_.byIndex.find(buildIndex);
  if (it == build_.byIndex.end()) return refused("scene " + std::to_string(buildIndex) + " is not in the build list");
  pending_ = Request{buildIndex, "", it->second, "", false};
  return {};
}

Result<void> SceneLoader::loadScene(std::string_view name) {
  auto it = build_.named.find(std::string(name));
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

Result<void> SceneLoader::loadPending() {
  if (!pending_) return Result<void>::failed("no scene load was asked for");
  return performLoad();
}

Result<void> SceneLoader::refused(const std::string& why) {
  world_.log().error(why + "; staying in the current scene");
  return Result<void>::failed(why);
}

Result<void> SceneLoader::performLoad() {
  Request pl = std::move(*pending_);
  pending_.reset();
  std::string text = pl.json;
  if (!pl.inlineJson) {
    std::string why;
    if (!readRegularFile(assetRoot_ + "/" + pl.label, kMaxSceneFileBytes, "a scene file", text, why))
      return refused(pl.label + ": cannot read the scene file: " + why);
  }
  SceneDesc desc;
  try {
    desc = parseScene(pl.label, text, world_.behaviours().registry(), assetRoot_);
  } catch (const SceneError& e) {
    return refused(e.what());
  }
  for (auto& problem : lintScene(desc)) world_.log().warning(problem);
  world_.clearScene();
  sceneIndex_ = pl.index;
  sceneName_ = pl.name.empty() ? pl.label : pl.name;
  sceneFile_ = pl.inlineJson ? std::string() : pl.label;
  ++scenesLoaded_;
  instantiateScene(world_, desc);
  world_.flushDestroyed();
  return {};
}

void SceneLoader::attachComponents(SlotId id) {
  ObjectData& d = *world_.graph().data(id);
  if (d.sound) {
    d.sound->owner = id;
    world_.audio().attach(*d.sound);
  }
  if (d.particles) d.particles->owner = id;
}

}  // namespace eng
