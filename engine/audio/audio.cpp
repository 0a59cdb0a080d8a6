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

// Puts the bytes together in little-endian order on any machine: hex 44 AC 00 00 gives 0xAC44,
// which is 44100. The top byte is widened to unsigned first, as shifting 0x80 or more by 24 in an
// int would reach the sign bit.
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
      // Skips what is left of the chunk plus the pad byte RIFF adds after an odd size, so the next
      // read lands on a chunk header. A size of 18 skips 2 bytes.
      in.seekg(size - 16 + (size & 1), std::ios::cur);
    } else if (!std::memcmp(ch, "data", 4)) {
      if (!byteRate) return -1;
      uint64_t at = static_cast<uint64_t>(in.tellg()), held = fileSize > at ? fileSize - at : 0;
      if (size > held) heldOf = {size, held};
      // At 176400 bytes a second, 88200 held bytes give 0.5 s.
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
    // The page's body size is the sum of its segment table: entries of 255 and 45 make 300 bytes.
    for (size_t i = 0; i < segments; ++i) size += d[at + 27 + i];
    if (body + size > d.size()) break;
    if (at == 0) {
      // The first packet: 1, "vorbis", version, channels, then the rate.
      if (size < 16 || d[body] != 1 || std::memcmp(&d[body + 1], "vorbis", 6)) return -1;
      rate = le32(&d[body + 12]);
    }
    uint64_t granule = le64(&d[at + 6]);
    // A granule of all ones means no packet ends on this page, so the earlier count stands.
    if (granule != ~uint64_t(0)) samples = granule;
    at = body + size;
  }
  if (!rate || !samples) return -1;
  return static_cast<float>(static_cast<double>(samples) / rate);
}

}  // namespace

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
  // A failed clip is stored as 0 too, so later calls neither read the file nor warn again.
  lengths_.emplace(clipPath, len);
  return len;
}

void AudioSystem::attach(SoundSource& s) {
  s.length_ = clipLength(s.clip);
  s.lengthOf_ = s.clip;
}

void AudioSystem::release(SlotId owner) {
  auto it = voices_.find(key(owner));
  if (it == voices_.end()) return;
  if (backend_ && it->second.id >= 0) backend_->stop(it->second.id);
  voices_.erase(it);
}

void AudioSystem::setMuted(Bus bus, bool muted) {
  bool& m = muted_[static_cast<int>(bus)];
  mutesChanged_ = mutesChanged_ || m != muted;
  m = muted;
}

void AudioSystem::update(std::vector<SoundSource*>& sources) {
  for (SoundSource* s : sources) {
    if (s->owner.empty()) continue;  // on no object yet
    if (s->lengthOf_ != s->clip) attach(*s);  // code gave it another clip
    if (s->pendingAt_ >= 0 && now_ + 1e-6 >= s->pendingAt_) s->start(now_);
    Voice& v = voices_[key(s->owner)];
    if (v.starts != s->starts_) {  // started since: a fresh voice, from the beginning
      if (backend_ && v.id >= 0) backend_->stop(v.id);
      v = {-1, s->starts_, audibleVolume(*s)};
      if (backend_ && s->playing_ && !s->clip.empty()) v.id = backend_->play(s->clip, v.volume, s->loop);
    } else if (!s->playing_ && v.id >= 0) {  // stopped
      if (backend_) backend_->stop(v.id);
      v.id = -1;
    } else if (v.id >= 0 && (mutesChanged_ || v.volume != audibleVolume(*s))) {
      v.volume = audibleVolume(*s);
      if (backend_) backend_->setVolume(v.id, v.volume);
    }
    if (s->playing_ && !s->isPlaying()) {
      s->playing_ = false;
      v.id = -1;  // the mixer frees a finished voice by itself
    }
  }
  mutesChanged_ = false;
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
