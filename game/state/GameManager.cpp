/*
 * Builds the process-wide record on first use and can fetch object references from the Android ads
 * class over the Java bridge.
 */
#include "game/state/GameManager.h"

GameManager& GameManager::Instance() {
  static GameManager* instance = new GameManager();  // lives until the process ends
  return *instance;
}

void GameManager::loadADObj() {
  auto& bridge = eng::java::bridge();
  adTest = bridge.findClass("com.vorlane.quillmere.AdsClass");
  _adTestObj = bridge.callStatic(adTest, "instance");
  obj = bridge.staticField(adTest, "_instance");
}
