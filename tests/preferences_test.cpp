// The player's settings: the two switches act on every sound at once, are kept between launches,
// and a missing or bad record gives the defaults with one warning, the bad one kept aside.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/audio/audio.h"
#include "engine/world/overlays.h"
#include "engine/world/preferences.h"
#include "engine/world/world.h"
#include "tests/support/headless_world.h"

namespace fs = std::filesystem;
using test::HeadlessWorld;

namespace {

// The mixer's view: each voice's clip and the volume it was last given.
struct Mixer : eng::AudioBackend {
  struct Voice {
    std::string clip;
    float volume;
  };
  std::vector<Voice> voices;
  int play(const std::string& clip, float volume, bool) override {
    voices.push_back({clip, volume});
    return static_cast<int>(voices.size()) - 1;
  }
  void stop(int) override {}
  void setVolume(int voice, float volume) override { voices[static_cast<size_t>(voice)].volume = volume; }
  void setMasterVolume(float) override {}
  int played(const std::string& clip) const {
    int n = 0;
    for (auto& v : voices) n += v.clip == clip;
    return n;
  }
  float volumeOf(const std::string& clip) const {
    for (auto it = voices.rbegin(); it != voices.rend(); ++it)
      if (it->clip == clip) return it->volume;
    return -1;
  }
};

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

int warnings(const eng::Log& log) {
  int n = 0;
  for (auto& l : log.lines()) n += l.level == eng::LogLevel::Warning;
  return n;
}

}  // namespace

// Off is off at once, on every screen: the music playing goes silent in the same frame and
// stays silent across a scene load; the effects' switch silences the game's sounds and the
// buttons' clicks and leaves the music alone.
TEST(Settings, TheSwitchesSilenceMusicAndSoundsAtOnceOnEveryScreen) {
  HeadlessWorld hw;
  Mixer mixer;
  hw.world().audio().setBackend(&mixer);
  hw.loadScene(0);
  hw.runFor(1);
  ASSERT_GT(mixer.volumeOf("sounds/music.wav"), 0);
  float musicVolume = mixer.volumeOf("sounds/music.wav");

  hw.world().preferences().setMusic(false);
  hw.step();
  EXPECT_EQ(mixer.volumeOf("sounds/music.wav"), 0);
  hw.tap("Play_Button");  // the story: the music plays on, silent; the story's sounds play
  hw.runFor(1);
  EXPECT_EQ(hw.world().scenes().sceneIndex(), 1);
  EXPECT_EQ(mixer.volumeOf("sounds/music.wav"), 0);
  EXPECT_EQ(mixer.played("sounds/music.wav"), 1);  // never restarted
  EXPECT_GT(mixer.volumeOf("sounds/crash.wav"), 0);
  EXPECT_GT(mixer.played("sounds/click.wav"), 0);

  hw.world().preferences().setSounds(false);
  int clicks = mixer.played("sounds/click.wav"), crashes = mixer.played("sounds/crash.wav");
  hw.step();
  EXPECT_EQ(mixer.volumeOf("sounds/crash.wav"), 0);  // a sound under way goes silent too
  hw.world().preferences().setMusic(true);
  hw.step();
  EXPECT_EQ(mixer.volumeOf("sounds/music.wav"), musicVolume);
  hw.world().scenes().loadScene(1);  // the story again: its crash starts silent
  hw.runFor(1);
  EXPECT_GT(mixer.played("sounds/crash.wav"), crashes);
  EXPECT_EQ(mixer.volumeOf("sounds/crash.wav"), 0);
  hw.runFor(4);
  hw.tap("Next_Button");
  EXPECT_EQ(hw.world().scenes().sceneIndex(), 3);
  EXPECT_EQ(mixer.played("sounds/click.wav"), clicks);  // no click while sounds are off
  EXPECT_GT(mixer.volumeOf("sounds/music.wav"), 0);
  hw.world().audio().setBackend(nullptr);
}

