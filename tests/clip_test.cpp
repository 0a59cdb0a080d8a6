// Textured quads kept inside what the software renderer's triangle filler takes: the pure clip
// and cut as a table, then large turned sprites and particles drawn through the real renderer.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/fx/particles.h"
#include "engine/gfx/clip.h"
#include "engine/gfx/display.h"
#include "engine/world/world.h"
#include "tests/support/headless_world.h"

namespace {

constexpr int kW = 1280, kH = 720;

// A parallelogram with its picture's corners, colour and texture coordinates as the game gives them.
struct Quad {
  SDL_Vertex v[4];
};
Quad turned(float cx, float cy, float w, float h, float degrees) {
  float a = degrees * 3.14159265f / 180, c = std::cos(a), s = std::sin(a);
  const float x[4] = {-w / 2, w / 2, w / 2, -w / 2}, y[4] = {-h / 2, -h / 2, h / 2, h / 2};
  const float u[4] = {0, 1, 1, 0}, t[4] = {0, 0, 1, 1};
  Quad q;
  for (int k = 0; k < 4; ++k) q.v[k] = {{cx + x[k] * c - y[k] * s, cy + x[k] * s + y[k] * c}, {255, 255, 255, 255}, {u[k], t[k]}};
  return q;
}

double area(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) {
  return std::abs((double(b.position.x) - a.position.x) * (double(c.position.y) - a.position.y) -
                  (double(b.position.y) - a.position.y) * (double(c.position.x) - a.position.x)) /
         2;
}

// The renderer's own sums for a triangle (whole pixels, one bit of fraction, 32-bit area times
// the third corner's texel), written out apart from the code under test.
bool fitsRenderer(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, int texW, int texH) {
  auto fx = [](float v) { return int64_t(int(v)) * 2; };
  int64_t cross = (fx(b.position.x) - fx(a.position.x)) * (fx(c.position.y) - fx(a.position.y)) -
                  (fx(b.position.y) - fx(a.position.y)) * (fx(c.position.x) - fx(a.position.x));
  int64_t texel = std::max(std::llabs(int(c.tex_coord.x * texW)), std::llabs(int(c.tex_coord.y * texH)));
  return std::llabs(cross) * texel < (int64_t(1) << 31);
}

// Where the quad maps a screen point in its picture (an affine map through three corners).
SDL_FPoint uvAt(const Quad& q, SDL_FPoint p) {
  double ex = q.v[1].position.x - q.v[0].position.x, ey = q.v[1].position.y - q.v[0].position.y;
  double fx = q.v[3].position.x - q.v[0].position.x, fy = q.v[3].position.y - q.v[0].position.y;
  double det = ex * fy - ey * fx, dx = p.x - q.v[0].position.x, dy = p.y - q.v[0].position.y;
  double s = (dx * fy - dy * fx) / det, t = (ex * dy - ey * dx) / det;
  return {float(q.v[0].tex_coord.x + s * (q.v[1].tex_coord.x - q.v[0].tex_coord.x) + t * (q.v[3].tex_coord.x - q.v[0].tex_coord.x)),
          float(q.v[0].tex_coord.y + s * (q.v[1].tex_coord.y - q.v[0].tex_coord.y) + t * (q.v[3].tex_coord.y - q.v[0].tex_coord.y))};
}

}  // namespace

