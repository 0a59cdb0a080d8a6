/*
 * Writes an interpolated value to a field found by name through reflection, looked up afresh on
 * every write.
 */
#include "game/effects/FieldAnimation.h"

#include <algorithm>

#include "engine/core/errors.h"

void FieldAnimation::started() {
  begin_ = Behaviour::time() + delay;
  write(from);
}

void FieldAnimation::frame() {
  if (done_) return;
  // With delay 2 and time 4, 3 s after the start gives t = 0.25. During the delay the clamp holds
  // t at 0.
  double t = time > 0 ? std::clamp((Behaviour::time() - begin_) / time, 0.0, 1.0) : 1.0;
  write(from + (to - from) * static_cast<float>(t));
  done_ = t >= 1;
}

void FieldAnimation::write(float value) {
  for (auto& b : gameObject().data().behaviours) {
    if (b->removed() || b->typeInfo().name != behaviour) continue;
    const eng::FieldInfo* f = b->typeInfo().field(field);
    if (!f || f->type != eng::FieldType::Float)
      throw eng::NullReference(behaviour + " has no number field \"" + field + "\"");
    f->set(static_cast<eng::Behaviour*>(b.get()), value);
    return;
  }
  throw eng::NullReference("\"" + gameObject().name() + "\" has no behaviour " + behaviour);
}