// Switched off in one launch, off in the next: the record is one small file, written whole.
TEST(Settings, TheSwitchesStayOffAfterARestart) {
  fs::path dir = test::freshFolder("settings_restart");
  fs::path file = dir / "wrenchy" / "settings.json";  // its folder is made when first written
  {
    HeadlessWorld hw;
    hw.world().preferences().keepInFile(file.string());
    EXPECT_EQ(hw.log().count("settings: " + file.string() + " is not there yet; playing with the defaults"), 1);
    EXPECT_EQ(hw.world().preferences().choices(), eng::Choices{});
    hw.world().preferences().setMusic(false);
    hw.world().preferences().setSounds(false);
  }
  EXPECT_EQ(slurp(file), eng::Preferences::write({false, false}));
  for (auto& e : fs::directory_iterator(file.parent_path()))
    EXPECT_EQ(e.path(), file) << "left behind: " << e.path();  // no temporary file
  HeadlessWorld next;
  Mixer mixer;
  next.world().audio().setBackend(&mixer);
  next.world().preferences().keepInFile(file.string());
  EXPECT_EQ(warnings(next.log()), 0);
  EXPECT_EQ(next.world().preferences().choices(), (eng::Choices{false, false}));
  EXPECT_TRUE(next.world().audio().muted(eng::Bus::Music));
  EXPECT_TRUE(next.world().audio().muted(eng::Bus::Effects));
  next.loadScene(0);
  next.runFor(1);
  EXPECT_EQ(mixer.volumeOf("sounds/music.wav"), 0);  // silent from its first note
  next.world().audio().setBackend(nullptr);
  fs::remove_all(dir);
}

