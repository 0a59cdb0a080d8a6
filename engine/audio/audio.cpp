#include "engine/audio/audio.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/host/host.h"

namespace eng {

namespace {

uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Length from the RIFF chunks: byte rate from "fmt ", size of "data". A data chunk that claims
// more bytes than the file holds counts for what it holds (the mixer plays that much), and
// `heldOf` gets the claimed and held sizes.
float wavLength(const std::string& path, std::pair<uint64_t, uint64_t>& heldOf) {
  std::error_code ec;
  uint64_t fileSize = std::filesystem::file_size(path, ec);
  if (ec) return -1;
  std::ifstream in(path, std::ios::binary);
  unsigned char hdr[12];
  if (!in.read(reinterpret_cast<char*>(hdr), 12) || std::memcmp(hdr, "RIFF", 4) || std::memcmp(hdr + 8, "WAVE", 4))
    return -1;
  uint32_t byteRate = 0;
  unsigned char ch[8];
  while (in.read(reinterpret_cast<char*>(ch), 8)) {
    uint32_t size = le32(ch + 4);
    if (!std::memcmp(ch, "fmt ", 4)) {
      unsigned char fmt[16];
      if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) return -1;
      byteRate = le32(fmt + 8);
      (void)le16(fmt);
      in.seekg(size - 16 + (size & 1), std::ios::cur);
    } else if (!std::memcmp(ch, "data", 4)) {
      if (!byteRate) return -1;
      uint64_t at = static_cast<uint64_t>(in.tellg()), held = fileSize > at ? fileSize - at : 0;
      if (size > held) heldOf = {size, held};
      return static_cast<float>(std::min<uint64_t>(size, held)) / static_cast<float>(byteRate);
    } else {
      in.seekg(size + (size & 1), std::ios::cur);
    }
  }
  return -1;
}

uint64_t le64(const unsigned char* p) { return le32(p) | (uint64_t(le32(p + 4)) << 32); }

// Length of an Ogg Vorbis file (the page's sounds): the sample rate from the identification
// header, the sample count from the granule position of the last whole page. A file cut short
// counts for its whole pages, as the decoder plays them.
float oggLength(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  uint32_t rate = 0;
  uint64_t samples = 0;
  size_t at = 0;
  while (at + 27 <= d.size() && !std::memcmp(&d[at], "OggS", 4)) {
    size_t segments = d[at + 26], body = at + 27 + segments;
    if (body > d.size()) break;
    size_t size = 0;
    for (size_t i = 0; i < segments; ++i) size += d[at + 27 + i];
    if (body + size > d.size()) break;
    if (at == 0) {
      // The first packet: 1, "vorbis", version, channels, then the rate.
      if (size < 16 || d[body] != 1 || std::memcmp(&d[body + 1], "vorbis", 6)) return -1;
      rate = le32(&d[body + 12]);
    }
    uint64_t granule = le64(&d[at + 6]);
    if (granule != ~uint64_t(0)) samples = granule;
    at = body + size;
  }
  if (!rate || !samples) return -1;
  return static_cast<float>(static_cast<double>(samples) / rate);
}

}  // namespace

void SoundSource::play() {
  if (system) system->start(*this);
}
void SoundSource::stop() {
  if (system) system->halt(*this);
}
void SoundSource::playDelayed(double seconds) {
  pendingAt_ = (system ? system->now() : 0) + std::max(0.0, seconds);
}
bool SoundSource::isPlaying() const {
  if (!playing_) return false;
  return loop || (system && system->now() - startedAt_ < length());
}
void SoundSource::setVolume(float v) {
  volume_ = std::clamp(v, 0.0f, 1.0f);
  if (system && system->backend() && voice_ >= 0) system->backend()->setVolume(voice_, system->audibleVolume(*this));
}
float SoundSource::length() const { return system ? system->clipLength(clip) : 0; }
double SoundSource::playPosition() const {
  if (!isPlaying() || !system) return 0;
  double t = system->now() - startedAt_;
  float len = length();
  return loop && len > 0 ? std::fmod(t, static_cast<double>(len)) : t;
}

AudioSystem::AudioSystem(Log& log) : log_(log) {}

float AudioSystem::clipLength(const std::string& clipPath) {
  if (clipPath.empty()) return 0;
  auto it = lengths_.find(clipPath);
  if (it != lengths_.end()) return it->second;
  std::pair<uint64_t, uint64_t> claimed{0, 0};
  std::string file = root_ + "/" + host::assetFile(clipPath);
  char magic[4] = {};
  std::ifstream(file, std::ios::binary).read(magic, 4);
  float len = std::memcmp(magic, "OggS", 4) ? wavLength(file, claimed) : oggLength(file);
  if (claimed.first)
    log_.warning("sound clip " + clipPath + " claims " + std::to_string(claimed.first) + " bytes of sound but holds " +
                 std::to_string(claimed.second) + "; it plays for what it holds");
  if (len < 0) {
    log_.warning("sound clip " + clipPath + " could not be read; it plays silent with length 0");
    len = 0;
  }
  lengths_.emplace(clipPath, len);
  return len;
}

void AudioSystem::start(SoundSource& s) {
  if (backend_ && s.voice_ >= 0) backend_->stop(s.voice_);
  s.voice_ = -1;
  s.pendingAt_ = -1;
  s.playing_ = true;
  s.startedAt_ = now_;
  if (backend_ && !s.clip.empty()) s.voice_ = backend_->play(s.clip, audibleVolume(s), s.loop);
}

void AudioSystem::halt(SoundSource& s) {
  if (backend_ && s.voice_ >= 0) backend_->stop(s.voice_);
  s.voice_ = -1;
  s.playing_ = false;
  s.pendingAt_ = -1;
}

void AudioSystem::detach(SoundSource& s) {
  halt(s);
  s.system = nullptr;
}

void AudioSystem::setMuted(Bus bus, bool muted) {
  bool& m = muted_[static_cast<int>(bus)];
  mutesChanged_ = mutesChanged_ || m != muted;
  m = muted;
}

void AudioSystem::update(std::vector<SoundSource*>& sources) {
  if (mutesChanged_ && backend_)
    for (SoundSource* s : sources)
      if (s->voice_ >= 0) backend_->setVolume(s->voice_, audibleVolume(*s));
  mutesChanged_ = false;
  for (SoundSource* s : sources) {
    if (s->pendingAt_ >= 0 && now_ + 1e-6 >= s->pendingAt_) start(*s);
    if (s->playing_ && !s->isPlaying()) {
      s->playing_ = false;
      s->voice_ = -1;  // the mixer frees a finished voice by itself
    }
  }
}

void AudioSystem::playOneShot(const std::string& clipPath, Vec3, float volume) {
  if (muted(Bus::Effects)) return;
  ++oneShots_;
  if (backend_) backend_->play(clipPath, std::clamp(volume, 0.0f, 1.0f), false);
}

void AudioSystem::setMasterVolume(float v) {
  master_ = std::clamp(v, 0.0f, 1.0f);
  if (backend_) backend_->setMasterVolume(master_);
}

}  // namespace eng