TEST(Clip, AQuadTheRendererTakesGoesInUnchangedAndAnyOtherIsClippedAndCutSoItDoes) {
  struct Case {
    const char* what;
    Quad quad;
    int tex;
    bool unchanged;
    double seen;  // its area inside the target, in square pixels (0 when it is unchanged)
  } cases[] = {
      {"a small turned quad", turned(640, 360, 200, 100, 30), 256, true, 0},
      {"an upright quad larger than the target (copied as a rectangle)", turned(640, 360, 3000, 2000, 0), 2048, true, 0},
      {"a 10 x 6 sprite under a camera turned by a degree", turned(640, 360, 720, 432, 1), 720, false, 720.0 * 432},
      {"a large turned particle", turned(640, 360, 900, 900, 37), 1024, false, -1},
      {"a turned quad far larger than the target", turned(640, 360, 1e6f, 1e6f, 20), 2048, false, (kW + 2.0) * (kH + 2)},
      {"a turned quad wholly off to the left", turned(-5000, 360, 800, 800, 45), 2048, false, 0},
      {"a long thin turned quad with its ends far off", turned(640, 360, 6e7f, 100, 0.001f), 512, false, (kW + 2.0) * 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    eng::appendQuad(c.quad.v, kW, kH, c.tex, c.tex, vertices, indices);
    if (c.unchanged) {
      ASSERT_EQ(vertices.size(), 4u);
      EXPECT_EQ(indices, (std::vector<int>{0, 1, 2, 0, 2, 3}));
      for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(vertices[k].position.x, c.quad.v[k].position.x);
        EXPECT_EQ(vertices[k].position.y, c.quad.v[k].position.y);
      }
      continue;
    }
    ASSERT_EQ(indices.size() % 3, 0u);
    double sum = 0;
    for (size_t i = 0; i < indices.size(); i += 3) {
      const SDL_Vertex &a = vertices[indices[i]], &b = vertices[indices[i + 1]], &d = vertices[indices[i + 2]];
      EXPECT_TRUE(fitsRenderer(a, b, d, c.tex, c.tex)) << "triangle " << i / 3;
      sum += area(a, b, d);
      for (const SDL_Vertex* v : {&a, &b, &d}) {
        // Near the target, and showing the part of the picture that belongs there.
        EXPECT_GE(v->position.x, -2.0f);
        EXPECT_LE(v->position.x, kW + 2.0f);
        EXPECT_GE(v->position.y, -2.0f);
        EXPECT_LE(v->position.y, kH + 2.0f);
        SDL_FPoint uv = uvAt(c.quad, v->position);
        EXPECT_NEAR(v->tex_coord.x, uv.x, 1e-3) << v->position.x << ", " << v->position.y;
        EXPECT_NEAR(v->tex_coord.y, uv.y, 1e-3) << v->position.x << ", " << v->position.y;
      }
    }
    if (c.seen >= 0) EXPECT_NEAR(sum, c.seen, c.seen * 1e-3 + 1);
    else EXPECT_GT(sum, 0);
  }
}

TEST(Clip, AQuadWithACornerThatIsNoNumberAddsNothing) {
  for (float bad : {NAN, INFINITY, -INFINITY}) {
    Quad q = turned(640, 360, 200, 200, 10);
    q.v[2].position.x = bad;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    eng::appendQuad(q.v, kW, kH, 256, 256, vertices, indices);
    EXPECT_TRUE(indices.empty()) << bad;
  }
}

// The faults themselves: each of these ended the game inside the renderer's geometry call.
TEST(Clip, LargeTurnedSpritesAndParticlesAreDrawnWithoutReadingOutsideTheirPicture) {
  struct Case {
    const char* what;
    int w, h;
    eng::Vec2 size;  // a sprite under a camera turned by a degree about its view, or 0
    float particle;  // else a turned particle of this size in a plain 2D scene
  } cases[] = {
      {"a 10 x 6 sprite at 1280 x 720", 1280, 720, {10, 6}, 0},
      {"a 9.4 x 5 sprite at 1280 x 720", 1280, 720, {9.4f, 5}, 0},
      {"a 10 x 6 sprite at 2560 x 1440", 2560, 1440, {10, 6}, 0},
      {"a 60 x 40 sprite at 1280 x 720", 1280, 720, {60, 40}, 0},
      {"a particle of size 10 at 1280 x 720", 1280, 720, {}, 10},
      {"a particle of size 3 at 2560 x 1440", 2560, 1440, {}, 3},
  };
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::Registry registry;
    eng::World world(registry, eng::WorldConfig{WRENCHY_TEST_DATA_DIR, 1});
    eng::DisplayOptions options;
    options.window = false;
    options.softwareRenderer = true;
    options.width = c.w;
    options.height = c.h;
    auto display = eng::Display::open(options, WRENCHY_TEST_DATA_DIR, world.log()).value;
    ASSERT_NE(display, nullptr);
    eng::GameObject o = world.graph().createObject("big");
    if (c.particle == 0) {
      world.camera().rotation = {0, 0, 1};
      auto s = std::make_unique<eng::Sprite>();
      s->image = "images/red_square.svg";
      s->size = c.size;
      world.graph().data(o.id())->sprite = std::move(s);
    } else {
      auto e = std::make_unique<eng::ParticleEmitter>();
      e->image = "images/red_square.svg";
      e->burst = 3;
      e->emissionRate = 0;
      e->speed = 0;
      e->gravity = {};
      e->lifetime = 5;
      e->startSize = e->endSize = c.particle;
      e->startColor = e->endColor = {1, 1, 1, 1};
      eng::ParticleEmitter& em = *e;
      world.graph().data(o.id())->particles = std::move(e);
      eng::Random random(3);
      em.play();
      eng::ParticleSystem::step(em, 0.01f, {}, random);
      ASSERT_EQ(em.live().size(), 3u);
    }
    display->render(world);
    eng::Image frame = display->capture();
    ASSERT_EQ(frame.width, c.w);
    // The picture covers the middle of the view.
    const uint8_t* p = frame.rgba.data() + (size_t(c.h / 2) * c.w + c.w / 2) * 4;
    EXPECT_GT(p[0], 200);
    EXPECT_LT(p[1], 40);
    EXPECT_LT(p[2], 40);
  }
}
