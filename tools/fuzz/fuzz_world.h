#pragma once
// The one game world a fuzz target feeds, made on first use and kept for the process: building a
// world per input would spend the run on start-up instead of on the inputs.
#include "engine/world/world.h"
#include "game/common.h"

inline eng::World& fuzzWorld() {
  static game::Game game;  // offline: the inputs are scenes, not ads
  static eng::World* world = game::makeWorld(game, {WRENCHY_ASSET_DIR, 1}).release();
  return *world;
}
