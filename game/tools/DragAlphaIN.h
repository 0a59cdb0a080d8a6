#pragma once
#include "game/tools/AlphaDragTool.h"

// Rubbed over its rectangle, fades a sprite in (a sponge bringing up the shine). Stays where it
// is let go.
class DragAlphaIN : public SingleAlphaTool {
 public:
  void pressBegan() override;
  void pressEnded() override;

 protected:
  bool fadesIn() const override { return true; }
  bool drawsOnTop() const override { return false; }

  ENG_REFLECT(DragAlphaIN, ENG_FIELD(minX), ENG_FIELD(minY), ENG_FIELD(maxX), ENG_FIELD(maxY), ENG_FIELD(actionName),
              ENG_FIELD(spr), ENG_FIELD(sound), ENG_FIELD(stars), ENG_FIELD(targetObject))
};
