#include "engine/gfx/clip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace eng {

namespace {

// How far outside the target a vertex may lie as it is (its fixed-point sums stay far from 2^31
// for targets up to 7680 wide), and the bound kept on area times texel, half the renderer's.
constexpr float kGuard = 2048;
constexpr int64_t kAreaTexelLimit = int64_t(1) << 30;
// Clipped edges lie this far outside the target, so no pixel of it is drawn along them.
constexpr float kClipMargin = 1;
constexpr int kMaxCells = 256;  // along each side

bool finite(const SDL_Vertex& v) {
  return std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.tex_coord.x) &&
         std::isfinite(v.tex_coord.y);
}

uint8_t mix(uint8_t a, uint8_t b, float t) { return static_cast<uint8_t>(std::lround(a + (b - a) * t)); }

SDL_Vertex lerp(const SDL_Vertex& a, const SDL_Vertex& b, float t) {
  SDL_Vertex v;
  v.position = {a.position.x + (b.position.x - a.position.x) * t, a.position.y + (b.position.y - a.position.y) * t};
  v.tex_coord = {a.tex_coord.x + (b.tex_coord.x - a.tex_coord.x) * t, a.tex_coord.y + (b.tex_coord.y - a.tex_coord.y) * t};
  v.color = {mix(a.color.r, b.color.r, t), mix(a.color.g, b.color.g, t), mix(a.color.b, b.color.b, t),
             mix(a.color.a, b.color.a, t)};
  return v;
}

// Where the edge a-b crosses x = at (or y = at), the same whichever way the edge is walked, so
// two cells that share the edge share the point.
SDL_Vertex cross(SDL_Vertex a, SDL_Vertex b, bool vertical, float at) {
  auto key = [&](const SDL_Vertex& v) { return vertical ? v.position.x : v.position.y; };
  if (key(b) < key(a) || (key(b) == key(a) && (vertical ? b.position.y < a.position.y : b.position.x < a.position.x)))
    std::swap(a, b);
  float t = (at - key(a)) / (key(b) - key(a));
  SDL_Vertex v = lerp(a, b, std::clamp(t, 0.0f, 1.0f));
  (vertical ? v.position.x : v.position.y) = at;
  return v;
}

// Keeps the part of the convex polygon on one side of x = at (or y = at): `keepBelow` keeps the
// smaller coordinates.
void clipLine(std::vector<SDL_Vertex>& poly, bool vertical, float at, bool keepBelow) {
  std::vector<SDL_Vertex> out;
  auto inside = [&](const SDL_Vertex& v) {
    float c = vertical ? v.position.x : v.position.y;
    return keepBelow ? c <= at : c >= at;
  };
  for (size_t i = 0; i < poly.size(); ++i) {
    const SDL_Vertex& a = poly[i];
    const SDL_Vertex& b = poly[(i + 1) % poly.size()];
    if (inside(a)) out.push_back(a);
    if (inside(a) != inside(b)) out.push_back(cross(a, b, vertical, at));
  }
  poly.swap(out);
}

void emit(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, std::vector<SDL_Vertex>& vertices,
          std::vector<int>& indices) {
  int base = static_cast<int>(vertices.size());
  vertices.insert(vertices.end(), {a, b, c});
  indices.insert(indices.end(), {base, base + 1, base + 2});
}

struct Target {
  int w, h, texW, texH;
  bool takes(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) const {
    return rendererTakes(a, b, c, w, h, texW, texH);
  }
};

// The renderer scales by the texel coordinates of a triangle's third corner: any turn of the three
// that it takes will do. One it takes in no turn is left out (never so for a cell of the grid).
void triangle(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, const Target& t,
              std::vector<SDL_Vertex>& vertices, std::vector<int>& indices) {
  if (t.takes(a, b, c)) emit(a, b, c, vertices, indices);
  else if (t.takes(b, c, a)) emit(b, c, a, vertices, indices);
  else if (t.takes(c, a, b)) emit(c, a, b, vertices, indices);
}

