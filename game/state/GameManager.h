#pragma once
#include <cstdint>

#include "engine/platform/java_bridge.h"

// The game's one process-wide record: created on first use, never reset.
class GameManager {
 public:
  static GameManager& Instance();

  // Opens the bridge to the Android ads class; nothing in the game calls it.
  void loadADObj();
  void loaddefaults() {}

  eng::java::ClassRef adTest;
  eng::java::ObjectRef _adTestObj;
  eng::java::ObjectRef obj;
  int32_t i_SceneNo = 1;

 private:
  GameManager() = default;
  GameManager(const GameManager&) = delete;
  GameManager& operator=(const GameManager&) = delete;
};
