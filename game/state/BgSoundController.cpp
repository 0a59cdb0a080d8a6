/*
 * An earlier live instance wins: the newcomer destroys its own object before it can claim the
 * slot.
 */
#include "game/state/BgSoundController.h"

void BgSoundController::created() {
  if (instance && instance != this) {
    destroy(gameObject());
    return;
  }
  instance = this;
  markSurvivor();
}
