/*
 * Shows and hides a side game's end buttons by scale, and answers their presses with a scene load:
 * number 0 for Home, the name in scene_ for Replay.
 */
#include "game/screens/SideGame.h"

#include "engine/world/behaviours.h"
#include "engine/world/world.h"
#include "game/screens/ComeToRest.h"
#include "game/screens/TweenEffects.h"
#include "game/screens/shown.h"

namespace {

constexpr const char* kEndButtons[] = {"Replay_button", "BigHome_button"};

}  // namespace

void SideGame::hideEndButtons() const {
  for (const char* name : kEndButtons) game::hide(find(name));
}

void SideGame::showEndButtons() const {
  for (const char* name : kEndButtons) {
    eng::GameObject b = find(name);
    game::show(b);
    // Each call adds both behaviours afresh, so call this once per finished game.
    b.addBehaviour<Rotation>();
    b.addBehaviour<ComeToRest>();  // upright again once the spin has run out
  }
}

void SideGame::Home_buttonBtnAction() { loadScene(0); }

void SideGame::Replay_buttonBtnAction() { loadScene(scene_); }
