#pragma once
#include "engine/world/behaviour.h"

// A piece of furniture in front of a corner where the repair puts tools away, for the screen
// shapes whose edge would cut that corner: there it stands with its inner side at `inner`, so what
// the edge would halve goes behind it instead; on every other shape it waits just out of view.
// The corner runs from `inner` out to `outer` (left of `inner` for the left wall); the cover's
// sprite is at least that wide.
class EdgeCover : public eng::Behaviour {
 public:
  float inner = 0;
  float outer = 0;

  void started() override { place(); }
  void frame() override { place(); }

  ENG_REFLECT(EdgeCover, ENG_FIELD(inner), ENG_FIELD(outer))

 private:
  void place();

  // Where it last stood and what for.
  bool placed_ = false;
  float placedEdge_ = 0, placedHalfW_ = 0;
  eng::Vec3 placedAt_{};
};
