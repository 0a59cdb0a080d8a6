// The mix keeps under full scale: the master bus's limiter, alone and under the loudest pile-up
// of sounds the game makes, played through SDL_mixer into SDL's disk device.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/limiter.h"
#include "engine/audio/mixer.h"
#include "engine/core/log.h"
#include "tests/support/headless_world.h"

namespace {

using eng::Limiter;

constexpr int kRate = 44100;

// Indices count floats, not frames: stereo is interleaved, so one second at kRate is 2 * kRate
// entries. The range is cut to the vector's end, and an empty one gives 0.
float peakOf(const std::vector<float>& v, size_t from = 0, size_t to = SIZE_MAX) {
  float p = 0;
  for (size_t i = from; i < std::min(to, v.size()); ++i) p = std::max(p, std::abs(v[i]));
  return p;
}

// Stereo frames of a sine at `level`, `seconds` long.
std::vector<float> sine(float level, double seconds, double hz = 440) {
  size_t frames = static_cast<size_t>(seconds * kRate);
  std::vector<float> v(frames * 2);
  for (size_t f = 0; f < frames; ++f)
    v[2 * f] = v[2 * f + 1] = level * static_cast<float>(std::sin(2 * M_PI * hz * static_cast<double>(f) / kRate));
  return v;
}

// A 16-bit mono PCM WAV as the game's generators write it: its samples, full scale 1, and rate.
struct Clip {
  std::vector<float> samples;
  int rate = 0;
};

// Walks the RIFF chunks until it meets the samples. A file that can't be read, or that isn't
// 16-bit mono, gives a Clip with no samples, which callers test for with samples.empty().
Clip readWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  Clip clip;
  int bits = 0, channels = 0;
  // The first 12 bytes are "RIFF", a size and "WAVE". Each chunk then needs its 8-byte header, a
  // tag and a size, inside the file.
  for (size_t at = 12; at + 8 <= bytes.size();) {
    uint32_t size;
    std::memcpy(&size, &bytes[at + 4], 4);
    if (!std::memcmp(&bytes[at], "fmt ", 4)) {
      // Offsets count from the chunk's tag: 8 bytes of header, then the format tag, so the channel
      // count sits at 10.
      std::memcpy(&channels, &bytes[at + 10], 2);
      std::memcpy(&clip.rate, &bytes[at + 12], 4);
      std::memcpy(&bits, &bytes[at + 22], 2);
    }
    // bits and channels stay 0 until a "fmt " chunk is read, so samples count only when the format
    // came before them.
    if (!std::memcmp(&bytes[at], "data", 4) && bits == 16 && channels == 1) {
      // Stops at the file's end if the chunk claims more than there is, and i + 1 leaves out an
      // odd last byte.
      for (size_t i = at + 8; i + 1 < std::min(bytes.size(), at + 8 + size); i += 2) {
        int16_t v;
        std::memcpy(&v, &bytes[i], 2);
        clip.samples.push_back(v / 32768.0f);
      }
      return clip;
    }
    // Chunks are padded to an even length: one of 5 bytes moves on by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  return {};
}

// Writes a 44-byte header and 16-bit mono samples, the one format readWav accepts. The directory
// must exist already.
void writeWav(const std::filesystem::path& file, const std::vector<float>& samples, int rate) {
  std::ofstream o(file, std::ios::binary);
  auto u32 = [&](uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
  uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
  o.write("RIFF", 4);
  // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for the
  // data header make 36. 100 samples give 236.
  u32(36 + bytes);
  o.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate * 2));
  u16(2);
  u16(16);
  o.write("data", 4);
  u32(bytes);
  // Clamped before scaling, since a value past full scale would wrap round in 16 bits and change
  // sign.
  for (float v : samples) u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767))));
}

// Every sound the game plays, as game times, for a mix made afterwards.
struct Recorder : eng::AudioBackend {
  struct Voice {
    std::string clip;
    float volume;
    bool loop;
    double from, until;  // game times; until: when stopped (or the end of the run)
  };
  // Must be set before the first play or stop, as both read the time from it. Not owned.
  eng::AudioSystem* audio = nullptr;
  std::vector<Voice> voices;
  float master = 1;
  int play(const std::string& clip, float volume, bool loop) override {
    // 1e18 means never stopped, and any real stop time is smaller.
    voices.push_back({clip, volume, loop, audio->now(), 1e18});
    // The handle is the index into voices, so entries must not be removed or reordered.
    return static_cast<int>(voices.size()) - 1;
  }
  // The earliest stop wins, so stopping a voice again can't lengthen it.
  void stop(int voice) override { voices[static_cast<size_t>(voice)].until = std::min(voices[static_cast<size_t>(voice)].until, audio->now()); }
  // Only the last volume is kept, and the mixdown applies it to the whole voice.
  void setVolume(int voice, float volume) override { voices[static_cast<size_t>(voice)].volume = volume; }
  void setMasterVolume(float volume) override { master = volume; }
};

// The mix of a run, summed as the mixer sums it (no bound), at the clips' own rate.
struct Mixdown {
  std::vector<float> sum;
  int rate = 0;
  std::map<std::string, Clip> clips;

