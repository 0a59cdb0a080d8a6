/*
 * Runs the repair as a chain in which each finished task unlocks the next button. A pressed task
 * button locks itself, brings its tool in and gives it a Drag. The wash then finishes inside Drag,
 * while the weld trigger, the pump and the bottle each start a timed sequence here that puts the
 * tool away and marks the task done. The oil sequence hands over to a last one that brings in the
 * Next button and repaints the tractor.
 */
#include "game/workshop/Repair_Scene.h"

#include <string>

#include "engine/world/preferences.h"
#include "engine/world/world.h"
#include "game/ads/AdController.h"
#include "game/screens/StickerFlight.h"
#include "game/screens/TweenEffects.h"
#include "game/state/TractorCoat.h"
#include "game/workshop/Drag.h"
#include "game/workshop/put_away.h"
#include "game/workshop/workshop.h"

using eng::GameObject;
using namespace workshop;

namespace {
// White, so raising the alpha alone brings a sprite up in its own colours.
constexpr eng::Color kClear{1, 1, 1, 0};
}

Repair_Scene& Repair_Scene::on(eng::World& world) {
  GameObject holder = world.graph().find("Repair_Scene");
  auto* screen = holder.behaviour<Repair_Scene>();
  if (!screen) throw eng::NullReference("no Repair_Scene behaviour on \"" + holder.name() + "\"");
  return *screen;
}

void Repair_Scene::started() {
  coat::paint(world());
  unlock(find("Washbutton"));
  lock(find("Weldingbutton"));
  lock(find("AirpumpButton"));
  lock(find("EngineOilbutton"));
  GameObject clean = find("CleanTractor");
  // This alpha is the wash progress itself: Drag::towel reads it, adds 0.005 per rubbing frame and
  // finishes once it reaches 1, after about 200 frames. The three children are faded in along with
  // it.
  clean.sprite().color = kClear;
  for (int i = 0; i < 3; ++i) clean.child(i).sprite().color = kClear;
  hide(find("Flame"));
  hide(find("WeldFlame"));
  hide(find("engineplate"));
  hide(find("Oilbottle"));
  find("oildrops").particles().sortingOrder = 15;
  find("Starsparticles").particles().sortingOrder = 35;
  hide(find("LoadingBar"));
  find("StarsParticles").particles().sortingOrder = 130;
  // Three separate objects despite the near-identical names: the first serves the wash and the
  // weld, the second the pump, the third the oil.
  hide(find("arrow"));
  hide(find("Arrow"));
  hide(find("Arrrow"));
  // Made transparent but still in use: Drag::pump tests the pump against this sprite's bounds.
  find("Sprite").sprite().color = kClear;
  if (AdController* ads = AdController::Instance().get()) ads->ShowBInterstitial();
}

void Repair_Scene::WashbuttonBtnAction() {
  show(find("arrow"));
  stopSpin(find("Washbutton"));
  moveTo(find("Towel"), {1.22338f, 0.8433165f, 0}, 1);
  lock(find("Washbutton"));
  // From here the towel follows the finger, until Drag::towel removes the behaviour at the end of
  // the wash.
  find("Towel").addBehaviour<Drag>();
}

void Repair_Scene::WeldingbuttonBtnAction() {
  show(find("arrow"));
  stopSpin(find("Weldingbutton"));
  lock(find("Weldingbutton"));
  moveTo(find("WeldingInstrument"), {4.406555f, -3.000018f, 0}, 1);
  find("WeldingInstrument").addBehaviour<Drag>();
}

void Repair_Scene::AirpumpButtonBtnAction() {
  show(find("Arrow"));
  lock(find("AirpumpButton"));
  stopSpin(find("AirpumpButton"));
  moveTo(find("Pump"), {-2.093933f, -1.530887f, 0}, 1);
  find("Pump").addBehaviour<Drag>();
}

void Repair_Scene::EngineOilbuttonBtnAction() {
  lock(find("EngineOilbutton"));
  stopSpin(find("EngineOilbutton"));
  show(find("Arrrow"));
  moveTo(find("bottle"), {-0.3570611f, 0.2720469f, 0}, 1);
  show(find("engineplate"));
  // The bar only appears here; its animation starts when Drag::bottle finds the bottle in place.
  show(find("LoadingBar"));
  find("bottle").addBehaviour<Drag>();
}

void Repair_Scene::Next_buttonBtnAction() { loadScene(3); }
void Repair_Scene::Back_buttonBtnAction() { loadScene(1); }

void Repair_Scene::wait() { startSequence("delay", delay()); }
void Repair_Scene::showtyres() { startSequence("MOve", MOve()); }
void Repair_Scene::Baar() { startSequence("Loading", Loading()); }

eng::Task Repair_Scene::delay() {
  co_await eng::seconds(7);
  // Ends the sound that CollisionScript started when the weld began; its flame goes out below.
  find("Weldersound").sound().stop();
  hide(find("arrow"));
  moveTo(find("WeldingInstrument"), workshop::kTorchPutAway, 1);
  find("Starsparticles").particles().play();
  find("ParticlesSound").sound().play();
  unlock(find("AirpumpButton"));
  markDone(find("Weldingbutton"));
  earn("weld");
  hide(find("WeldFlame"));
}

eng::Task Repair_Scene::MOve() {
  co_await eng::seconds(5);
  find("Airfilingsound").sound().stop();
  // Drag::pump has already removed the pump's Drag, so the finger cannot pull against this move.
  moveTo(find("Pump"), workshop::kPumpPutAway, 1);
  hide(find("Arrow"));
  unlock(find("EngineOilbutton"));
  markDone(find("AirpumpButton"));
  earn("pump");
}

eng::Task Repair_Scene::Loading() {
  co_await eng::seconds(14);
  find("oildrops").particles().stop();
  find("LoadingBar").animator().stop();
  find("Dropsound").sound().stop();
  // Drag::bottle hid this bottle when the pouring began, so it travels unseen until movement()
  // shows it again.
  moveTo(find("bottle"), workshop::kBottlePutAway, 1);
  // Runs on by itself, so its steps come two seconds after this one, 16 seconds after the pouring
  // began.
  startSequence("movement", movement());
  markDone(find("EngineOilbutton"));
  earn("oil");
}

eng::Task Repair_Scene::movement() {
  co_await eng::seconds(2);
  show(find("bottle"));
  moveTo(find("Oilbottle"), workshop::kPouredBottlePutAway, 1);
  find("StarsParticles").particles().play();
  find("ParticlesSound").sound().play();
  moveTo(find("Next_button"), {4.043655f, -2.539344f, 0}, 5);
  find("Next_button").addBehaviour<ButtonEffect>();
  // All four done: the whole repair, which paints the tractor in its next coat from the final
  // screen on.
  earn("repair");
  world().preferences().repaint();
  log(std::string("tractor: painted ") + coat::name(world().preferences().keepsakes().repaints));
}

void Repair_Scene::earn(const char* sticker) {
  StickerFlight::earn(world(), sticker, find("CleanTractor").position() + eng::Vec3{0, 0.6f, 0});
}
