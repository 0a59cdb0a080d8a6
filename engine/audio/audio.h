#pragma once
// The audio system and the mixer seam. Sources are scene data (engine/scene/sound_source.h); the
// system owns the mixer's voices by object id and, in the drawing phase, makes them follow their
// sources: a fresh voice for each start, none for a stop, the volume the source and its bus give.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/scene/sound_source.h"

namespace eng {

class Log;

// The loudest sample of a mix since it opened: as the voices summed to, and as it left the
// master bus for the device (full scale is 1).
struct MixPeaks {
  float mixed = 0, out = 0;
};

// What a mixer must do; the headless build uses none at all.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual int play(const std::string& clipPath, float volume, bool loop) = 0;  // voice id or -1
  virtual void stop(int voice) = 0;
  virtual void setVolume(int voice, float volume) = 0;
  virtual void setMasterVolume(float volume) = 0;
  // Holds every voice where it is (a full-screen ad over the game), or lets them go on.
  virtual void pauseAll(bool /*paused*/) {}
  virtual MixPeaks peaks() const { return {}; }
};

class AudioSystem {
 public:
  explicit AudioSystem(Log& log);
  void setBackend(AudioBackend* backend) { backend_ = backend; }
  AudioBackend* backend() const { return backend_; }
  void setAssetRoot(std::string root) { root_ = std::move(root); }
  void setClock(double now) { now_ = now; }
  double now() const { return now_; }

  // Seconds of a WAV file, read from its header (0 for an unreadable file, with one warning).
  float clipLength(const std::string& clipPath);

  // The source's object has it: its clip's length is read.
  void attach(SoundSource& s);
  // The source's object goes away: its voice stops.
  void release(SlotId owner);
  // The drawing phase: starts sources whose delay is over, gives each start a fresh voice and
  // each stop an end, sends volumes that changed, and lets finished voices go.
  void update(std::vector<SoundSource*>& sources);
  void playOneShot(const std::string& clipPath, Vec3 at, float volume = 1);
  int oneShotsPlayed() const { return oneShots_; }

  // Voices stand still while paused; sources keep their place, as game time stands still too.
  void setPaused(bool paused) {
    paused_ = paused;
    if (backend_) backend_->pauseAll(paused);
  }
  bool paused() const { return paused_; }
  // The player's switches: a muted bus plays on without a sound (its sources keep their place
  // and their own volume); a one-shot of muted effects is not played at all. Takes effect on
  // voices already playing in this frame's drawing phase.
  void setMuted(Bus bus, bool muted);
  bool muted(Bus bus) const { return muted_[static_cast<int>(bus)]; }
  // The volume the mixer gives the source's voice: its own, or none while its bus is muted.
  float audibleVolume(const SoundSource& s) const { return muted(s.bus) ? 0.0f : s.volume(); }
  float masterVolume() const { return master_; }
  void setMasterVolume(float v);

 private:
  Log& log_;
  AudioBackend* backend_ = nullptr;
  std::string root_;
  double now_ = 0;
  float master_ = 1;
  bool paused_ = false;
  bool muted_[2] = {false, false};
  bool mutesChanged_ = false;
  int oneShots_ = 0;
  std::unordered_map<std::string, float> lengths_;
  // The mixer's side of a source: its voice, the start it plays and the volume it was given.
  struct Voice {
    int id = -1;
    unsigned starts = 0;
    float volume = -1;
  };
  static uint64_t key(SlotId id) { return uint64_t(id.index) << 32 | id.gen; }
  std::unordered_map<uint64_t, Voice> voices_;
};

}  // namespace eng
