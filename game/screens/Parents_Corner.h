#pragma once
#include "engine/world/behaviour.h"

// The parents' corner, past the grown-ups' gate from the title: the music and sound effects
// switches (at once, and kept), how many stickers are earned with a button that clears them, a
// short note on privacy, the version, and Back to the title.
class Parents_Corner : public eng::Behaviour {
 public:
  void started() override;
  // The game's version as the panel shows it.
  static const char* version();

 private:
  void show();
  void Music_SwitchBtnAction();
  void Sounds_SwitchBtnAction();
  void Stickers_ClearBtnAction();
  void Back_buttonBtnAction();

  ENG_REFLECT(Parents_Corner, ENG_HANDLER(Music_SwitchBtnAction), ENG_HANDLER(Sounds_SwitchBtnAction),
              ENG_HANDLER(Stickers_ClearBtnAction), ENG_HANDLER(Back_buttonBtnAction))
};
