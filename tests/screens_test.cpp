// The title, story and final screens, the scroller, the music and the game manager, in headless runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/tween/tween.h"
#include "engine/world/overlays.h"
#include "engine/world/scene_file.h"
#include "engine/world/world.h"
#include "game/screens/TweenEffects.h"
#include "game/state/BgSoundController.h"
#include "game/state/GameManager.h"
#include "tests/support/headless_world.h"

using eng::Vec3;
using test::HeadlessWorld;

namespace {

// Many checks stop at `t - kFrame` to see that nothing has happened yet, then take one step to
// land on the frame at `t`.
constexpr double kFrame = HeadlessWorld::kStep;

// Compares the whole text, trailing spaces included, and keeps log order, so one call tells both
// when a line was logged and how often.
std::vector<double> timesOf(const eng::Log& log, const std::string& text) {
  std::vector<double> out;
  for (auto& l : log.lines())
    if (l.text == text) out.push_back(l.time);
  return out;
}

using test::errorCount;

size_t tweensOn(HeadlessWorld& hw, const std::string& name) { return hw.world().tweens().running(hw.obj(name).id()).size(); }

// Walks the whole graph because a lookup by name gives one object and would hide a second of the
// same name.
int countNamed(HeadlessWorld& hw, const std::string& name) {
  int n = 0;
  for (auto& o : hw.world().graph().objectsInOrder()) n += o.name() == name;
  return n;
}

// Runs the first frame of a freshly loaded scene (its `started` hooks) and returns its time.
double start(HeadlessWorld& hw) {
  // After `scenes().loadScene` a separate step has to come first, since that call leaves the
  // change of scene to the next frame. Without it this step would do the loading and the time
  // returned would be too early.
  hw.step();
  return hw.time();
}

void expectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace

// --- Title screen -------------------------------------------------------------------------

TEST(Menu, TractorArrivesAfterEightSecondsAndItsWheelsStopThere) {
  HeadlessWorld hw;
  hw.loadScene(0);
  double t0 = start(hw);
  hw.runUntil(t0 + 1);
  expectNear(hw.obj("Title").position(), {0.1632185f, 1.424289f, 0});
  EXPECT_EQ(tweensOn(hw, "Title"), 0u);

  hw.runUntil(t0 + 8 - kFrame);
  EXPECT_TRUE(timesOf(hw.log(), "stop").empty());
  float wheelBefore = hw.obj("Backtyre").eulerAngles().z;
  hw.step();
  // The times are compared exactly, so the line must fall on the very frame of `t0 + 8`, and the
  // one-element list also rules out a second line.
  ASSERT_EQ(timesOf(hw.log(), "stop"), (std::vector<double>{t0 + 8}));
  expectNear(hw.obj("Tracter").position(), {-0.7102694f, -1.416126f, 0});
  EXPECT_NE(hw.obj("Backtyre").eulerAngles().z, wheelBefore);  // still turned on the last frame
  float wheelAtStop = hw.obj("Backtyre").eulerAngles().z, frontAtStop = hw.obj("Fronttyre").eulerAngles().z;
  hw.runFor(3);
  // Exact equality, with no tolerance: after the stop not even a small turn may be added.
  EXPECT_EQ(hw.obj("Backtyre").eulerAngles().z, wheelAtStop);
  EXPECT_EQ(hw.obj("Fronttyre").eulerAngles().z, frontAtStop);
  EXPECT_EQ(timesOf(hw.log(), "stop").size(), 1u);
  EXPECT_EQ(errorCount(hw.log()), 0);
}

TEST(Menu, PlayDuringTheDriveLoadsTheStoryAtTheEndOfThatFrame) {
  HeadlessWorld hw;
  hw.loadScene(0);
  start(hw);
  hw.runFor(2);
  // Press and release get a frame each, so the press is seen before it ends. The point comes from
  // the press system, not from the object's position.
  hw.press(hw.world().presses().pressPoint(hw.obj("Play_Button")));
  hw.step();
  hw.release();
  hw.step();
  EXPECT_EQ(hw.world().scenes().sceneIndex(), 1);
  EXPECT_TRUE(hw.obj("Story").alive());
  hw.runFor(10);
  // Two seconds plus ten go well past the eighth, when the tractor would have arrived. Its tween
  // has to end with its scene, or "stop" would be logged over the story.
  EXPECT_TRUE(timesOf(hw.log(), "stop").empty());
}

// The title screen's More leaves the game for the store: a child's tap, or a long hold, must
// not get there; a grown-up who answers the gate's question does, once.
TEST(Menu, MoreOpensTheStoreDeveloperPageOverHttpsOnlyForAGrownUpWhoAnswersTheGate) {
  HeadlessWorld hw;
  hw.loadScene(0);
  start(hw);
  // Counts over the whole log so far, so the checks below compare running totals. An address
  // opened without https would not be counted.
  auto opened = [&] {
    int n = 0;
    for (auto& l : hw.log().lines()) n += l.text.rfind("open url https://", 0) == 0;
    return n;
  };
  const eng::ParentalGate& gate = hw.world().overlays().parentalGate();
  hw.tap("More_Button");
  EXPECT_TRUE(gate.isOpen());
  hw.tap("More_Button");  // under the gate: the tap is the gate's, beside its panel, and closes it
  EXPECT_FALSE(gate.isOpen());
  EXPECT_EQ(opened(), 0);
  hw.tap("More_Button");
  EXPECT_TRUE(gate.isOpen());
  hw.tap("Gate/Close");
  EXPECT_FALSE(gate.isOpen());
  // Held as long as a child likes: the gate, nothing more.
  hw.press(hw.world().presses().pressPoint(hw.obj("More_Button")));
  hw.runFor(3);
  hw.release();
  hw.step();
  EXPECT_TRUE(gate.isOpen());
  EXPECT_EQ(opened(), 0);
  // The answer is copied into a string before the loop, as the taps work on the gate it came from
  // and the last one closes it. Each digit has a key of its own, so 4 is tapped as "Gate/4".
  for (char d : std::string(gate.answer())) hw.tap(std::string("Gate/") + d);
  EXPECT_FALSE(gate.isOpen());
  ASSERT_EQ(opened(), 1);
  for (auto& l : hw.log().lines())
    if (l.text.rfind("open url https://", 0) == 0) {
      EXPECT_TRUE(l.text.ends_with("/store/apps/developer?id=Tolvaney")) << l.text;
    }
  // Sixty more frames give a late or repeated opening time to show up.
  hw.step(60);
  EXPECT_EQ(opened(), 1);
  EXPECT_EQ(errorCount(hw.log()), 0);
}

TEST(Menu, TheStoreHostSettingOpensThePageOnlyWhenItIsAPlainHostName) {
  struct Case {
    const char* host;
    bool opens;
  } cases[] = {
      {"store.example", true},         {"store.example:8443", true},  {"a-1.store.example", true},
      {"localhost", true},             {"evil.example/path", false},  {"evil.example#x", false},
      {"store.example?id=x", false},   {"user@evil.example", false},  {"store example", false},
      {"-store.example", false},       {"store..example", false},     {"store.example:", false},
      {"store.example:99999", false},  {"store.example:80x", false},  {"store.example.", false},
  };
  // The pointer from `getenv` may be spoiled by the `setenv` calls below, so the text is copied.
  // Afterwards `saved` serves just to tell whether the variable was set.
  const char* saved = std::getenv("WRENCHY_STORE_HOST");
  std::string keep = saved ? saved : "";
  for (auto& c : cases) {
    // Set before the world is built, so the value is in place however early it is read.
    setenv("WRENCHY_STORE_HOST", c.host, 1);
    HeadlessWorld hw;
    hw.loadScene(0);
    start(hw);
    // Calls the handler directly, so no gate has to be answered and the result is in the log
    // without a further step.
    hw.world().behaviours().sendMessage(hw.obj("Menu"), "More_ButtonBtnAction");
    int opened = 0;
    for (auto& l : hw.log().lines()) opened += l.text.rfind("open url", 0) == 0;
    if (c.opens) {
      EXPECT_EQ(timesOf(hw.log(), std::string("open url https://") + c.host + "/store/apps/developer?id=Tolvaney").size(), 1u)
          << c.host;
      EXPECT_EQ(errorCount(hw.log()), 0) << c.host;
    } else {
      // The looser prefix "open url" is counted here, so a refused host may not be opened under
      // another scheme either.
      EXPECT_EQ(opened, 0) << c.host;
      EXPECT_EQ(errorCount(hw.log()), 1) << c.host;
      bool named = false;
      for (auto& l : hw.log().lines()) named |= l.level == eng::LogLevel::Error && l.text.find(c.host) != std::string::npos;
      EXPECT_TRUE(named) << c.host;
    }
  }
  // The environment belongs to the whole process, so it is put back for the tests that follow, and
  // a variable that was not set is removed again.
  if (saved) setenv("WRENCHY_STORE_HOST", keep.c_str(), 1);
  else unsetenv("WRENCHY_STORE_HOST");
}

TEST(Menu, ReturningReplaysTheEntryAndKeepsOneMusicObjectPlayingOn) {
  HeadlessWorld hw;
  hw.loadScene(0);
  double t0 = start(hw);
  Vec3 titleStart = hw.obj("Title").position(), tractorStart = hw.obj("Tracter").position();
  hw.runUntil(t0 + 9);
  // This handle is kept across the reload. Comparing with it later shows that the same object
  // lived on, which a lookup by name could not tell from a fresh copy.
  auto music = hw.obj("BgMusic");
  ASSERT_TRUE(music.sound().isPlaying());
  double before = music.sound().playPosition();

  hw.world().scenes().loadScene(0);
  hw.step();
  EXPECT_EQ(countNamed(hw, "BgMusic"), 1);
  EXPECT_TRUE(hw.obj("BgMusic") == music);
  EXPECT_TRUE(BgSoundController::Instance() == music.behaviour<BgSoundController>());
  expectNear(hw.obj("Title").position(), titleStart);
  expectNear(hw.obj("Tracter").position(), tractorStart);
  double t1 = start(hw);
  hw.runUntil(t1 + 8);
  // One stop for each entry, both exactly eight seconds after their own start: the second drive is
  // a full one, not the rest of the first.
  EXPECT_EQ(timesOf(hw.log(), "stop"), (std::vector<double>{t0 + 8, t1 + 8}));
  EXPECT_GT(music.sound().playPosition(), before);  // not restarted
  EXPECT_TRUE(music.sound().isPlaying());
}

// The side games come with their own copy of the music, for a start of their own; reached from the
// title, each copy goes and the title's music plays on, never restarted, through the trip and back.
TEST(Music, TheTitlesMusicObjectPlaysOnThroughBathTimeAndTheGardenAndBack) {
  HeadlessWorld hw;
  hw.loadScene(0);
  start(hw);
  hw.runFor(2);
  auto music = hw.obj("BgMusic");
  ASSERT_TRUE(music.sound().isPlaying());
  // An empty scene name stands for the title, which is checked by its build index instead.
  const char* trip[][2] = {{"Bath_Button", "bath"}, {"Home_button", ""}, {"Garden_Button", "garden"}, {"Home_button", ""}};
  for (auto& [button, scene] : trip) {
    SCOPED_TRACE(std::string("after ") + button);
    double before = music.sound().playPosition();
    hw.tap(button);
    hw.step();
    if (*scene) ASSERT_EQ(hw.world().scenes().sceneName(), scene);
    else ASSERT_EQ(hw.world().scenes().sceneIndex(), 0);
    hw.runFor(1.5);
    EXPECT_EQ(countNamed(hw, "BgMusic"), 1);
    EXPECT_TRUE(hw.obj("BgMusic") == music);
    EXPECT_TRUE(BgSoundController::Instance() == music.behaviour<BgSoundController>());
    EXPECT_TRUE(music.sound().isPlaying());
    EXPECT_GT(music.sound().playPosition(), before);  // on from where it was
  }
  EXPECT_EQ(errorCount(hw.log()), 0);
}

TEST(Music, ASideGameStartedOnItsOwnHasMusicToo) {
  // A new world for each scene, so no music object from the title can be there to play in its
  // place.
  for (const char* scene : {"bath", "garden"}) {
    HeadlessWorld hw;
    hw.loadScene(std::string(scene));
    hw.step();
    ASSERT_TRUE(hw.obj("BgMusic").alive()) << scene;
    EXPECT_TRUE(hw.obj("BgMusic").sound().isPlaying()) << scene;
    EXPECT_TRUE(hw.obj("BgMusic").survivesLoads()) << scene;
  }
}

TEST(Music, ANewMusicObjectTakesOverWhenTheSurvivorIsGone) {
  HeadlessWorld hw;
  hw.loadScene(0);
  start(hw);
  hw.world().graph().destroy(hw.obj("BgMusic"));
  hw.step();
  // The instance must read as empty once its object is destroyed. If it still counted as present,
  // the copy in the reloaded title could give way to an object that is gone.
  EXPECT_FALSE(BgSoundController::Instance());
  hw.world().scenes().loadScene(0);
  hw.step();
  ASSERT_TRUE(hw.obj("BgMusic").alive());
  EXPECT_TRUE(hw.obj("BgMusic").survivesLoads());
  EXPECT_TRUE(BgSoundController::Instance());
}

TEST(GameManager, IsOneRecordAcrossSceneLoadsWithSceneNumberOne) {
  HeadlessWorld hw;
  hw.loadScene(0);
  // Keeps the address, so the comparison after the load proves it is the same record and not a new
  // one with equal values.
  GameManager* first = &GameManager::Instance();
  EXPECT_EQ(first->i_SceneNo, 1);
  first->loaddefaults();
  hw.world().scenes().loadScene(1);
  hw.step();
  EXPECT_EQ(&GameManager::Instance(), first);
  EXPECT_EQ(GameManager::Instance().i_SceneNo, 1);
  first->loadADObj();  // the desktop bridge hands back none
  EXPECT_FALSE(first->adTest);
  EXPECT_FALSE(first->obj);
}

// --- Story screen -------------------------------------------------------------------------

// A screen loaded by build index and started; t0 is the time its `started` hooks ran.
template <int Scene>
struct OnScreen : ::testing::Test {
  HeadlessWorld hw;
  double t0 = 0;
  // GoogleTest builds a new fixture for each test, so the world is fresh every time.
  // `hw.loadScene` has the scene ready at once, so `start` can follow without a step between.
  void SetUp() override {
    hw.loadScene(Scene);
    t0 = start(hw);
  }
};
using Story = OnScreen<1>;

TEST_F(Story, CrashesOnTheFrameTheTractorArrives) {
  EXPECT_EQ(hw.obj("Smoke").localScale(), (Vec3{0, 0, 0}));
  EXPECT_EQ(hw.obj("Flame").localScale(), (Vec3{0, 0, 0}));
  EXPECT_TRUE(hw.obj("Crashsounds").sound().isPlaying());
  EXPECT_EQ(hw.obj("ExplosionParticles").particles().sortingOrder, 90);
  hw.runUntil(t0 + 3 - kFrame);
  // Still hidden one frame before the crash. Together with the checks after the step, this pins
  // the change to a single frame.
  EXPECT_EQ(hw.obj("Smoke").localScale(), (Vec3{0, 0, 0}));
  EXPECT_FALSE(hw.obj("ExplosionParticles").particles().isPlaying());
  EXPECT_EQ(tweensOn(hw, "Tyre"), 1u);
  hw.step();
  EXPECT_EQ(hw.obj("Smoke").localScale(), (Vec3{1, 1, 1}));
  EXPECT_EQ(hw.obj("Flame").localScale(), (Vec3{1, 1, 1}));
  EXPECT_TRUE(hw.obj("ExplosionParticles").particles().isPlaying());
  EXPECT_TRUE(hw.obj("ExplosionSmoke").particles().isPlaying());  // children play along
  EXPECT_TRUE(hw.obj("Smoke").animator().isPlaying());
  // These are the scene's own spellings. `Tyre1` and `tyre1` are separate entries, so evening out
  // the case would drop objects from the check.
  for (const char* tyre : {"Tyre1", "Tyr2", "tyre1", "tyre2", "tyre3", "Tyre2", "Tyre"}) EXPECT_EQ(tweensOn(hw, tyre), 0u) << tyre;
  EXPECT_EQ(errorCount(hw.log()), 0);
}

TEST_F(Story, TheSceneryStopsAtTheCrashAndNoSwitchRunsAfterwards) {
  hw.runUntil(t0 + 3);
  Vec3 bg = hw.obj("BG").position(), bg1 = hw.obj("BG1").position();
  EXPECT_NEAR(bg.x, -3, 1e-3);  // three seconds at one unit per second
  // Thirteen seconds more, in which scenery still moving at one unit a second would be 13 units
  // further on.
  hw.runUntil(t0 + 16);
  EXPECT_EQ(hw.obj("BG").position(), bg);
  EXPECT_EQ(hw.obj("BG1").position(), bg1);
  EXPECT_TRUE(timesOf(hw.log(), "background 2 ").empty());
}

TEST_F(Story, TheNextButtonHopsAtSevenAndNineThenPulsesWhileMoving) {
  // The name with three t's is a different button from `Next_Button`: the first loads scene 2 and
  // the second scene 3.
  auto next = hw.obj("Next_Buttton");
  const Vec3 hop{-0.567266f, 2.464751f, 0};
  hw.runUntil(t0 + 7);
  Vec3 atSeven = next.position();
  EXPECT_GT(std::abs(atSeven.y - -2.402302f) + std::abs(atSeven.x - -1.679735f), 0.0f);  // entry still running
  auto running = hw.world().tweens().running(next.id());
  // A single tween means the hop took the place of the unfinished entry. Were both running, they
  // would pull the button to two targets.
  ASSERT_EQ(running.size(), 1u);
  expectNear(running[0].target, hop);
  hw.step();  // the hop starts from wherever the entry had got to
  // Easing takes progress from 0 to 1, which is elapsed time over duration. One frame's time can
  // be passed as it is because the hop lasts one second.
  float e = eng::tween::ease(eng::tween::Ease::easeOutBounce, static_cast<float>(kFrame));
  expectNear(next.position(), atSeven + (hop - atSeven) * e, 1e-4f);
  hw.runUntil(t0 + 9);
  EXPECT_NE(next.behaviour<ScaleBtnEffect>(), nullptr);
  Vec3 scale0 = next.localScale(), pos0 = next.position();
  hw.runFor(0.25);
  EXPECT_NE(next.localScale().x, scale0.x);  // pulsing ...
  EXPECT_NE(next.position().x, pos0.x);      // ... while it moves
  hw.runUntil(t0 + 10.5);
  expectNear(next.position(), {4.05f, -2.31f, 0});
}

TEST_F(Story, TheTrailerRollsAwayAndRestsAtFifteenSeconds) {
  hw.runUntil(t0 + 15 - kFrame);
  EXPECT_EQ(tweensOn(hw, "Trala"), 1u);
  hw.step();
  expectNear(hw.obj("Trala").position(), {8.843592f, -1.267291f, 0});
  EXPECT_EQ(tweensOn(hw, "Trala"), 0u);
}

TEST(StoryButtons, EachLoadsItsScene) {
  struct Case {
    const char* button;
    int scene;
  };
  for (Case c : {Case{"Next_Buttton", 2}, Case{"Next_Button", 3}, Case{"Previous_Button", 1}, Case{"Back_button", 0}}) {
    HeadlessWorld w;
    w.loadScene(1);
    start(w);
    w.runFor(1);
    // Comparing with this count shows that one tap causes exactly one load, which the scene index
    // alone could not.
    uint64_t loads = w.world().scenes().scenesLoaded();
    w.tap(c.button);
    EXPECT_EQ(w.world().scenes().sceneIndex(), c.scene) << c.button;
    EXPECT_EQ(w.world().scenes().scenesLoaded(), loads + 1) << c.button;
  }
}

// --- Final screen -------------------------------------------------------------------------

using Final = OnScreen<3>;

TEST_F(Final, CaptionsAndButtonsAppearTogetherAtThreeSeconds) {
  const char* shown[] = {"Home_button", "Replay_button", "Text", "name"};
  hw.runUntil(t0 + 3 - kFrame);
  for (auto n : shown) EXPECT_EQ(hw.obj(n).localScale(), (Vec3{0, 0, 0})) << n;
  hw.step();
  for (auto n : shown) EXPECT_EQ(hw.obj(n).localScale(), (Vec3{1, 1, 1})) << n;
  EXPECT_TRUE(hw.obj("Particcles").particles().isPlaying());
  EXPECT_TRUE(hw.obj("Particcles1").particles().isPlaying());
  EXPECT_EQ(hw.obj("Particcles").particles().sortingOrder, 50);
  EXPECT_TRUE(hw.obj("ParticlesSound").sound().isPlaying());
}

TEST_F(Final, TheButtonsSpinFromTheStartAndKeepSpinningWhenShown) {
  auto home = hw.obj("Home_button");
  ASSERT_NE(home.behaviour<Rotation>(), nullptr);
  float a = home.eulerAngles().z;
  hw.runFor(1);
  EXPECT_NE(home.eulerAngles().z, a);  // turning while hidden
  hw.runUntil(t0 + 4);
  float b = home.eulerAngles().z;
  hw.runFor(0.5);
  EXPECT_NE(home.eulerAngles().z, b);
}

TEST_F(Final, TheLoopTakesTwoLegsPerCycleAndLogsOncePerCycle) {
  // 9.595157 is two legs of 4.7975785 s, so the run covers that first stretch and three more
  // cycles, about 38.9 s with the half second of slack. That leaves room for the three lines asked
  // for below.
  hw.runUntil(t0 + 9.595157 + 3 * 2 * 4.7975785 + 0.5);
  auto times = timesOf(hw.log(), "background 2 ");
  ASSERT_GE(times.size(), 3u);
  // A leg is not a whole number of frames, and events fall on frames, so a gap may be off by about
  // one frame. The tolerance of one and a half allows that but not a missed leg.
  for (size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], 2 * 4.7975785, 1.5 * kFrame);
  for (const char* bg : {"BG", "BG1"}) {
    EXPECT_EQ(hw.obj(bg).position().y, 0) << bg;
    EXPECT_EQ(hw.obj(bg).position().z, 0) << bg;
  }
  EXPECT_EQ(errorCount(hw.log()), 0);
}

