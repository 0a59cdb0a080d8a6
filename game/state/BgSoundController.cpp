#include "game/state/BgSoundController.h"


void BgSoundController::created() {
  if (instance && instance != this) {
    destroy(gameObject());
    return;
  }
  instance = this;
  markSurvivor();
  // The player's music switch turns this one off, and no other sound.
  if (gameObject().hasSound()) gameObject().sound().bus = eng::Bus::Music;
}
