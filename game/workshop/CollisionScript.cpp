#include "game/workshop/CollisionScript.h"

#include "engine/world/tweens.h"
#include "game/workshop/Repair_Scene.h"
#include "game/workshop/workshop.h"

void CollisionScript::triggerEntered(eng::GameObject other) {
  log("Trigger " + other.name());
  find("Weldersound").sound().play();
  eng::tween::scaleTo(find("Cracks"), eng::tween::Args().x(0).y(0).time(40));
  eng::Vec3 p = other.position();
  other.setPosition({-5.38f, p.y, 0});
  Repair_Scene::on(world()).wait();
  // The torch burns while the cracks close, and its arrow has done its job.
  workshop::show(find("WeldFlame"));
  workshop::hide(find("arrow"));
}
