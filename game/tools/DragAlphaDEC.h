#pragma once
#include "game/tools/AlphaDragTool.h"

// Rubbed over its rectangle, fades a sprite out (a towel drying the tractor). Drawn on top while
// held; snaps back to where the press began when let go.
class DragAlphaDEC : public SingleAlphaTool {
 public:
  // One return point for the whole class; each press overwrites it before its release reads it.
  static inline eng::Vec2 setPosOnUP{};

  void pressBegan() override;
  void pressEnded() override;

 protected:
  bool fadesIn() const override { return false; }

  ENG_REFLECT(DragAlphaDEC, ENG_FIELD(minX), ENG_FIELD(minY), ENG_FIELD(maxX), ENG_FIELD(maxY), ENG_FIELD(actionName),
              ENG_FIELD(spr), ENG_FIELD(sound), ENG_FIELD(stars), ENG_FIELD(targetObject))
};
