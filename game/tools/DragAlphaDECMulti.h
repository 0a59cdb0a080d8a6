#pragma once
#include <vector>

#include "game/tools/AlphaDragTool.h"

// Fades out up to ten sprites, each where the marker rectSpr passes over the middle half of it
// (a bar of soap over mud spots). A tool named "soap" makes "bubbles" while it is held.
class DragAlphaDECMulti : public AlphaDragTool {
 public:
  static constexpr int kSlots = 10;

  eng::SpriteRef rectSpr;       // its world position is the test point of every slot
  float decreasingValue = 0;    // counter step per rubbing frame; 0 or less never completes
  bool sendObj = false;         // completion messages carry the slot's sprite
  eng::SpriteRef spr1, spr2, spr3, spr4, spr5, spr6, spr7, spr8, spr9, spr10;  // each may be unset

  float alphaVar1 = 0, alphaVar2 = 0, alphaVar3 = 0, alphaVar4 = 0, alphaVar5 = 0, alphaVar6 = 0, alphaVar7 = 0,
        alphaVar8 = 0, alphaVar9 = 0, alphaVar10 = 0;
  bool chk1 = false, chk2 = false, chk3 = false, chk4 = false, chk5 = false, chk6 = false, chk7 = false, chk8 = false,
       chk9 = false, chk10 = false;
  eng::Vec2 setPosOnUP{};  // world x and y where the press began

  // Where the soap itself must be for each slot still to do, in slot order.
  std::vector<Place> openPlaces() const;

  void pressBegan() override;
  void pressDragged() override;
  void pressEnded() override;

 private:
  eng::GameObject bubbles_;  // the one this press started

  ENG_REFLECT(DragAlphaDECMulti, ENG_FIELD(rectSpr), ENG_FIELD(actionName), ENG_FIELD(decreasingValue), ENG_FIELD(spr1),
              ENG_FIELD(spr2), ENG_FIELD(spr3), ENG_FIELD(spr4), ENG_FIELD(spr5), ENG_FIELD(spr6), ENG_FIELD(spr7),
              ENG_FIELD(spr8), ENG_FIELD(spr9), ENG_FIELD(spr10), ENG_FIELD(sound), ENG_FIELD(stars),
              ENG_FIELD(targetObject), ENG_FIELD(sendObj))
};
