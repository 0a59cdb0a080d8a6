#pragma once
// The one game world a fuzz target feeds, made on first use and kept for the process: building a
// world per input would spend the run on start-up instead of on the inputs.
#include <cstdio>
#include <cstdlib>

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
    eng::Result<eng::BuildList> list = eng::BuildList::load(WRENCHY_ASSET_DIR);
    if (!list) {
      std::fprintf(stderr, "%s\n", list.error.c_str());
      std::abort();  // the game's own list: a fault of the build, not of an input
    }
    w->scenes().setBuildList(std::move(list.value));
    return w;
  }();
  return *world;
}
