// SDL_mixer voices behind AudioBackend. Each play gets a channel of its own; a voice id names
// one play, not the channel, so stopping a voice that already ended cannot cut off a later
// sound that happens to reuse its channel. The mix is float, which SDL_mixer sums without a
// bound, and the master bus's limiter holds it under full scale (SDL clips a 16-bit mix).
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/limiter.h"
#include "engine/audio/mixer.h"
#include "engine/host/host.h"
#include "engine/host/quiet_stderr.h"
#include "engine/core/log.h"

namespace eng {

namespace {

constexpr int kStartChannels = 32;
constexpr int kMaxChannels = 512;

int mixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

class SdlMixer final : public AudioBackend {
 public:
  SdlMixer(std::string root, Log& log) : root_(std::move(root)), log_(log) {
    voices_.assign(static_cast<size_t>(Mix_AllocateChannels(kStartChannels)), 0);
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&rate, &format, &channels) && format == AUDIO_F32SYS && channels > 0) {
      limiter_ = std::make_unique<Limiter>(rate);
      channels_ = channels;
      Mix_SetPostMix(&SdlMixer::postMix, this);
    }
  }

  ~SdlMixer() override {
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    for (auto& [path, chunk] : chunks_)
      if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  int play(const std::string& clipPath, float volume, bool loop) override {
    Mix_Chunk* chunk = load(clipPath);
    if (!chunk) return -1;
    int ch = freeChannel();
    if (ch < 0) return -1;
    Mix_Volume(ch, mixVolume(volume));
    if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) return -1;
    if (++lastVoice_ <= 0) lastVoice_ = 1;  // wraps after two billion plays
    voices_[ch] = lastVoice_;
    return lastVoice_;
  }

  void stop(int voice) override {
    int ch = channelOf(voice);
    if (ch >= 0) {
      Mix_HaltChannel(ch);
      voices_[ch] = 0;
    }
  }

  void setVolume(int voice, float volume) override {
    int ch = channelOf(voice);
    if (ch >= 0) Mix_Volume(ch, mixVolume(volume));
  }

  void setMasterVolume(float volume) override { Mix_MasterVolume(mixVolume(volume)); }
  void pauseAll(bool paused) override {
    if (paused) Mix_Pause(-1);
    else Mix_Resume(-1);
  }
  MixPeaks peaks() const override { return limiter_ ? MixPeaks{limiter_->peakIn(), limiter_->peakOut()} : MixPeaks{}; }

 private:
  // On SDL's audio thread, after every voice was mixed in.
  static void SDLCALL postMix(void* self, Uint8* stream, int bytes) {
    auto* m = static_cast<SdlMixer*>(self);
    int frames = bytes / static_cast<int>(sizeof(float)) / m->channels_;
    m->limiter_->process(reinterpret_cast<float*>(stream), frames, m->channels_);
  }

  Mix_Chunk* load(const std::string& clip) {
    if (clip.empty()) return nullptr;
    auto it = chunks_.find(clip);
    if (it != chunks_.end()) return it->second;
    std::string file = root_ + "/" + host::assetFile(clip);
    Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
    if (!chunk) log_.error("sound clip " + clip + " could not be loaded: " + Mix_GetError());
    chunks_.emplace(clip, chunk);  // a failure is remembered too: one error line per clip
    return chunk;
  }

  int freeChannel() {
    int n = static_cast<int>(voices_.size());
    for (int ch = 0; ch < n; ++ch)
      if (!Mix_Playing(ch)) return ch;
    if (n >= kMaxChannels) return -1;
    int grown = Mix_AllocateChannels(std::min(kMaxChannels, n * 2));
    voices_.resize(static_cast<size_t>(grown), 0);
    return grown > n ? n : -1;
  }

  int channelOf(int voice) const {
    if (voice <= 0) return -1;
    for (size_t ch = 0; ch < voices_.size(); ++ch)
      if (voices_[ch] == voice) return Mix_Playing(static_cast<int>(ch)) ? static_cast<int>(ch) : -1;
    return -1;
  }

  std::string root_;
  Log& log_;
  std::unordered_map<std::string, Mix_Chunk*> chunks_;
  std::vector<int> voices_;  // per channel: the voice playing there, 0 for none
  int lastVoice_ = 0;
  std::unique_ptr<Limiter> limiter_;
  int channels_ = 2;
};

}  // namespace

Result<std::unique_ptr<AudioBackend>> openMixer(const std::string& assetRoot, Log& log) {
  using Opened = Result<std::unique_ptr<AudioBackend>>;
  QuietStderr quiet;
  auto silent = [&](const char* why) {
    std::string line = std::string("audio device unavailable: ") + why + "; running silent";
    log.warning(line);
    return Opened::failed(line);
  };
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return silent(SDL_GetError());
  // On failure the subsystem stays up: quitting it here waits for SDL's device thread (about
  // 100 ms), on the way to the first frame; the process's end takes it down.
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, AUDIO_F32SYS, 2, 1024) != 0) return silent(Mix_GetError());
  return Opened(std::make_unique<SdlMixer>(assetRoot, log));
}

}  // namespace eng
