#pragma once

#include <ostream>

// The phone and tablet screens the layout, visibility and child tests play at, from squarest to
// widest, and the boxes those tests compare in world units.
namespace test {

struct Shape {
  const char* name;
  int width, height;
};

inline constexpr Shape kShapes[] = {{"4:3", 1024, 768},   {"3:2", 1080, 720},   {"16:10", 1280, 800},
                                    {"16:9", 1280, 720},  {"18:9", 2160, 1080}, {"19.5:9", 2340, 1080},
                                    {"20:9", 2400, 1080}, {"21:9", 2520, 1080}};

struct Rect {
  float x0, y0, x1, y1;
  bool contains(const Rect& r) const { return r.x0 >= x0 && r.x1 <= x1 && r.y0 >= y0 && r.y1 <= y1; }
  bool overlaps(const Rect& r) const { return r.x0 < x1 && r.x1 > x0 && r.y0 < y1 && r.y1 > y0; }
};

inline std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << "[" << r.x0 << ", " << r.x1 << "] x [" << r.y0 << ", " << r.y1 << "]";
}

}  // namespace test
