#pragma once
// The one game world a fuzz target feeds, made on first use and kept for the process: building a
// world per input would spend the run on start-up instead of on the inputs.
#include "adnet/networks.h"
#include "engine/world/registry.h"
#include "engine/world/world.h"
#include "game/registry.h"

inline eng::World& fuzzWorld() {
  static adnet::Networks networks;  // offline: the inputs are scenes, not ads
  static eng::Registry registry = [] {
    eng::Registry r;
    game::registerBehaviours(r, networks);
    return r;
  }();
  static eng::World* world = [] {
    auto* w = new eng::World(registry, {WRENCHY_ASSET_DIR, 1});
    w->scenes().setBuildList(eng::BuildList::load(WRENCHY_ASSET_DIR));
    return w;
  }();
  return *world;
}
