#pragma once
#include <string>

#include "engine/world/behaviour.h"

// The sticker board: a place for each sticker a child can earn, and Home. Which stickers are
// earned is kept by the game's settings, which this screen only reads: each kept one pops onto
// its place as the board opens; `earn` puts one on its place, popping in.
class Sticker_board : public eng::Behaviour {
 public:
  void started() override;
  void earn(const std::string& sticker);

 private:
  void Home_buttonBtnAction();

  ENG_REFLECT(Sticker_board, ENG_HANDLER(Home_buttonBtnAction))
};
