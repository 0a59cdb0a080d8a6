#pragma once
// Sound sources and the mixer seam. The rules (play restarts, play after a delay replaces a
// pending one, a clip "plays" for its length unless looping) hold with or without a sound card.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"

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

class AudioSystem;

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
  float length() const;  // seconds
  double playPosition() const;  // seconds into the clip, 0 when stopped

  // Set when the component is attached.
  AudioSystem* system = nullptr;

 private:
  friend class AudioSystem;
  float volume_ = 1;
  bool playing_ = false;
  double startedAt_ = 0;
  double pendingAt_ = -1;
  int voice_ = -1;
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

  void start(SoundSource& s);
  void halt(SoundSource& s);
  void detach(SoundSource& s);  // the source's object goes away
  // Starts sources whose delay is over and lets finished voices go (in the drawing phase).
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
  float audibleVolume(const SoundSource& s) const { return muted(s.bus) ? 0.0f : s.volume_; }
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
};

}  // namespace eng