bool sameColour(const SDL_Color& a, const SDL_Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// The software renderer draws two triangles that make an upright rectangle of one colour as one
// copy of a rectangle, not through its triangle filler: the same test, for the quad's triangles
// 0-1-2 then 0-2-3.
bool drawnAsRectangle(const SDL_Vertex q[4]) {
  const SDL_Vertex* k[3] = {&q[0], &q[2], &q[3]};
  auto topLeft = [&](int a, int b) { return k[a]->position.x <= k[b]->position.x && k[a]->position.y <= k[b]->position.y; };
  auto bottomRight = [&](int a, int b) { return k[a]->position.x >= k[b]->position.x && k[a]->position.y >= k[b]->position.y; };
  int a = topLeft(0, 1) ? (topLeft(0, 2) ? 0 : 2) : (topLeft(1, 2) ? 1 : 2);
  int b = bottomRight(0, 1) ? (bottomRight(0, 2) ? 0 : 2) : (bottomRight(1, 2) ? 1 : 2);
  int c = a != 0 && b != 0 ? 0 : a != 1 && b != 1 ? 1 : 2;
  const SDL_Vertex* prev[3] = {&q[0], &q[1], &q[2]};
  const SDL_Vertex* c2 = prev[0] != k[a] && prev[0] != k[b] ? prev[0] : prev[1] != k[a] && prev[1] != k[b] ? prev[1] : prev[2];
  auto rect = [&](const SDL_Vertex& third) {
    const SDL_FPoint &p0 = k[a]->position, &p1 = k[b]->position, &p2 = third.position;
    return (p0.x == p2.x && p1.y == p2.y) || (p0.y == p2.y && p1.x == p2.x);
  };
  if (!rect(*k[c]) || !rect(*c2)) return false;
  for (int i = 1; i < 4; ++i)
    if (!sameColour(q[i].color, q[0].color)) return false;
  // Its corners become whole pixels for the copy: far from where that conversion fails.
  for (int i = 0; i < 4; ++i)
    if (std::abs(q[i].position.x) > 1e6f || std::abs(q[i].position.y) > 1e6f) return false;
  return true;
}

}  // namespace

bool rendererTakes(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, int targetW, int targetH, int texW,
                   int texH) {
  const SDL_Vertex* v[3] = {&a, &b, &c};
  int64_t x[3], y[3];
  for (int i = 0; i < 3; ++i) {
    if (!finite(*v[i])) return false;
    float px = v[i]->position.x, py = v[i]->position.y;
    if (px < -kGuard || py < -kGuard || px > targetW + kGuard || py > targetH + kGuard) return false;
    // As the renderer takes them: whole pixels, one bit of fraction.
    x[i] = static_cast<int64_t>(static_cast<int>(px)) * 2;
    y[i] = static_cast<int64_t>(static_cast<int>(py)) * 2;
  }
  int64_t area = std::llabs((x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]));
  float u = c.tex_coord.x * static_cast<float>(texW), w = c.tex_coord.y * static_cast<float>(texH);
  if (std::abs(u) > 1e6f || std::abs(w) > 1e6f) return false;
  int64_t texel = std::max(std::llabs(static_cast<int>(u)), std::llabs(static_cast<int>(w)));
  return area * texel < kAreaTexelLimit;
}

