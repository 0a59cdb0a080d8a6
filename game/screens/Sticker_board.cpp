#include "game/screens/Sticker_board.h"

#include "engine/tween/tween.h"
#include "engine/world/tweens.h"
#include "engine/world/world.h"

using eng::tween::Args;
using eng::tween::Ease;

void Sticker_board::earn(const std::string& sticker) {
  eng::GameObject s = find("Sticker_" + sticker);
  eng::tween::scaleTo(s, Args().x(1).y(1).z(1).time(0.5f).ease(Ease::easeOutBack));
}

void Sticker_board::Home_buttonBtnAction() { loadScene(0); }
