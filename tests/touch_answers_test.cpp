// Every touch answers: a touch on a drawn thing that is no button or tool jolts it as drawn and
// plays its own sound; a touch on bare scenery sparkles and twinkles. Nothing of the game moves
// for it (a twin world left alone stays the same to the frame), and a tool being dragged over a
// picture wakes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/gfx/button_look.h"
#include "engine/world/world.h"
#include "tests/support/headless_world.h"
#include "tests/support/probe.h"

using eng::GameObject;
using eng::Vec3;
using test::HeadlessWorld;

namespace {

using Plays = test::PlayedClips;

struct Answer {
  const char* name;
  const char* scene;
  double after;      // seconds into the screen before the touch
  Vec3 at;           // where the finger lands
  const char* what;  // the object that answers; empty for the bare scenery's sparkle
  const char* sound;
  const char* rides;  // something drawn jolted with it (its own child or a separate part)
  const char* still = "";  // something it carries that keeps still
};

void PrintTo(const Answer& a, std::ostream* os) { *os << a.name; }

// Everything a frame of the game is: where each object stands and how each picture looks.
std::vector<float> state(HeadlessWorld& hw) {
  std::vector<float> s;
  for (GameObject o : hw.world().graph().objectsInOrder()) {
    for (Vec3 v : {o.localPosition(), o.localScale(), o.localEulerAngles()}) s.insert(s.end(), {v.x, v.y, v.z});
    if (o.hasSprite()) {
      const eng::Sprite& sp = o.sprite();
      s.insert(s.end(), {sp.color.r, sp.color.g, sp.color.b, sp.color.a, static_cast<float>(sp.image.size())});
    }
  }
  s.push_back(static_cast<float>(hw.log().lines().size()));
  return s;
}

// How an object is drawn this frame, after the buttons' and the touches' looks.
eng::Mat4 drawnMatrix(HeadlessWorld& hw, GameObject o) {
  eng::ButtonLook look(hw.world());
  eng::Mat4 m = hw.world().graph().worldMatrix(o.id());
  eng::Color tint{1, 1, 1, 1};
  look.apply(hw.world(), *hw.world().graph().data(o.id()), m, tint);
  return m;
}
bool sameMatrix(const eng::Mat4& a, const eng::Mat4& b) {
  for (int i = 0; i < 16; ++i)
    if (std::abs(a.m[i] - b.m[i]) > 1e-6f) return false;
  return true;
}

void load(HeadlessWorld& hw, const std::string& scene) {
  if (scene == "workshop") hw.loadScene(2);
  else hw.loadScene(scene);
}

class TouchAnswers : public ::testing::TestWithParam<Answer> {};

TEST_P(TouchAnswers, ADrawnThingAnswersWithItsMotionAndSoundAndTheGameStaysAsItWas) {
  const Answer& c = GetParam();
  constexpr int kAfter = 90;
  // One world at a time: the music's single instance is the process's.
  std::vector<std::vector<float>> untouched;
  {
    Plays quiet;
    HeadlessWorld alone;
    alone.world().audio().setBackend(&quiet);
    load(alone, c.scene);
    alone.runFor(c.after);
    for (int f = 0; f <= kAfter; ++f) {
      alone.step();
      untouched.push_back(state(alone));
    }
    alone.world().audio().setBackend(nullptr);
  }
  Plays plays;  // outlives the world, which stops its voices as it goes
  HeadlessWorld touched;
  touched.world().audio().setBackend(&plays);
  load(touched, c.scene);
  touched.runFor(c.after);
  int before = plays.of(c.sound);
  touched.press(c.at);
  touched.step();
  const eng::Presses::TouchAnswer* a = touched.world().presses().touchAnswer();
  ASSERT_NE(a, nullptr) << "no answer on the touch's own frame";
  EXPECT_EQ(plays.of(c.sound), before + 1) << c.sound;
  if (*c.what) {
    ASSERT_FALSE(a->objects.empty());
    EXPECT_EQ(a->objects.front(), touched.obj(c.what));
  } else {
    EXPECT_TRUE(a->objects.empty()) << "bare scenery sparkles, it jolts nothing";
  }
  ASSERT_EQ(state(touched), untouched[0]) << "the game moved for the touch";
  touched.release();
  bool jolted = false;
  for (int f = 1; f <= kAfter; ++f) {
    touched.step();
    ASSERT_EQ(state(touched), untouched[f]) << "the game moved for the touch, frame " << f;
    if (*c.rides && f == 8) {
      GameObject r = touched.obj(c.rides);
      ASSERT_TRUE(r.alive()) << c.rides;
      jolted = !sameMatrix(drawnMatrix(touched, r), touched.world().graph().worldMatrix(r.id()));
      if (*c.still) {
        GameObject k = touched.obj(c.still);
        EXPECT_TRUE(sameMatrix(drawnMatrix(touched, k), touched.world().graph().worldMatrix(k.id()))) << c.still;
      }
    }
  }
  if (*c.rides) {
    EXPECT_TRUE(jolted) << c.rides << " is drawn jolted with " << c.what;
  }
  EXPECT_EQ(touched.world().presses().touchAnswer(), nullptr) << "over within 1.5 s";
  EXPECT_EQ(test::errorCount(touched.log()), 0);
  touched.world().audio().setBackend(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, TouchAnswers,
    ::testing::Values(
        Answer{"StoryTractor", "story", 4.5, {-0.6f, -1.3f, 0}, "Tracter", "sounds/honk.wav", "Tyre", "Trala"},
        Answer{"StoryFire", "story", 4.5, {0.45f, -1.2f, 0}, "Flame", "sounds/fire_crackle.wav", "Flicker"},
        Answer{"StorySmoke", "story", 4.5, {0.1f, 0.8f, 0}, "Smoke", "sounds/puff.wav", "Smoke"},
        Answer{"StorySky", "story", 4.5, {3.5f, 1.5f, 0}, "", "sounds/twinkle.wav", ""},
        Answer{"WorkshopTractor", "workshop", 1, {2.2f, 0.0f, 0}, "Tractor", "sounds/honk.wav", "CleanTractor"},
        Answer{"WorkshopFloor", "workshop", 1, {-3.5f, -3.0f, 0}, "", "sounds/twinkle.wav", ""},
        Answer{"WorkshopBarrel", "workshop", 1, {5.4f, -2.8f, 0}, "Barrel", "sounds/ring.wav", "Barrel"},
        Answer{"FinalTractor", "final", 1, {-0.9f, -1.3f, 0}, "CleanTractor", "sounds/honk.wav", "Fronttyre"},
        Answer{"FinalSky", "final", 1, {3.0f, 2.5f, 0}, "", "sounds/twinkle.wav", ""},
        Answer{"FinalBalloon", "final", 1, {3.5f, 1.1f, 0}, "BalloonYellow", "sounds/pop.wav", "BalloonYellow"},
        Answer{"BathTractor", "bath", 1, {1.0f, 0.6f, 0}, "Tractor", "sounds/honk.wav", "Mud1"},
        Answer{"BathSky", "bath", 1, {4.5f, 2.5f, 0}, "", "sounds/twinkle.wav", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A popped balloon is drawn away for 4 s, where a touch finds the sky behind it, then grows back and
// pops again; the balloon on a background tile the scroller hides takes no touch meanwhile.
TEST(TouchAnswersPop, APoppedBalloonIsAwayFourSecondsThenGrowsBackAndPopsAgain) {
  Plays plays;
  HeadlessWorld hw;
  hw.world().audio().setBackend(&plays);
  hw.loadScene("final");
  hw.runFor(1);
  GameObject balloon = hw.obj("BalloonYellow");
  ASSERT_FALSE(hw.obj("BalloonYellow_BG1Wing").sprite().visible) << "the one under it rides a hidden tile";
  auto drawnAway = [&] { return !sameMatrix(drawnMatrix(hw, balloon), hw.world().graph().worldMatrix(balloon.id())); };
  auto touch = [&] {
    Vec3 body = balloon.position() + Vec3{0, 0.19f, 0};
    hw.press(body);
    hw.step();
    hw.release();
    const eng::Presses::TouchAnswer* a = hw.world().presses().touchAnswer();
    return a && !a->objects.empty() && a->objects.front() == balloon;
  };
  ASSERT_TRUE(touch());
  EXPECT_EQ(plays.of("sounds/pop.wav"), 1);
  EXPECT_EQ(hw.world().presses().poppedScale(balloon.id()), 0);
  hw.runFor(2);
  EXPECT_TRUE(drawnAway());
  EXPECT_FALSE(touch()) << "a touch where it was finds the sky";
  EXPECT_EQ(plays.of("sounds/twinkle.wav"), 1);
  hw.runFor(2.5);  // 4 s away, then 0.35 s growing back
  EXPECT_FALSE(drawnAway()) << "back as it was drawn";
  EXPECT_TRUE(touch()) << "and it pops again";
  EXPECT_EQ(plays.of("sounds/pop.wav"), 2);
  EXPECT_EQ(test::errorCount(hw.log()), 0);
  hw.world().audio().setBackend(nullptr);
}

TEST(TouchAnswersWhileDragging, AToolDraggedOverTheTractorWakesNothing) {
  Plays plays;
  HeadlessWorld hw;
  hw.world().audio().setBackend(&plays);
  hw.loadScene(2);
  hw.step();
  hw.world().behaviours().sendMessage(hw.obj("Repair_Scene"), "WashbuttonBtnAction");
  hw.runFor(1.1);
  hw.press(hw.obj("Towel").position());
  hw.step();
  for (Vec3 p : {Vec3{2.2f, 0, 0}, Vec3{0.5f, -0.8f, 0}, Vec3{-3.5f, -3, 0}}) {
    hw.moveTo(p);
    hw.step(10);
    EXPECT_EQ(hw.world().presses().touchAnswer(), nullptr);
  }
  hw.release();
  hw.step();
  EXPECT_EQ(plays.of("sounds/honk.wav") + plays.of("sounds/twinkle.wav"), 0);
  hw.world().audio().setBackend(nullptr);
}

}  // namespace