  // Reads each file once, keeping a failed read as an empty clip. References stay good as more
  // clips are added, because a std::map doesn't move its entries.
  const Clip& clip(const std::string& path) {
    auto [it, fresh] = clips.try_emplace(path);
    if (fresh) it->second = readWav(test::assetRoot() + "/" + path);
    return it->second;
  }
  // The first voice's clip sets the rate. Nothing is resampled: clips at another rate are left out
  // of the sum.
  Mixdown(const std::vector<Recorder::Voice>& voices, double seconds, float master) {
    rate = clip(voices.at(0).clip).rate;
    sum.assign(static_cast<size_t>(seconds * rate), 0.0f);
    for (auto& v : voices) {
      const Clip& c = clip(v.clip);
      if (c.samples.empty() || c.rate != rate) continue;
      auto from = static_cast<size_t>(std::lround(v.from * rate));
      // The minimum is taken before multiplying, because 1e18 seconds in samples would not fit a
      // size_t.
      size_t until = std::min(sum.size(), static_cast<size_t>(std::min(v.until, seconds) * rate));
      for (size_t i = from; i < until; ++i) {
        size_t k = i - from;
        if (k >= c.samples.size() && !v.loop) break;
        // The modulo wraps a loop: sample 2300 of a 1000-sample clip is its sample 300. A one-shot
        // has already left the loop at its end.
        sum[i] += c.samples[k % c.samples.size()] * v.volume * master;
      }
    }
  }
  size_t loudest() const {
    return static_cast<size_t>(std::max_element(sum.begin(), sum.end(), [](float a, float b) { return std::abs(a) < std::abs(b); }) -
                               sum.begin());
  }
};

}  // namespace

TEST(Limiter, AQuietMixPassesUntouchedAndALoudOneStaysUnderTheCeilingAndComesBack) {
  struct Case {
    const char* what;
    float level;  // of the loud middle second
    bool limited;
  } cases[] = {{"under the ceiling", 0.9f, false}, {"just over full scale", 1.3f, true}, {"a big pile-up", 4.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Limiter lim(kRate);
    std::vector<float> quiet = sine(0.5f, 0.5), loud = sine(c.level, 1.0, 523), tail = sine(0.5f, 1.5);
    std::vector<float> mix = quiet;
    mix.insert(mix.end(), loud.begin(), loud.end());
    mix.insert(mix.end(), tail.begin(), tail.end());
    // process works in place, so the input is kept for comparison.
    std::vector<float> in = mix;
    lim.process(mix.data(), static_cast<int>(mix.size() / 2), 2);
    size_t loudFrom = quiet.size(), loudTo = loudFrom + loud.size();
    // Exact equality: the limiter may neither delay the signal nor scale it by a gain slightly off
    // 1.
    EXPECT_EQ(std::vector<float>(mix.begin(), mix.begin() + loudFrom), std::vector<float>(in.begin(), in.begin() + loudFrom))
        << "a mix under the ceiling is not touched";
    EXPECT_LE(peakOf(mix), Limiter::kCeiling);
    EXPECT_NEAR(lim.peakIn(), c.level, 1e-3);
    EXPECT_NEAR(lim.peakOut(), c.limited ? Limiter::kCeiling : c.level, 1e-3);
    if (c.limited) {
      // kRate floats are half a second of stereo, which skips the limiter's first reaction to the
      // loud part.
      EXPECT_GT(peakOf(mix, loudFrom + kRate, loudTo), 0.99f * Limiter::kCeiling) << "held at the ceiling, not far under";
      // The first 0.05 s of the tail, 4410 floats, must still be below its own 0.5 because the
      // gain has not recovered yet.
      EXPECT_LT(peakOf(mix, loudTo, loudTo + 2 * kRate / 20), 0.5f) << "turned down a while after";
    }
    size_t end = mix.size();
    // Looks at the last quarter second, 22050 floats, and allows 2 percent: 0.49 to 0.51.
    EXPECT_NEAR(peakOf(mix, end - kRate / 2), 0.5f, 0.5f * 0.02f) << "back to the mix's own level within a second";
  }
}

TEST(Limiter, NoSampleOfLoudNoisePassesTheCeilingAndABrokenSampleIsSilenced) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-6, 6);
  std::vector<float> noise(2 * kRate);
  for (float& s : noise) s = u(rng);
  Limiter lim(kRate);
  // 2048 floats are 1024 frames. The last block is shorter, 136 floats, and the same limiter
  // carries on across the block edges.
  for (size_t at = 0; at < noise.size(); at += 2048)  // in the mixer's blocks
    lim.process(noise.data() + at, static_cast<int>(std::min<size_t>(2048, noise.size() - at) / 2), 2);
  EXPECT_LE(peakOf(noise), Limiter::kCeiling);
  // Three stereo frames: NaN on the left, infinity on the left, then a sound one.
  float bad[] = {NAN, 0.2f, INFINITY, 0.1f, 0.3f, 0.3f};
  lim.process(bad, 3, 2);
  EXPECT_EQ(bad[0], 0);
  EXPECT_EQ(bad[1], 0) << "the whole frame goes silent";
  EXPECT_EQ(bad[2], 0);
  // A NaN that got into the gain would spoil the samples after it too.
  EXPECT_TRUE(std::isfinite(lim.gain()));
  EXPECT_LE(std::abs(bad[4]), Limiter::kCeiling);
}

