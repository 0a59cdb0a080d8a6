#pragma once
// A sound source as the scene holds it: what to play, and where its playing stands (started when,
// due when). The audio system (engine/audio/audio.h) keeps the mixer's voices by object id and,
// in the drawing phase, makes them follow the sources. The rules (play restarts, play after a
// delay replaces a pending one, a clip "plays" for its length unless looping) hold with or
// without a sound card, read off game time.
#include <string>

#include "engine/core/handle.h"

namespace eng {

// What a sound is, for the player's switches: the music, or every other sound of the game.
enum class Bus { Effects, Music };

struct SoundSource {
  std::string clip;  // asset path under assets/
  bool loop = false;
  bool playOnLoad = false;
  Bus bus = Bus::Effects;  // the game's music object marks its source Music

  void play();
  void stop();
  void playDelayed(double seconds);
  bool isPlaying() const;
  float volume() const { return volume_; }
  void setVolume(float v);
  float length() const { return length_; }  // seconds; 0 until the audio system has read the clip
  double playPosition() const;  // seconds into the clip, 0 when stopped

  // The object it is attached to, whose world's game time it plays by; none before.
  SlotId owner;

 private:
  friend class AudioSystem;  // starts what is due, ends what has finished, reads the clip's length
  template <class> friend struct ComponentSchema;  // a scene file sets the volume
  double now() const;
  void start(double at);
  float volume_ = 1;
  bool playing_ = false;
  double startedAt_ = 0;
  double pendingAt_ = -1;
  unsigned starts_ = 0;  // each start, so a fresh voice replaces the one before
  float length_ = 0;
  std::string lengthOf_;  // the clip length_ was read for
};

}  // namespace eng
