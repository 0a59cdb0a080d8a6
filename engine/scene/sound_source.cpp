/*
 * Works out whether and where a clip is playing from game time alone: start() records the moment,
 * and isPlaying() and playPosition() measure from it.
 */
#include "engine/scene/sound_source.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/scene_graph.h"

namespace eng {

double SoundSource::now() const {
  const SceneGraph* g = SceneGraph::withSerial(owner.world);
  return g ? g->clocks().time() : 0;
}

void SoundSource::start(double at) {
  playing_ = true;
  startedAt_ = at;
  pendingAt_ = -1;
  ++starts_;
}

void SoundSource::play() { start(now()); }

void SoundSource::stop() {
  playing_ = false;
  pendingAt_ = -1;
}

void SoundSource::playDelayed(double seconds) { pendingAt_ = now() + std::max(0.0, seconds); }

bool SoundSource::isPlaying() const { return playing_ && (loop || now() - startedAt_ < length_); }

void SoundSource::setVolume(float v) { volume_ = std::clamp(v, 0.0f, 1.0f); }

double SoundSource::playPosition() const {
  if (!isPlaying()) return 0;
  double t = now() - startedAt_;
  // A looping 3 second clip started 7 seconds ago stands at 1; an unread length of 0 must not
  // reach fmod.
  return loop && length_ > 0 ? std::fmod(t, static_cast<double>(length_)) : t;
}

}  // namespace eng
