// Sound sources follow the same timing rules with or without a sound card.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/audio/audio.h"
#include "tests/support/headless_world.h"

namespace {

// Records what the mixer is told.
struct FakeMixer : eng::AudioBackend {
  // Plays, stops and volume changes share one list, so a test can check their order as well as
  // their content. The master volume is kept apart in its own field and adds no entry.
  std::vector<std::string> calls;
  // Voice numbers count up from 0 and are not reused, so "stop 1" always means the second clip
  // played.
  int next = 0;
  float master = 1;
  int play(const std::string& clip, float volume, bool loop) override {
    // Volume is logged as a whole percentage, cut towards zero: 0.5 becomes 50.
    calls.push_back("play " + clip + (loop ? " loop" : "") + " " + std::to_string(static_cast<int>(volume * 100)));
    return next++;
  }
  void stop(int voice) override { calls.push_back("stop " + std::to_string(voice)); }
  void setVolume(int voice, float v) override { calls.push_back("volume " + std::to_string(voice) + " " + std::to_string(static_cast<int>(v * 100))); }
  void setMasterVolume(float v) override { master = v; }
};

// Two sources cover both ways of starting: Crash stays silent until a test plays it, while Music
// loops at half volume and starts by itself.
struct Audio : ::testing::Test {
  test::HeadlessWorld hw;
  FakeMixer mixer;
  eng::GameObject crash, music;
  void SetUp() override {
    // The mixer is attached before the scene loads, so the start of Music is the first call it
    // records.
    hw.world().audio().setBackend(&mixer);
    hw.loadJson(R"({"objects": [
      {"name": "Crash", "components": {"sound": {"clip": "sounds/crash.wav", "volume": 1}}},
      {"name": "Music", "components": {"sound": {"clip": "sounds/music.wav", "loop": true, "playOnLoad": true, "volume": 0.5}}}
    ]})");
    crash = hw.obj("Crash");
    music = hw.obj("Music");
  }
  // The mixer is declared after the world and so is destroyed first. Detaching it here keeps the
  // world from holding a pointer to a dead object.
  void TearDown() override { hw.world().audio().setBackend(nullptr); }
};

}  // namespace

TEST_F(Audio, AClipPlaysForItsLengthAndPlayRestartsItFromTheStart) {
  float len = crash.sound().length();
  // 16-bit mono at 22050 Hz after a 44-byte header.
  auto bytes = std::filesystem::file_size(test::assetRoot() + "/sounds/crash.wav");
  // 22050 samples a second at 2 bytes each make 44100 bytes a second.
  EXPECT_NEAR(len, (bytes - 44) / 44100.0, 1e-3);
  EXPECT_FLOAT_EQ(crash.sound().volume(), 1);  // a scene volume outside 0..1 is a load error
  // This first frame starts Music, which takes voice 0. Crash therefore gets voice 1, as the
  // checks on the recorded calls below expect.
  hw.step();
  crash.sound().play();
  hw.runFor(1);
  EXPECT_NEAR(crash.sound().playPosition(), 1, 1e-9);
  crash.sound().play();  // again while playing: from the beginning, on a fresh voice
  EXPECT_EQ(crash.sound().playPosition(), 0);
  // The two runs straddle the end of the clip: 0.05 s before it the sound must still play, 0.05 s
  // after it must have ended. Counted from the first play it would have ended about a second
  // earlier.
  hw.runFor(len - 0.05);
  EXPECT_TRUE(crash.sound().isPlaying());
  hw.runFor(0.1);
  EXPECT_FALSE(crash.sound().isPlaying());
  EXPECT_EQ(mixer.calls[0], "play sounds/music.wav loop 50");
  EXPECT_EQ(mixer.calls[1], "play sounds/crash.wav 100");
  EXPECT_EQ(mixer.calls[2], "stop 1");
  EXPECT_EQ(mixer.calls[3], "play sounds/crash.wav 100");
}

TEST_F(Audio, MusicPlaysOnLoadAndLoopsPastItsLength) {
  EXPECT_FALSE(music.sound().isPlaying());  // starts with the scene's first frame
  hw.step();
  EXPECT_TRUE(music.sound().isPlaying());
  hw.runFor(music.sound().length() + 2);
  EXPECT_TRUE(music.sound().isPlaying());
  // The position wraps at the end of the clip, so length + 2 seconds of looping reads as 2.
  EXPECT_NEAR(music.sound().playPosition(), 2, 1e-3);
  music.sound().stop();
  EXPECT_FALSE(music.sound().isPlaying());
}

