#pragma once
// Scene files: JSON, checked whole against the registry before anything is created, so that a
// bad file is one clear error (file and JSON pointer) and the running scene stays.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/result.h"
#include "engine/scene/build_list.h"
#include "engine/scene/camera.h"
#include "engine/scene/components.h"
#include "engine/scene/particle_emitter.h"
#include "engine/world/behaviour.h"

namespace eng {

class AudioSystem;
class Behaviours;
class Log;
class Registry;
class SceneGraph;

struct BehaviourDesc {
  const TypeInfo* type = nullptr;
  // Object fields hold the referenced object's name as a string until the scene exists.
  std::vector<std::pair<const FieldInfo*, FieldValue>> fields;
};

struct ObjectDesc : ComponentSet<std::optional> {
  std::string name, tag = "Untagged";
  bool active = true;
  Vec3 position{}, rotation{}, scale{1, 1, 1};
  std::vector<BehaviourDesc> behaviours;
  std::vector<ObjectDesc> children;
};

// The main camera a scene asks for; a scene without one gets the default 2D camera.
struct CameraDesc {
  Vec3 position = Camera{}.position;
  Vec3 rotation{};
  float orthoSize = Camera{}.orthoSize;
};

struct SceneDesc {
  std::string file;
  std::vector<ObjectDesc> objects;
  CameraDesc camera;
};

// Bodies a scene file may make, each kind counted over the whole scene. The physics worlds' memory
// and time grow with the pairs of overlapping bodies (Box2D lists every overlapping pair once when
// bodies are made, even two static ones), most with those that move, so those are held tightest.
// The shipped scenes use at most 11 2D colliders (one moving) and 7 3D ones (one rigid body); the
// benchmark's thousand copies of the title screen, 4000 static 2D colliders.
constexpr int kMaxColliders2D = 8192;
constexpr int kMaxMovingColliders2D = 32;  // "moving" and "simulated"
constexpr int kMaxColliders3D = 1024;      // rigid bodies included
constexpr int kMaxRigidBodies = 64;

// The scene, or one line naming the file and the JSON pointer of the first problem.
Result<SceneDesc> parseScene(const std::string& file, const std::string& text, const Registry& registry,
                     const std::string& assetRoot);
// What the loader cannot see by itself: buttons whose target or handler is missing.
std::vector<std::string> lintScene(const SceneDesc& desc);
// What a scene's objects join: the graph and the behaviours, the camera it asks for, the audio
// system its sounds play through, the log for fields that name no object, and the list of those
// that play on load, which start before the first `started` hook.
struct SceneTarget {
  SceneGraph& graph;
  Behaviours& behaviours;
  Camera& camera;
  AudioSystem& audio;
  Log& log;
  std::vector<SlotId>& playOnLoad;
};
// Creates the objects, then runs `created` on every behaviour in scene order.
void instantiateScene(const SceneTarget& into, const SceneDesc& desc);

}  // namespace eng
