#include "game/effects/SprinklerAudio.h"

#include "engine/world/world.h"

void SprinklerAudio::frame() {
  const eng::Pointer& p = world().pointer();
  if (p.pressedThisFrame()) {
    eng::SoundSource& start = audioStart.get();
    eng::SoundSource& loop = audioLoop.get();
    start.play();
    stopSequence("FadeOut");
    loop.setVolume(1);
    // The loop starts from its beginning once the start clip is through; a play going on or
    // already scheduled is replaced.
    loop.stop();
    loop.playDelayed(start.length());
  }
  if (p.releasedThisFrame()) {
    audioStart->stop();
    startSequence("FadeOut", FadeOut());
  }
}

eng::Task SprinklerAudio::FadeOut() {
  while (audioLoop->volume() > 0) {
    eng::SoundSource& loop = audioLoop.get();
    loop.setVolume(loop.volume() - fadeSpeed * deltaTime());
    co_await eng::nextFrame();
  }
}
