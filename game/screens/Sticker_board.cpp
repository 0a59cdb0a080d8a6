#include "game/screens/Sticker_board.h"

#include "engine/world/preferences.h"
#include "engine/world/tweens.h"
#include "engine/world/world.h"

using eng::tween::Args;
using eng::tween::Ease;

// Every sticker kept pops onto its place, one after another; a name this board has no place
// for (from a record written by hand) is passed over.
void Sticker_board::started() {
  float delay = 0;
  for (const std::string& sticker : world().preferences().keepsakes().stickers) {
    eng::GameObject s = world().graph().find("Sticker_" + sticker);
    if (!s.alive()) continue;
    eng::tween::scaleTo(s, Args().x(1).y(1).z(1).time(0.5f).delay(delay).ease(Ease::easeOutBack));
    delay += 0.12f;
  }
}

void Sticker_board::earn(const std::string& sticker) {
  eng::GameObject s = find("Sticker_" + sticker);
  eng::tween::scaleTo(s, Args().x(1).y(1).z(1).time(0.5f).ease(Ease::easeOutBack));
}

void Sticker_board::Home_buttonBtnAction() { loadScene(0); }
