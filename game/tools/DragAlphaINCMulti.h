#pragma once
#include <optional>
#include <vector>

#include "game/tools/AlphaDragTool.h"

// Nine sprites under a brush: slots 1 to 3 fade in (new paint), 4 to 9 fade out (rust). Slots 1
// and 2 are tested at the marker rectSpr, the others at the tool itself; slot 3 steps faster.
class DragAlphaINCMulti : public AlphaDragTool {
 public:
  static constexpr int kSlots = 9;

  eng::SpriteRef rectSpr;  // test point of slots 1 and 2
  bool sendObj = false;    // slot 1's completion message carries its sprite
  eng::SpriteRef spr1, spr2, spr3, spr4, spr5, spr6, spr7, spr8, spr9;  // each may be unset

  float alphaVar1 = 0, alphaVar2 = 0, alphaVar3 = 0, alphaVar4 = 0, alphaVar5 = 0, alphaVar6 = 0, alphaVar7 = 0,
        alphaVar8 = 0, alphaVar9 = 0;
  bool chk1 = false, chk2 = false, chk3 = false, chk4 = false, chk5 = false, chk6 = false, chk7 = false, chk8 = false,
       chk9 = false;
  eng::Vec2 setPosOnUP{};  // local x and y where the press began

  // Where the brush itself must be for the first slot not yet done to count (slots 1 and 2 count
  // at the marker), or none once every slot is done: what the hand shows next.
  std::optional<eng::Vec3> nextPlace() const;
  // Where the brush itself must be for each slot still to do, in slot order.
  std::vector<Place> openPlaces() const;

  void pressBegan() override;
  void pressDragged() override;
  void pressEnded() override;

 private:
  ENG_REFLECT(DragAlphaINCMulti, ENG_FIELD(rectSpr), ENG_FIELD(actionName), ENG_FIELD(spr1), ENG_FIELD(spr2),
              ENG_FIELD(spr3), ENG_FIELD(spr4), ENG_FIELD(spr5), ENG_FIELD(spr6), ENG_FIELD(spr7), ENG_FIELD(spr8),
              ENG_FIELD(spr9), ENG_FIELD(sound), ENG_FIELD(stars), ENG_FIELD(targetObject), ENG_FIELD(sendObj))
};
