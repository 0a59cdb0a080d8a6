/*
 * Starts one linear tween on x; no y target is given.
 */
#include "game/effects/CloudMovement.h"

#include "engine/world/tweens.h"

using eng::tween::Args;
using eng::tween::Ease;

void CloudMovement::started() { eng::tween::moveTo(gameObject(), Args().x(12.78f).time(30).ease(Ease::linear)); }
