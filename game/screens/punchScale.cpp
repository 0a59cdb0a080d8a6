/*
 * Starts one looping scale punch with the amounts and time from its fields.
 */
#include "game/screens/punchScale.h"

#include "engine/tween/tween.h"

using eng::tween::Args;
using eng::tween::LoopType;

void punchScale::started() {
  eng::tween::punchScale(gameObject(), Args().x(x).y(y).time(time).loop(LoopType::loop));
}