TEST_F(Audio, PlayAfterADelayReplacesAPendingOneAndStopCancelsIt) {
  hw.step();
  crash.sound().playDelayed(2);
  hw.runFor(1);
  crash.sound().playDelayed(0.5);  // replaces the pending start
  // The new delay counts from this call, so the clip starts at 1.5 s, not at the 2 s first asked
  // for.
  hw.runFor(0.5);
  EXPECT_TRUE(crash.sound().isPlaying());
  double started = hw.time();
  // This second runs from 1.5 s to 2.5 s, across the moment of the replaced start. Had that still
  // fired, the position would be about 0.5 instead of 1.
  hw.runFor(1);
  EXPECT_NEAR(crash.sound().playPosition(), hw.time() - started, 1e-9);  // did not restart at 2 s
  crash.sound().stop();
  crash.sound().playDelayed(0.2);
  // The clip is not sounding yet, so this stop has only the pending start to cancel.
  crash.sound().stop();
  hw.runFor(1);
  EXPECT_FALSE(crash.sound().isPlaying());
}

TEST_F(Audio, VolumesAndTheMasterVolumeAreHeldToZeroToOne) {
  crash.sound().setVolume(-1);
  EXPECT_EQ(crash.sound().volume(), 0);
  hw.world().audio().setMasterVolume(1.5f);
  EXPECT_EQ(hw.world().audio().masterVolume(), 1);
  // The backend must receive the limited value too, not the 1.5 that was passed in.
  EXPECT_EQ(mixer.master, 1);
  hw.world().audio().playOneShot("sounds/click.wav", {1, 2, 0}, 0.7f);
  EXPECT_EQ(hw.world().audio().oneShotsPlayed(), 1);
  EXPECT_EQ(mixer.calls.back(), "play sounds/click.wav 70");
}

// The page carries its sounds as Ogg Vorbis (tools/web/stage_assets.py); a clip lasts as long
// there as its WAV on the desktop, so the game's timing does not change with the build.
TEST(AudioOgg, AnOggClipLastsAsLongAsTheWavItWasEncodedFromAndABrokenOneSaysSo) {
  namespace fs = std::filesystem;
  const std::string data = WRENCHY_TEST_DATA_DIR;
  std::ifstream in(data + "/sounds/splash.ogg", std::ios::binary);
  // The extra brackets around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The cuts below rely on this size: the subtraction of 500 must not wrap round, and 1000 bytes
  // must be less than the whole file.
  ASSERT_GT(whole.size(), 1000u);
  // Encoded from splash.wav: 16-bit mono at 22050 Hz after a 44-byte header.
  const double wavSeconds = (fs::file_size(test::assetRoot() + "/sounds/splash.wav") - 44) / 44100.0;
  std::string notVorbis = whole;
  // Only one letter of the first "vorbis" changes, so the page marks stay and just the codec name
  // is wrong.
  notVorbis[notVorbis.find("vorbis")] = 'x';
  struct Case {
    const char* what;
    std::string bytes;
    bool broken;
  } cases[] = {
      {"the whole file", whole, false},
      {"cut inside its last page", whole.substr(0, whole.size() - 500), false},
      {"cut inside its headers", whole.substr(0, 1000), true},
      {"a page mark and nothing else", std::string("OggS") + std::string(60, '\0'), true},
      {"an Ogg stream of something else", notVorbis, true},
  };
  const fs::path dir = fs::temp_directory_path() / ("wrenchy-ogg-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::create_directories(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the clip is read.
    std::ofstream(dir / "clip.ogg", std::ios::binary | std::ios::trunc) << c.bytes;
    eng::Log log;
    // A new log and audio system for each case keep the message count, and any length already
    // found for clip.ogg, from carrying over.
    eng::AudioSystem audio(log);
    audio.setAssetRoot(dir.string());
    float len = audio.clipLength("clip.ogg");
    EXPECT_EQ(log.count("sound clip clip.ogg could not be read; it plays silent with length 0"), c.broken ? 1 : 0);
    // A broken clip has length 0, the whole one matches the WAV, and one cut in its last page
    // falls strictly between the two.
    if (c.broken) EXPECT_EQ(len, 0);
    else if (c.bytes.size() == whole.size()) EXPECT_NEAR(len, wavSeconds, 1e-6);
    else EXPECT_TRUE(len > 0 && len < wavSeconds) << len;
  }
  fs::remove_all(dir);
}