// The playthrough's loudest moment, mixed from what the game played, then played again through
// the real mixer into a file, each sound from where it stood then: its voices sum past full
// scale, and the limiter lets no sample of it through past the ceiling.
TEST(Mixer, TheGamesLoudestPileUpPlaysUnderFullScale) {
  test::HeadlessWorld hw;
  Recorder rec;
  // Set before the scene loads, so that sounds started by loading are recorded with their times.
  rec.audio = &hw.world().audio();
  hw.world().audio().setBackend(&rec);
  hw.loadScene(0);
  constexpr double kRun = 63;
  hw.play("scripts/playthrough.txt", kRun);
  // rec is declared after hw and so destroyed first; the world must not keep a pointer to it.
  hw.world().audio().setBackend(nullptr);
  ASSERT_FALSE(rec.voices.empty());
  Mixdown mix(rec.voices, kRun, rec.master);
  size_t peakAt = mix.loudest();
  double t = static_cast<double>(peakAt) / mix.rate;
  EXPECT_GT(std::abs(mix.sum[peakAt]), 1.0f) << "the game's loudest moment, at " << t << " s, passes full scale";

  // What sounded then, cut to start 0.1 s before it: played together, they meet there again.
  auto root = test::tempPath("pile_up");
  std::filesystem::create_directories(root / "sounds");
  std::vector<std::pair<std::string, float>> pileUp;
  std::string who;
  constexpr double kLead = 0.1;
  for (auto& v : rec.voices) {
    const Clip& c = mix.clip(v.clip);
    // How far into its clip the voice was at the cut; negative if it started within the lead.
    double into = t - kLead - v.from;
    if (v.from > t || v.until <= t || c.samples.empty()) continue;
    if (!v.loop && into * c.rate >= static_cast<double>(c.samples.size())) continue;
    // For a 1 s loop begun at 2.0 with the peak at 5.35, into is 3.25, so the cut falls about a
    // quarter second into the clip.
    size_t cut = static_cast<size_t>(std::max(0.0, into) * c.rate) % c.samples.size();
    std::vector<float> rest(c.samples.begin() + static_cast<long>(cut), c.samples.end());
    if (rest.size() < static_cast<size_t>(c.rate)) rest.insert(rest.end(), c.samples.begin(), c.samples.end());  // a loop goes on
    // Numbered by voice, not by clip, because two voices of one clip may be cut at different
    // places.
    std::string name = "sounds/voice" + std::to_string(pileUp.size()) + ".wav";
    writeWav(root / name, rest, c.rate);
    pileUp.push_back({name, v.volume});
    who += " " + v.clip + "@" + std::to_string(v.volume);
  }
  SCOPED_TRACE("at " + std::to_string(t) + " s:" + who);
  ASSERT_GE(pileUp.size(), 2u);

  auto file = test::tempPath("mix.raw");
  // Set before openMixer, since SDL picks its driver and output file when audio is opened.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  eng::Log log;
  std::unique_ptr<eng::AudioBackend> mixer = eng::openMixer(root.string(), log).value;
  ASSERT_NE(mixer, nullptr) << (log.lines().empty() ? "" : log.lines()[0].text);
  int rate = 0, channels = 0;
  Uint16 format = 0;
  ASSERT_TRUE(Mix_QuerySpec(&rate, &format, &channels));
  EXPECT_EQ(format, AUDIO_F32SYS) << "a float mix, summed without a bound";
  mixer->setMasterVolume(rec.master);
  // Each held as soon as it starts, then all let go in one step: they start in the same block.
  for (auto& [clip, volume] : pileUp) {
    EXPECT_GE(mixer->play(clip, volume, false), 0) << clip;
    mixer->pauseAll(true);
  }
  mixer->pauseAll(false);
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  // Peaks come from the mixer, so they are read before it is destroyed; the output file is read
  // only afterwards.
  eng::MixPeaks peaks = mixer->peaks();
  mixer.reset();
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
  std::filesystem::remove_all(root);

  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  std::filesystem::remove(file);
  // The disk device writes bare samples without a header, so the bytes are taken as floats
  // directly.
  std::vector<float> out(bytes.size() / sizeof(float));
  std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
  ASSERT_GT(out.size(), static_cast<size_t>(rate * channels / 4)) << "a quarter of a second of sound at least";
  EXPECT_GT(peaks.mixed, 1.0f) << "the voices summed past full scale";
  EXPECT_LE(peakOf(out), Limiter::kCeiling) << "and the device got none of it past the ceiling";
  // Without this lower bound, a silent output would pass the ceiling check.
  EXPECT_GT(peakOf(out), 0.9f * Limiter::kCeiling) << "turned down to the ceiling, not to silence";
  EXPECT_GE(peaks.out + 1e-6f, peakOf(out)) << "the bus saw what the device got";
}
