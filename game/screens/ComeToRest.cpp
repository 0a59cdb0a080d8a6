/*
 * Waits, frame by frame, until no rotate tween runs on the object, then eases its remaining tilt
 * about z to zero and removes itself.
 */
#include "game/screens/ComeToRest.h"

#include <algorithm>

#include "engine/world/tweens.h"
#include "engine/world/world.h"

void ComeToRest::frame() {
  eng::GameObject self = gameObject();
  auto spinning = [&] {
    for (const auto& t : world().tweens().running(self.id()))
      if (t.kind == eng::tween::Kind::RotateTo) return true;
    return false;
  };
  if (turning_ && spinning()) {
    world().behaviours().remove(*this);  // spun up again (unlocked anew): the spin has it now
    return;
  }
  if (!turning_) {
    if (spinning()) return;
    float z = self.localEulerAngles().z;
    // Takes the shorter way: 350 becomes -10, so the button turns ten degrees forward rather than
    // 350 back.
    from_ = z > 180 ? z - 360 : z;
    began_ = world().time();
    turning_ = true;
  }
  // A time of zero or less skips the division and finishes in this frame.
  float k = time > 0 ? static_cast<float>(std::min(1.0, (world().time() - began_) / time)) : 1.0f;
  float left = 1 - k;
  eng::Vec3 e = self.localEulerAngles();
  self.setLocalEulerAngles({e.x, e.y, from_ * left * left * left});  // an ease-out cubic
  if (k >= 1) world().behaviours().remove(*this);
}
