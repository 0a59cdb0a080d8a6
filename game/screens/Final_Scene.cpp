/*
 * Dresses the tractor, starts the scrolling scenery and effects, and brings up the captions and
 * buttons from a timed sequence. The scroller then drives itself, as one copy's arrival calls the
 * handler that starts the next leg. The ad controller, if there is one, is told of the celebration
 * on entry and again on leaving.
 */
#include "game/screens/Final_Scene.h"

#include "engine/world/behaviours.h"
#include "game/ads/AdController.h"
#include "game/screens/ComeToRest.h"
#include "game/screens/TweenEffects.h"
#include "game/screens/shown.h"
#include "game/state/TractorCoat.h"

namespace {
}  // namespace

void Final_Scene::started() {
  coat::paint(world());
  game::hide(find("Home_button"));
  game::hide(find("Text"));
  game::hide(find("name"));
  // Rotation goes on ahead of ComeToRest, which begins its turn when it finds no spin running and
  // drops out if one starts later.
  find("Home_button").addBehaviour<Rotation>();
  find("Replay_button").addBehaviour<Rotation>();
  // Once the spin has run out they turn back upright.
  find("Home_button").addBehaviour<ComeToRest>();
  find("Replay_button").addBehaviour<ComeToRest>();
  game::hide(find("Replay_button"));
  kickOff();
  find("Particcles1").particles().sortingOrder = 50;
  find("Particcles").particles().sortingOrder = 50;
  find("Particcles").particles().play();
  find("ParticlesSound").sound().play();
  find("Particcles1").particles().play();
  startSequence("delay", delay());
  if (AdController* ads = AdController::Instance().get()) {
    ads->Celebrating(true);
    ads->ShowBInterstitial();
  }
}

void Final_Scene::destroyed() {
  if (AdController* ads = AdController::Instance().get()) ads->Celebrating(false);
}

eng::Task Final_Scene::delay() {
  co_await eng::seconds(3);
  for (const char* name : {"Home_button", "Replay_button", "Text", "name"}) game::show(find(name));
}

void Final_Scene::Home_buttonBtnAction() { loadScene(0); }
void Final_Scene::Replay_buttonBtnAction() { loadScene(1); }