void appendQuad(const SDL_Vertex q[4], int targetW, int targetH, int texW, int texH, std::vector<SDL_Vertex>& vertices,
                std::vector<int>& indices) {
  for (int i = 0; i < 4; ++i)
    if (!finite(q[i])) return;
  Target target{targetW, targetH, texW, texH};
  if (drawnAsRectangle(q) || (target.takes(q[0], q[1], q[2]) && target.takes(q[0], q[2], q[3]))) {
    int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), q, q + 4);
    for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(base + k);
    return;
  }
  // The quad is a parallelogram (an affine image of its picture): a point of it is
  // q0 + s (q1 - q0) + t (q3 - q0), and so are its texture coordinates.
  double x0 = q[0].position.x, y0 = q[0].position.y;
  double ex = q[1].position.x - x0, ey = q[1].position.y - y0, fx = q[3].position.x - x0, fy = q[3].position.y - y0;
  double det = ex * fy - ey * fx;
  if (!(std::abs(det) > 1e-9)) return;  // seen edge-on: nothing to draw
  float lo = -kClipMargin, right = static_cast<float>(targetW) + kClipMargin,
        bottom = static_cast<float>(targetH) + kClipMargin;
  // The part of (s, t) that the target sees, from its corners taken back through the quad.
  double s0 = 1, s1 = 0, t0 = 1, t1 = 0;
  for (float cx : {lo, right})
    for (float cy : {lo, bottom}) {
      double dx = cx - x0, dy = cy - y0;
      double s = (dx * fy - dy * fx) / det, t = (ex * dy - ey * dx) / det;
      s0 = std::min(s0, s), s1 = std::max(s1, s), t0 = std::min(t0, t), t1 = std::max(t1, t);
    }
  s0 = std::max(s0, 0.0), s1 = std::min(s1, 1.0), t0 = std::max(t0, 0.0), t1 = std::min(t1, 1.0);
  if (!(s0 < s1 && t0 < t1)) return;  // wholly outside
  auto at = [&](double s, double t) {
    SDL_Vertex v;
    v.position = {static_cast<float>(x0 + s * ex + t * fx), static_cast<float>(y0 + s * ey + t * fy)};
    v.tex_coord = {static_cast<float>(q[0].tex_coord.x + s * (q[1].tex_coord.x - q[0].tex_coord.x) +
                                      t * (q[3].tex_coord.x - q[0].tex_coord.x)),
                   static_cast<float>(q[0].tex_coord.y + s * (q[1].tex_coord.y - q[0].tex_coord.y) +
                                      t * (q[3].tex_coord.y - q[0].tex_coord.y))};
    v.color = q[0].color;  // one colour per quad, as the game draws them
    return v;
  };
  // A grid over that part whose cells the renderer takes as they are, sharing their corners, so
  // no seam opens between them; cells across the target's edge are clipped just outside it.
  double sideS = std::hypot(ex, ey) * (s1 - s0), sideT = std::hypot(fx, fy) * (t1 - t0);
  double texel = std::max({texW, texH, 1});
  double cell = std::sqrt(static_cast<double>(kAreaTexelLimit) / (4 * texel) / 2);
  int n = static_cast<int>(std::clamp(std::ceil(sideS / cell), 1.0, double(kMaxCells)));
  int m = static_cast<int>(std::clamp(std::ceil(sideT / cell), 1.0, double(kMaxCells)));
  std::vector<SDL_Vertex> grid(static_cast<size_t>((n + 1) * (m + 1)));
  for (int j = 0; j <= m; ++j)
    for (int i = 0; i <= n; ++i)
      grid[static_cast<size_t>(j * (n + 1) + i)] = at(s0 + (s1 - s0) * i / n, t0 + (t1 - t0) * j / m);
  std::vector<SDL_Vertex> poly;
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < n; ++i) {
      auto g = [&](int di, int dj) { return grid[static_cast<size_t>((j + dj) * (n + 1) + i + di)]; };
      poly = {g(0, 0), g(1, 0), g(1, 1), g(0, 1)};
      bool inside = true;
      for (const SDL_Vertex& v : poly)
        inside &= v.position.x >= lo && v.position.x <= right && v.position.y >= lo && v.position.y <= bottom;
      if (!inside) {
        clipLine(poly, true, lo, false);
        clipLine(poly, true, right, true);
        clipLine(poly, false, lo, false);
        clipLine(poly, false, bottom, true);
      }
      for (size_t k = 1; k + 1 < poly.size(); ++k) triangle(poly[0], poly[k], poly[k + 1], target, vertices, indices);
    }
}

}  // namespace eng