// Each bad record: the defaults, one warning naming the file and what is wrong, and the file
// put aside as it was (a second bad one beside the first, never over it); the next save writes
// a good record in its place.
TEST(Settings, ABadFileGivesTheDefaultsWithOneWarningAndIsKeptAside) {
  struct Case {
    const char* what;
    std::string text;  // what the file holds; a folder where empty and `folder`
    bool folder;
    const char* why;
  };
  const Case cases[] = {
      {"corrupt", "{\"version\": 1, \"music\": fal", false, "not JSON"},
      {"empty", "", false, "not JSON"},
      {"unreadable", "", true, "not a regular file"},
      {"future version", "{\"version\": 3, \"music\": false, \"stickers\": [1, 2]}", false,
       "/version: 3 is from a newer version of the game"},
      {"a wrong type", "{\"version\": 1, \"music\": \"off\"}", false, "/music: expected true or false"},
      {"not a record", "[true, false]", false, "expected an object"},
      {"no version", "{\"music\": false}", false, "/version: expected a whole number from 1"},
      {"stickers not a list", "{\"version\": 2, \"stickers\": \"wash\"}", false, "/stickers: expected a list of names"},
      {"a sticker not a name", "{\"version\": 2, \"stickers\": [\"wash\", 3]}", false,
       "/stickers/1: expected a sticker's name"},
      {"repaints below zero", "{\"version\": 2, \"repaints\": -1}", false, "/repaints: expected a whole number from 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path dir = test::freshFolder("settings_bad");
    fs::path file = dir / "settings.json";
    std::ofstream(dir / "settings.json.bad") << "an earlier bad one";
    if (c.folder) fs::create_directory(file);
    else std::ofstream(file, std::ios::binary) << c.text;
    HeadlessWorld hw;
    hw.world().preferences().keepInFile(file.string());
    EXPECT_EQ(hw.world().preferences().choices(), eng::Choices{});
    EXPECT_FALSE(hw.world().audio().muted(eng::Bus::Music));
    ASSERT_EQ(warnings(hw.log()), 1);
    std::string line = hw.log().lines().back().text;
    EXPECT_TRUE(line.starts_with("settings: " + file.string() + ": ")) << line;
    EXPECT_NE(line.find(c.why), std::string::npos) << line;
    fs::path aside = dir / "settings.json.bad.2";
    EXPECT_NE(line.find("the bad one is kept as " + aside.string()), std::string::npos) << line;
    EXPECT_EQ(slurp(dir / "settings.json.bad"), "an earlier bad one");
    if (c.folder) {
      EXPECT_TRUE(fs::is_directory(aside));
    } else {
      EXPECT_EQ(slurp(aside), c.text);
    }
    EXPECT_FALSE(fs::exists(file));  // nothing written over it unseen
    hw.world().preferences().setSounds(false);
    EXPECT_EQ(slurp(file), eng::Preferences::write({true, false}));
    if (!c.folder) {
      EXPECT_EQ(slurp(aside), c.text);
    }
    fs::remove_all(dir);
  }
}

// The game binary: a headless run keeps its settings nowhere unless told, so a test or a review
// never touches the user's file; told a file, it reads and writes that one.
TEST(Settings, AHeadlessRunTouchesNoUserFileUnlessToldWhere) {
  fs::path home = test::freshFolder("settings_home");
  std::string env = "HOME=" + home.string() + " XDG_DATA_HOME=" + (home / "data").string() + " ";
  auto [status, out] = test::runShell(env + WRENCHY_BINARY " --headless --seconds 1 --log - 2>&1");
  ASSERT_EQ(status, 0) << out;
  EXPECT_FALSE(fs::exists(home / "data")) << out;
  EXPECT_FALSE(fs::exists(home / ".local")) << out;
  EXPECT_EQ(out.find("settings"), std::string::npos) << out;

  fs::path told = home / "told.json";
  std::ofstream(told) << eng::Preferences::write({false, true});
  auto [status2, out2] = test::runShell(env + WRENCHY_BINARY " --headless --seconds 1 --log - --settings " + told.string() + " 2>&1");
  ASSERT_EQ(status2, 0) << out2;
  EXPECT_EQ(out2.find("warning"), std::string::npos) << out2;
  EXPECT_EQ(slurp(told), eng::Preferences::write({false, true}));
  EXPECT_FALSE(fs::exists(home / "data"));
  fs::remove_all(home);
}

// The parents' corner: the title's small button asks a grown-up first; past the gate the panel
// shows each switch as it stands, a tap turns it over at once and keeps it, and Back leads home.
TEST(ParentsCorner, BehindTheGateItsSwitchesActAtOnceAndAreKeptAndBackLeadsHome) {
  fs::path dir = test::freshFolder("parents_corner");
  fs::path file = dir / "settings.json";
  std::ofstream(file) << eng::Preferences::write({true, false});
  HeadlessWorld hw;
  hw.world().preferences().keepInFile(file.string());
  hw.loadScene(0);
  hw.runFor(1);
  const eng::ParentalGate& gate = hw.world().overlays().parentalGate();
  hw.tap("Parents_Button");
  ASSERT_TRUE(gate.isOpen());
  hw.tap("Gate/Close");
  EXPECT_EQ(hw.world().scenes().sceneIndex(), 0);  // closed: the title stays
  hw.tap("Parents_Button");
  for (char d : std::string(gate.answer())) hw.tap(std::string("Gate/") + d);
  hw.step(2);
  ASSERT_EQ(hw.world().scenes().sceneName(), "parents");
  EXPECT_EQ(test::errorCount(hw.log()), 0);
  auto shows = [&](const char* sw, bool on) {
    EXPECT_EQ(hw.obj(std::string(sw) + "_Switch").sprite().image, on ? "images/switch_on.svg" : "images/switch_off.svg") << sw;
    EXPECT_EQ(hw.obj(std::string(sw) + "_State").uiText().text, on ? "On" : "Off") << sw;
  };
  shows("Music", true);
  shows("Sounds", false);
  EXPECT_EQ(hw.obj("Version").uiText().text, std::string("Version ") + WRENCHY_VERSION_FOR_TESTS);

  hw.tap("Music_Switch");
  EXPECT_TRUE(hw.world().audio().muted(eng::Bus::Music));
  shows("Music", false);
  EXPECT_EQ(slurp(file), eng::Preferences::write({false, false}));
  hw.tap("Sounds_Switch");
  EXPECT_FALSE(hw.world().audio().muted(eng::Bus::Effects));
  shows("Sounds", true);
  EXPECT_EQ(slurp(file), eng::Preferences::write({false, true}));

  hw.tap("Back_button");
  hw.step();
  EXPECT_EQ(hw.world().scenes().sceneIndex(), 0);
  EXPECT_TRUE(hw.world().audio().muted(eng::Bus::Music));  // the title too
  EXPECT_EQ(test::errorCount(hw.log()), 0);
  fs::remove_all(dir);
}
