#pragma once
#include "engine/world/behaviour.h"

// A side game's screen (the bath, the garden): once the child is done, Replay and Home come up,
// spinning, and come to rest upright. Replay plays the same game again; Home goes to the title.
class SideGame : public eng::Behaviour {
 protected:
  explicit SideGame(const char* scene) : scene_(scene) {}

  void hideEndButtons() const;
  void showEndButtons() const;

  // The screens list these in their own tables, as their buttons' handlers.
  void Home_buttonBtnAction();
  void Replay_buttonBtnAction();

 private:
  const char* scene_;  // the build list's name of the screen's scene
};
