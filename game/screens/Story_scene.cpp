/*
 * Runs the crash story as a chain of timed steps. started sets the stage and sends the tractor in;
 * that tween's completion calls Destroy by name, which stops the scenery and begins the button's
 * hops through Bounce and then wait. The button handlers only load scenes by number.
 */
#include "game/screens/Story_scene.h"

#include "engine/scene/components.h"
#include "engine/world/tweens.h"
#include "engine/world/behaviours.h"
#include "engine/world/tweens.h"
#include "game/ads/AdController.h"
#include "game/screens/TweenEffects.h"
#include "game/screens/shown.h"
#include "game/state/TractorCoat.h"

using eng::tween::Args;
using eng::tween::Ease;

namespace {
}  // namespace

void Story_scene::started() {
  coat::paint(world());
  kickOff();
  game::hide(find("Smoke"));
  // "Destroy" is looked up by name on this object, so it must stay listed as a handler in the
  // header; without it the crash never comes.
  eng::tween::moveTo(find("Tracter"), Args().x(-0.8334626f).y(-1.498949f).time(3).onComplete("Destroy").onCompleteTarget(gameObject()));
  find("ExplosionParticles").particles().sortingOrder = 90;
  game::hide(find("Flame"));
  find("Crashsounds").sound().play();
  // There may be no ad controller, and the story then goes on without an ad.
  if (AdController* ads = AdController::Instance().get()) ads->ShowInterstitialAd();
}

void Story_scene::Destroy() {
  find("ExplosionParticles").particles().play();
  game::show(find("Smoke"));
  for (const char* tyre : {"Tyre1", "Tyr2", "tyre1", "tyre2", "tyre3", "Tyre2", "Tyre"}) eng::tween::stop(find(tyre));
  eng::tween::moveTo(find("Trala"), Args().position({8.843592f, -1.267291f, 0}).time(12));
  eng::tween::stop(find("BG"));
  eng::tween::stop(find("BG1"));
  game::show(find("Flame"));
  find("Smoke").animator().play();
  eng::tween::moveTo(find("Next_Buttton"), Args().x(-1.679735f).y(-2.402302f).time(5).ease(Ease::easeOutBounce));
  startSequence("Bounce", Bounce());
}

eng::Task Story_scene::Bounce() {
  co_await eng::seconds(4);
  // Comes four seconds into the five-second drop begun in Destroy.
  eng::tween::moveTo(find("Next_Buttton"), Args().x(-0.567266f).y(2.464751f).time(1).ease(Ease::easeOutBounce));
  startSequence("wait", wait());
}

eng::Task Story_scene::wait() {
  // The hop before this takes one second, so the button rests for another before its last move.
  // The pulse is added only now.
  co_await eng::seconds(2);
  eng::GameObject next = find("Next_Buttton");
  eng::tween::moveTo(next, Args().x(4.05f).y(-2.31f).time(1).ease(Ease::easeOutBounce));
  next.addBehaviour<ScaleBtnEffect>();
}

void Story_scene::Next_ButttonBtnAction() {
  eng::tween::stop(find("Next_Buttton"));
  loadScene(2);
}

void Story_scene::Next_ButtonbtnAction() { loadScene(3); }
void Story_scene::Previous_ButtonbtnAction() { loadScene(1); }
void Story_scene::Back_buttonBtnAction() { loadScene(0); }
