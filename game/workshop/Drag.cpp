#include "game/workshop/Drag.h"

#include <cmath>

#include "engine/world/world.h"
#include "game/state/GameManager.h"
#include "game/workshop/Repair_Scene.h"
#include "game/workshop/put_away.h"
#include "game/workshop/workshop.h"

using eng::GameObject;
using eng::Vec3;
using namespace workshop;

namespace {

constexpr float kRubStep = 0.005f;

}  // namespace

void Drag::pressBegan() {
  int scene = GameManager::Instance().i_SceneNo;
  if (scene != 4 && scene != 6) gameObject().sprite().sortingOrder = 20;  // over everything it is dragged across
  offset = gameObject().position() - world().presses().pointerWorldPoint();
  if (gameObject().name() == "WeldingInstrument") show(find("Flame"));
  ActionDownEvent.raise();
}

void Drag::pressDragged() {
  GameObject tool = gameObject();
  tool.setPosition(world().presses().pointerWorldPoint() + offset);
  const std::string& name = tool.name();
  if (name == "Towel") towel();
  else if (name == "Pump") pump();
  else if (name == "bottle") bottle();
  ActionMoveEvent.raise();
}

void Drag::pressEnded() {
  const std::string& name = gameObject().name();
  if (name == "Shower") {
    find("showerSound").sound().stop();
    find("showerparticle").particles().stop();
  }
  if (name == "WeldingInstrument") hide(find("Flame"));
  if (name == "Towel") {
    hide(find("TowelSuds"));
    if (find("CleanTractor").sprite().color.a < 1) show(find("arrow"));
  }
  ActionUpEvent.raise();
}

void Drag::removeDragOf(const char* tool) {
  Drag* drag = find(tool).behaviour<Drag>();
  if (!drag) throw eng::NullReference(std::string("no Drag behaviour on \"") + tool + "\"");
  world().behaviours().remove(*drag);
}

void Drag::towel() {
  GameObject suds = find("TowelSuds");
  if (!inWashWindow(gameObject().position())) {
    hide(suds);
    show(find("arrow"));  // back to showing where the towel counts
    return;
  }
  find("rubsound").sound().play();
  GameObject clean = find("CleanTractor");
  float a = clean.sprite().color.a;
  if (a < 1) {
    // The suds swell and shrink as the shine comes, so a rub that counts is seen to count.
    float k = 0.85f + 0.15f * std::sin(a * 160);
    suds.setLocalScale({k, k, 1});
    hide(find("arrow"));  // over the towel while it works, it would read as "not there yet"
    clean.sprite().color = {1, 1, 1, a + kRubStep};
    // The parts run one step ahead of the body.
    for (int i = 0; i < 3; ++i) clean.child(i).sprite().color = {1, 1, 1, clean.sprite().color.a + kRubStep};
    return;
  }
  removeDragOf("Towel");
  hide(suds);
  moveTo(find("Towel"), workshop::kTowelPutAway, 1);
  find("Starsparticles").particles().play();
  find("ParticlesSound").sound().play();
  unlock(find("Weldingbutton"));
  markDone(find("Washbutton"));
  Repair_Scene::on(world()).earn("wash");
  hide(find("arrow"));
}

void Drag::pump() {
  find("Airfilingsound").sound().play();
  if (!strictlyInside(find("Sprite").spriteWorldBounds(), gameObject().position())) return;
  gameObject().setLocalPosition({-1.231886f, -1.522678f, 0});
  removeDragOf("Pump");
  find("Pump").animator().play();
  find("Tyre1").animator().play();
  Repair_Scene::on(world()).showtyres();
  hide(find("Arrow"));  // the pump is on: nothing more to show while the tyre fills
}

void Drag::bottle() {
  if (!inOilWindow(gameObject().position())) return;
  // The bottle travels while scaled to zero, with Oilbottle shown instead; Repair_Scene's
  // `movement` scales it back up.
  moveTo(find("bottle"), {4.858595f, -2.636292f, 0}, 5);
  show(find("Oilbottle"));
  hide(find("bottle"));
  removeDragOf("bottle");
  find("oildrops").particles().play();
  find("LoadingBar").animator().play();
  find("Dropsound").sound().play();
  Repair_Scene::on(world()).Baar();
  hide(find("Arrrow"));
}
