// Logic per frame of a scene copied 1x / 10x / 100x / 1000x in one world, beside the floor: the
// same number of running tweens stepped as plain arrays. Headless, no drawing, a fixed 1/60 s step.
// The copies are made past a scene file's limits on colliders, to see how the engine grows.
//
//   wrenchy_logic --assets DIR [--scene FILE] [--frames N] [--copies 1,10,100,1000]
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/tween/tween.h"
#include "engine/world/scene_file.h"
#include "engine/world/world.h"
#include "game/common.h"

namespace {

constexpr double kStep = 1.0 / 60;

long long nowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

double median(std::vector<long long> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : static_cast<double>(v[v.size() / 2]);
}

// Each copy beside the last: copies stacked in one place would make every collider touch every
// other copy's, which no scene does. In rows of 32, well inside the range a scene file may place things.
eng::SceneDesc shifted(const eng::SceneDesc& scene, int copy) {
  constexpr float kApart = 40;
  eng::SceneDesc out = scene;
  for (auto& o : out.objects) {
    o.position.x += kApart * static_cast<float>(copy % 32);
    o.position.y += kApart * static_cast<float>(copy / 32);
  }
  return out;
}

// The floor: n looping position tweens with an ease, as plain arrays.
double floorNs(size_t n, int frames) {
  std::vector<float> fx(n), fy(n), tx(n), ty(n), px(n), py(n), elapsed(n);
  for (size_t i = 0; i < n; ++i) {
    fx[i] = 0.01f * static_cast<float>(i % 100);
    tx[i] = 1.0f + static_cast<float>(i % 7);
    ty[i] = 2.0f;
    elapsed[i] = 0.1f * static_cast<float>(i % 10);
  }
  std::vector<long long> times;
  for (int f = 0; f < frames; ++f) {
    long long t0 = nowNs();
    for (size_t i = 0; i < n; ++i) {
      float t = elapsed[i] + static_cast<float>(kStep);
      if (t >= 2.0f) t -= 2.0f;
      elapsed[i] = t;
      float e = 1 - std::pow(2.0f, -10 * t / 2.0f);
      px[i] = fx[i] + (tx[i] - fx[i]) * e;
      py[i] = fy[i] + (ty[i] - fy[i]) * e;
    }
    times.push_back(nowNs() - t0);
    volatile float sink = px[n ? n - 1 : 0] + py[n ? n / 2 : 0];
    (void)sink;
  }
  return median(times);
}

}  // namespace

int main(int argc, char** argv) {
  std::string assets = ".", sceneFile = "scenes/menu.json";
  int frames = 240;
  std::vector<int> copies = {1, 10, 100, 1000};
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i], v = argv[i + 1];
    if (a == "--assets") assets = v;
    else if (a == "--scene") sceneFile = v;
    else if (a == "--frames") frames = std::max(1, std::atoi(v.c_str()));
    else if (a == "--copies") {
      copies.clear();
      std::stringstream ss(v);
      for (std::string part; std::getline(ss, part, ',');) copies.push_back(std::max(1, std::atoi(part.c_str())));
    } else {
      std::fprintf(stderr, "usage: wrenchy_logic --assets DIR [--scene FILE] [--frames N] [--copies 1,10,...]\n");
      return 2;
    }
  }
  std::ifstream in(assets + "/" + sceneFile);
  if (!in) {
    std::fprintf(stderr, "wrenchy_logic: cannot read %s/%s\n", assets.c_str(), sceneFile.c_str());
    return 1;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  game::Game game;  // offline: no ads
  eng::Result<eng::SceneDesc> scene = eng::parseScene(sceneFile, text, game.registry, assets);
  if (!scene) {
    std::fprintf(stderr, "wrenchy_logic: %s\n", scene.error.c_str());
    return 1;
  }
  for (int n : copies) {
    std::unique_ptr<eng::World> made;
    try {
      made = game::makeWorld(game, {assets, 1});
    } catch (const eng::SceneError& e) {
      std::fprintf(stderr, "wrenchy_logic: %s\n", e.what());
      return 1;
    }
    eng::World& world = *made;
    world.scenes().loadSceneJson(text, sceneFile);
    world.step(kStep);
    // The other copies join the loaded scene at once, made as a scene file's objects are: a file
    // holding them all would pass a scene's limits on colliders (a thousand workshops hold 11,000).
    for (int c = 1; c < n && world.graph().objectCount() > 0; ++c) eng::instantiateScene(world, shifted(scene.value, c));
    if (world.graph().objectCount() == 0) {
      for (auto& l : world.log().lines())
        if (l.level == eng::LogLevel::Error) std::fprintf(stderr, "wrenchy_logic: %s\n", l.text.c_str());
      std::fprintf(stderr, "wrenchy_logic: %d copies of %s did not load\n", n, sceneFile.c_str());
      return 1;
    }
    // A second in, so every start-up tween and sequence is running.
    for (int f = 0; f < 60; ++f) world.step(kStep);
    std::vector<long long> times;
    size_t tweens = 0;
    for (int f = 0; f < frames; ++f) {
      long long t0 = nowNs();
      world.step(kStep);
      times.push_back(nowNs() - t0);
      tweens = std::max(tweens, world.tweens().count());
    }
    double ours = median(times), floor = floorNs(std::max<size_t>(tweens, 1), frames);
    std::printf("logic copies %d objects %zu tweens %zu frame-ns %.0f floor-ns %.0f\n", n, world.graph().objectCount(), tweens,
                ours, floor);
    std::fflush(stdout);
  }
  return 0;
}
