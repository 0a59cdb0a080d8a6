#pragma once
#include <string>

#include "engine/world/behaviour.h"

// The title screen: the title drops in, the tractor drives in and its wheels stop.
class Main_menu : public eng::Behaviour {
 public:
  void started() override;
  void Stop();

  // Where the More button sends the child's parent; the store's web host is a setting.
  static std::string storeHost();
  static std::string storeUrl();

 private:
  void Play_ButtonBtnAction();
  void More_ButtonBtnAction();
  // The two side games, bath time and the garden.
  void Bath_ButtonBtnAction();
  void Garden_ButtonBtnAction();
  // The parents' corner, once a grown-up has answered the gate.
  void Parents_ButtonBtnAction();
  // The sticker board, open to the child.
  void Stickers_ButtonBtnAction();

  ENG_REFLECT(Main_menu, ENG_HANDLER(Stop), ENG_HANDLER(Play_ButtonBtnAction), ENG_HANDLER(More_ButtonBtnAction),
              ENG_HANDLER(Bath_ButtonBtnAction), ENG_HANDLER(Garden_ButtonBtnAction), ENG_HANDLER(Parents_ButtonBtnAction),
              ENG_HANDLER(Stickers_ButtonBtnAction))
};