TEST(FinalButtons, HomeKeepsTheMusicAndReplayPlaysTheStoryAgain) {
  HeadlessWorld hw;
  hw.loadScene(0);
  start(hw);
  auto music = hw.obj("BgMusic");
  hw.world().scenes().loadScene(3);
  hw.step();
  double t0 = start(hw);
  // The buttons have zero scale until three seconds in, so a tap before that would find nothing to
  // hit.
  hw.runUntil(t0 + 3.5);
  double pos = music.sound().playPosition();
  hw.tap("Home_button");
  EXPECT_EQ(hw.world().scenes().sceneIndex(), 0);
  EXPECT_EQ(countNamed(hw, "BgMusic"), 1);
  EXPECT_GT(music.sound().playPosition(), pos);

  hw.world().scenes().loadScene(3);
  hw.step();
  t0 = start(hw);
  hw.runUntil(t0 + 3.5);
  hw.tap("Replay_button");
  EXPECT_EQ(hw.world().scenes().sceneIndex(), 1);
  // The story has a clock of its own, so its crash is timed from this start and not from that of
  // the final screen.
  double s0 = start(hw);
  hw.runUntil(s0 + 3);
  EXPECT_EQ(hw.obj("Smoke").localScale(), (Vec3{1, 1, 1}));  // crashed again
}

