#include "game/screens/StickerFlight.h"

#include <memory>

#include "engine/world/preferences.h"
#include "engine/world/tweens.h"
#include "engine/world/world.h"

using eng::tween::Args;
using eng::tween::Ease;

namespace {
constexpr float kSize = 1.5f;
constexpr float kDepth = 10;  // in front of the camera: on a flat screen the screen's own plane

// A point of the camera's view (units right and up from its middle), in the world, facing it.
eng::Vec3 inView(const eng::Camera& cam, float x, float y) {
  return cam.position + cam.forward() * kDepth + cam.right() * x + cam.up() * y;
}
}  // namespace

bool StickerFlight::earn(eng::World& world, const std::string& sticker, eng::Vec3 where) {
  if (!world.preferences().earnSticker(sticker)) return false;
  eng::GameObject o = world.graph().createObject("StickerFlight_" + sticker);
  auto sprite = std::make_unique<eng::Sprite>();
  sprite->image = "images/sticker_" + sticker + ".svg";
  sprite->size = {kSize, kSize};
  sprite->sortingOrder = 150;  // over the screen's buttons and sparkles
  o.data().sprite = std::move(sprite);
  // Where it was earned, as the camera sees it; in the garden, whose camera looks down at the
  // lawn, it stands up facing the camera as the garden's buttons do.
  const eng::Camera& cam = world.camera();
  eng::Vec3 rel = where - cam.position;
  o.setPosition(inView(cam, eng::dot(rel, cam.right()), eng::dot(rel, cam.up())));
  o.setEulerAngles(cam.rotation);
  o.setLocalScale({0, 0, 0});
  o.addBehaviour<StickerFlight>();
  return true;
}

void StickerFlight::started() { startSequence("fly", fly()); }

eng::Task StickerFlight::fly() {
  eng::GameObject me = gameObject();
  eng::tween::scaleTo(me, Args().x(1).y(1).z(1).time(0.45f).ease(Ease::easeOutBack));
  co_await eng::seconds(1.0);
  const eng::Camera& cam = world().camera();
  eng::Vec3 corner = inView(cam, 0.7f - cam.halfWidth(), 0.7f - cam.halfHeight());
  eng::tween::moveTo(me, Args().position(corner).time(0.8f).ease(Ease::easeInQuad));
  eng::tween::scaleTo(me, Args().x(0.3f).y(0.3f).z(1).time(0.8f).ease(Ease::easeInQuad));
  co_await eng::seconds(kSeconds - 1.0);
  destroy(me);
}