TEST(Scenes, EveryBuiltSceneLoadsAndEveryButtonReachesAHandler) {
  HeadlessWorld hw;
  // Gathers the scenes listed by index and those listed by name, so a scene added to either list
  // is checked too.
  auto list = eng::BuildList::load(test::assetRoot()).value;
  std::vector<std::string> files;
  for (auto& [i, f] : list.byIndex) files.push_back(f);
  for (auto& [n, f] : list.named) files.push_back(f);
  for (auto& file : files) {
    std::ifstream in(test::assetRoot() + "/" + file);
    std::stringstream text;
    text << in.rdbuf();
    // The scenes are parsed and linted here, not played. A file that does not parse is reported
    // with its error, and the loop goes on to the others.
    if (auto desc = eng::parseScene(file, text.str(), hw.registry(), test::assetRoot()); desc) {
      // Comparing with an empty list, instead of asking whether it is empty, makes a failure print
      // the problems found.
      EXPECT_EQ(eng::lintScene(desc.value), std::vector<std::string>{}) << file;
    } else {
      ADD_FAILURE() << desc.error;
    }
  }
}

// The side games end alike, each with its own scene: Replay plays the same game again and Home
// goes to the title.
TEST(SideGames, ReplayPlaysTheSameGameAgainAndHomeGoesToTheTitle) {
  // `screen` is the object whose handlers get the messages, and `file` tells which scene is loaded
  // after the replay.
  struct Case {
    const char *scene, *screen, *file;
  } cases[] = {{"bath", "Bath", "scenes/bath.json"}, {"garden", "Garden", "scenes/garden.json"}};
  for (const Case& c : cases) {
    HeadlessWorld hw;
    hw.loadScene(c.scene);
    hw.step();
    hw.world().behaviours().sendMessage(hw.obj(c.screen), "Replay_buttonBtnAction");
    hw.step();
    // The first load and the replay make two. The scene is the same before and after, so without
    // the count a replay that did nothing would pass.
    EXPECT_EQ(hw.world().scenes().scenesLoaded(), 2u) << c.scene;
    EXPECT_EQ(hw.world().scenes().sceneFile(), c.file) << c.scene;
    hw.step();
    hw.world().behaviours().sendMessage(hw.obj(c.screen), "Home_buttonBtnAction");
    hw.step();
    EXPECT_EQ(hw.world().scenes().sceneIndex(), 0) << c.scene;
    EXPECT_EQ(errorCount(hw.log()), 0) << c.scene;
  }
}
