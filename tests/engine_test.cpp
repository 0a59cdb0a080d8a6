// The engine core: hooks, messages, the failure rule, sequences, scenes and scene files.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "engine/scene/component_schema.h"
#include "engine/world/scene_file.h"
#include "game/common.h"
#include "tests/support/headless_world.h"
#include "tests/support/probe.h"

using test::HeadlessWorld;

namespace {

// Keeps the order of the log and drops times and severity, so a test can compare the whole log
// with one exact list. One extra, missing or swapped line then fails the comparison.
std::vector<std::string> texts(const eng::Log& log) {
  std::vector<std::string> out;
  for (auto& l : log.lines()) out.push_back(l.text);
  return out;
}

using test::errors;

// Finds the first line whose text matches in full. -1 stands for "not logged", so a check against
// a time of zero or more fails when the line is missing instead of passing by chance.
double timeOf(const eng::Log& log, const std::string& text) {
  for (auto& l : log.lines())
    if (l.text == text) return l.time;
  return -1;
}

// Test base that gives each test a new HeadlessWorld, since googletest builds a new fixture object
// per test. Nothing logged or loaded in one test is seen by the next.
struct Fixture : ::testing::Test {
  HeadlessWorld hw;
  // Probe must be registered before a scene is loaded: a scene names its behaviours by type, and
  // an unregistered type is a load error.
  Fixture() { hw.registry().add<test::Probe>(); }
  // Takes just the JSON array of objects and wraps it, so a test that needs a camera or another
  // top-level key has to go to the world directly.
  void load(const std::string& objectsJson) { hw.loadJson(R"({"objects": )" + objectsJson + "}"); }
};

// A stands before B, and the expected logs depend on that order. B also carries addOnFrame, which
// makes it add a further probe labelled C while the frame hooks are running.
const char* kTwoProbes = R"([
  {"name": "A", "behaviours": [{"type": "Probe", "fields": {"label": "A"}}]},
  {"name": "B", "behaviours": [{"type": "Probe", "fields": {"label": "B", "addOnFrame": "C"}}]}
])";

}  // namespace

TEST_F(Fixture, HooksRunInFrameOrderForSceneObjectsAndRunTimeBehaviours) {
  load(kTwoProbes);
  // The created hooks have run by the time the load returns, before any step. The started hooks
  // wait for the first step.
  EXPECT_EQ(texts(hw.log()), (std::vector<std::string>{"created A", "created B"}));
  // The three steps leave two "frame" lines each for A and B and one for C, so the number of these
  // lines is not the number of steps. Ticking further down counts its own calls for that purpose.
  hw.step(3);
  // C is added during B's second frame hook: created at once, started before its first frame.
  EXPECT_EQ(texts(hw.log()), (std::vector<std::string>{"created A", "created B", "started A", "started B", "frame A",
                                                        "frame B", "frame A", "frame B", "created probe", "added B",
                                                        "started C", "frame C"}));
}

// Sends messages by name to one object's behaviours, first with handlers that exist and then with
// one that does not. The handlers are looked up by text, so a renamed handler shows up here at run
// time and not when compiling.
TEST_F(Fixture, NamedMessagesReachPrivateHandlersWithOrWithoutAnArgument) {
  load(kTwoProbes);
  auto a = hw.obj("A"), b = hw.obj("B");
  hw.world().behaviours().sendMessage(a, "Hit");
  hw.world().behaviours().sendMessage(a, "HitWith", b);
  auto* probe = a.behaviour<test::Probe>();
  // Both handlers add to the same counter: "Hit" makes it 1 and "HitWith" makes it 2. The argument
  // arrives as a handle that equals the one sent.
  EXPECT_EQ(probe->hits, 2);
  EXPECT_TRUE(probe->lastArg == b);
  EXPECT_TRUE(errors(hw.log()).empty());

  // A message without a receiver does not throw. It becomes one error line that names the message
  // and the object, and the caller carries on.
  hw.world().behaviours().sendMessage(a, "Nobody");
  EXPECT_EQ(errors(hw.log()), (std::vector<std::string>{"message Nobody has no receiver on \"A\""}));
}

// Shows the failure rule on one handler: what it did before the throw stays, what follows the
// throw is skipped, and the game keeps running. There is no rollback, so a handler's steps must
// make sense when cut short.
TEST_F(Fixture, AFailingStepSkipsTheRestAndKeepsWhatWasDone) {
  load(kTwoProbes);
  auto a = hw.obj("A");
  // guarded catches what the handler throws and logs it with the given label in front, which is
  // where the "A.Fail: " in the expected error comes from.
  hw.world().behaviours().guarded("A.Fail", [&] { hw.world().behaviours().sendMessage(a, "Fail"); });
  // The handler had already set the scale to zero when its search for "Missing" threw, so the zero
  // scale is still there afterwards.
  EXPECT_EQ(a.localScale(), (eng::Vec3{0, 0, 0}));
  EXPECT_FALSE(hw.log().contains("after failure"));
  EXPECT_EQ(errors(hw.log()), (std::vector<std::string>{"A.Fail: no scene object named \"Missing\""}));
  hw.step(2);  // the game goes on
  EXPECT_TRUE(hw.log().contains("frame A"));
}

// Two probes tell the two effects apart: the one on the button logs the press hooks, and the one
// on Screen counts the handler calls. The count is carried through the test, so each later check
// expects it to stay at 1.
TEST_F(Fixture, AButtonTapSendsItsHandlerOnlyWhenEnabledAndReleasedOverIt) {
  // The button's 1 by 1 box is centred on (2, 1), so it covers x from 1.5 to 2.5 and y from 0.5 to
  // 1.5. The later release at (-3, -2) is well outside it.
  load(R"([
    {"name": "Screen", "behaviours": [{"type": "Probe", "fields": {"label": "screen"}}]},
    {"name": "Go_Button", "position": [2, 1, 0],
     "components": {"collider2D": {"box": [1, 1]}, "button": {"handler": "Hit", "target": "Screen"}},
     "behaviours": [{"type": "Probe", "fields": {"label": "button"}}]}
  ])");
  hw.step();
  auto* screen = hw.obj("Screen").behaviour<test::Probe>();
  hw.tap("Go_Button");
  EXPECT_EQ(screen->hits, 1);
  EXPECT_TRUE(hw.log().contains("pressBegan button"));
  EXPECT_TRUE(hw.log().contains("pressEnded button"));

  hw.press({2, 1, 0});  // ends elsewhere: no tap
  // This step lets the press begin over the button before the pointer moves. Without it, press,
  // move and release would fall into one frame and the case of a press dragged away would not be
  // tried.
  hw.step();
  hw.moveTo({-3, -2, 0});
  hw.release();
  hw.step();
  EXPECT_EQ(screen->hits, 1);

  hw.obj("Go_Button").button().enabled = false;
  hw.tap("Go_Button");
  EXPECT_EQ(screen->hits, 1);

  // Enabled again first, so that the zero scale alone decides the next tap.
  hw.obj("Go_Button").button().enabled = true;
  hw.obj("Go_Button").setLocalScale({0, 0, 0});  // hidden buttons cannot be hit
  hw.tap("Go_Button");
  EXPECT_EQ(screen->hits, 1);
}

// Starts the same wait on two objects and destroys one of them partway. A's wait runs to its end,
// and B's is dropped with its object even though the same message started it.
TEST_F(Fixture, SequencesWaitGameSecondsToTheFrameAndEndWithTheirObject) {
  load(kTwoProbes);
  hw.step();
  // Read after the step and right before the messages, with no time passing in between, so it is
  // the moment from which both waits count.
  double start = hw.time();
  hw.world().behaviours().sendMessage(hw.obj("A"), "StartWait");
  hw.world().behaviours().sendMessage(hw.obj("B"), "StartWait");
  hw.runFor(1);
  hw.world().graph().destroy(hw.obj("B"));
  // One second and then five more make six, well past the wait of four. A missing "waited B"
  // therefore means the sequence ended with B and was not merely late.
  hw.runFor(5);
  EXPECT_DOUBLE_EQ(timeOf(hw.log(), "waited A"), start + 4);
  EXPECT_FALSE(hw.log().contains("waited B"));
  EXPECT_TRUE(hw.log().contains("destroyed B"));
}

// A sequence belongs to a behaviour of the old scene, so replacing the scene has to end it. The
// test checks the missing log line and also that the scheduler holds nothing.
TEST_F(Fixture, SequencesAndTweensEndWithASceneLoad) {
  load(kTwoProbes);
  hw.step();
  hw.world().behaviours().sendMessage(hw.obj("A"), "StartWait");
  // This asks for the load, and the world carries it out while it runs on. A is still in place
  // when the call returns, which is why the checks come after runFor.
  hw.world().scenes().loadSceneJson(R"({"objects": [{"name": "Fresh"}]})");
  hw.runFor(5);
  // The wait takes four seconds and five have passed, so it would have been logged had the
  // sequence outlived its scene.
  EXPECT_FALSE(hw.log().contains("waited A"));
  EXPECT_FALSE(hw.obj("A").alive());
  EXPECT_TRUE(hw.obj("Fresh").alive());
  EXPECT_EQ(hw.world().behaviours().scheduler().count(), 0u);
}

TEST_F(Fixture, RepeatingCallsFireAfterTheirDelayThenEveryPeriodEvenAfterAFailure) {
  load(kTwoProbes);
  hw.step();
  double start = hw.time();
  hw.world().behaviours().sendMessage(hw.obj("A"), "StartRepeating");
  hw.runFor(5);
  std::vector<double> at;
  for (auto& l : hw.log().lines())
    if (l.text == "repeat A") at.push_back(l.time - start);
  // ASSERT and not EXPECT, because the lines below index three entries and must not run with
  // fewer.
  ASSERT_EQ(at.size(), 3u);
  EXPECT_NEAR(at[0], 0.5, 1e-9);
  EXPECT_NEAR(at[1], 2.5, 1e-9);
  EXPECT_NEAR(at[2], 4.5, 1e-9);
  // Exactly one error for three calls: a throw costs the rest of that one call and does not cancel
  // the repetition.
  EXPECT_EQ(errors(hw.log()), (std::vector<std::string>{"Probe.repeat: no scene object named \"Missing\""}));
  hw.world().graph().destroy(hw.obj("A"));
  // This reaches 8 seconds after the start, beyond the call due at 6.5, so an unchanged count
  // shows that the repetition ended with its object.
  hw.runFor(3);
  EXPECT_EQ(hw.log().count("repeat A"), 3);  // for the behaviour's life only
}

// Follows handles through the end of their object. They turn into "none" at the end of the frame
// and stay so, even when a new object with the same name is made.
TEST_F(Fixture, HandlesToDestroyedObjectsCompareEqualToNone) {
  load(kTwoProbes);
  auto a = hw.obj("A");
  // The reference can be asked whether its behaviour still exists. The raw pointer it is built
  // from cannot, and must not be used once the object is gone.
  eng::BehaviourRef<test::Probe> ref(a.behaviour<test::Probe>());
  hw.world().graph().destroy(a);
  EXPECT_TRUE(a.alive());  // destruction waits for the end of the frame
  hw.step();
  // A default GameObject is the "none" value, so game code can compare with it to find out whether
  // its object is still there.
  EXPECT_TRUE(a == eng::GameObject());
  EXPECT_FALSE(ref);
  EXPECT_FALSE(hw.obj("A").alive());
  auto fresh = hw.world().graph().createObject("A");  // the slot is reused with a new generation
  EXPECT_FALSE(a == fresh);
  // Reading through a dead handle throws NullReference and does not return a made-up position.
  // Inside guarded code that becomes an error line.
  EXPECT_THROW(a.position(), eng::NullReference);
}

// Each handle and behaviour acts on the world that made it, whichever other worlds exist.
TEST(Worlds, TwoAtOnceKeepTheirOwnObjectsClocksAndLogsAndAnEndedOnesHandlesFailClearly) {
  // Held by pointer so that the test can end this world by hand while the second one lives on.
  auto first = std::make_unique<HeadlessWorld>(1);
  HeadlessWorld second(2);
  // Each world has its own registry, so a type registered in one is unknown in the other until it
  // is registered there too.
  for (HeadlessWorld* hw : {first.get(), &second}) hw->registry().add<test::Probe>();
  first->loadJson(R"({"objects": [{"name": "A", "behaviours": [{"type": "Probe", "fields": {"label": "one"}}]}]})");
  second.loadJson(R"({"objects": [{"name": "A", "behaviours": [{"type": "Probe", "fields": {"label": "two"}}]}]})");
  eng::GameObject a1 = first->obj("A"), a2 = second.obj("A");
  // Both objects are named "A" and the two calls look alike. What tells them apart is the world
  // each handle belongs to, so a handle that used some current or global world would fail the
  // checks below.
  a1.setPosition({1, 0, 0});
  a2.setPosition({2, 0, 0});
  first->step(3);
  second.step();
  EXPECT_EQ(a1.position().x, 1);
  EXPECT_EQ(a2.position().x, 2);
  EXPECT_FALSE(a1 == a2);
  EXPECT_EQ(&a1.behaviour<test::Probe>()->world(), &first->world());
  EXPECT_EQ(&a2.behaviour<test::Probe>()->world(), &second.world());
  EXPECT_EQ(first->log().count("frame one"), 2);
  EXPECT_EQ(first->log().count("frame two"), 0);
  EXPECT_EQ(second.log().count("frame two"), 1);
  EXPECT_EQ(second.log().count("frame one"), 0);
  // The first step is frame 0, so three steps leave the counter at 2, and the single step of the
  // second world leaves it at 0.
  EXPECT_EQ(first->world().clocks().frame(), 2u);
  EXPECT_EQ(second.world().clocks().frame(), 0u);

  // From here a1 refers to a world that is gone. Asking whether it is alive, comparing it and
  // asking whether it is active must still give answers, while reading its position must throw.
  first.reset();
  EXPECT_FALSE(a1.alive());
  EXPECT_TRUE(a1 == eng::GameObject());
  EXPECT_FALSE(a1.activeInHierarchy());
  // A try block instead of EXPECT_THROW, because the wording is checked too. ADD_FAILURE covers
  // the case where nothing is thrown.
  try {
    a1.position();
    ADD_FAILURE() << "a handle of an ended world found an object";
  } catch (const eng::NullReference& e) {
    EXPECT_STREQ(e.what(), "a scene object of a world that has ended");
  }
  EXPECT_TRUE(a2.alive());
  second.step();
  EXPECT_EQ(second.log().count("frame two"), 2);
}

// An overlay (the ad networks' test ads) sees its world only as the host it is put over: what lies
// under a point, the grown-ups' gate, the log. Taken off, or still on when the world ends, it is
// let go, so it never asks a world that has gone.
TEST(Worlds, AnOverlayPicksAsksAndLogsThroughItsHostUntilTakenOffOrTheWorldEnds) {
  // Remembers its host between attached and detached, so a null host means that the overlay is
  // off. The tests read this one pointer to see which of the two hooks ran last.
  struct Held : eng::Overlay {
    eng::OverlayHost* host = nullptr;
    void attached(eng::OverlayHost& h) override { host = &h; }
    void detached() override { host = nullptr; }
    void frameStart(double, const eng::Pointer&, int, int) override {}
    void draw(eng::Canvas&) const override {}
  } kept, taken;
  // Declared after the overlays on purpose: locals are destroyed in reverse order, so on an early
  // return the world goes first and can still call detached on them.
  auto hw = std::make_unique<HeadlessWorld>();
  hw->loadJson(R"({"objects": [{"name": "Pad", "position": [2, 1, 0], "components": {"collider2D": {"box": [1, 1]}}}]})");
  hw->world().overlays().add(kept);
  hw->world().overlays().add(taken);
  // ASSERT, because the lines below call through this pointer.
  ASSERT_NE(kept.host, nullptr);
  const eng::Camera& cam = hw->world().camera();
  // The host picks by screen point, so the world position is put through the camera first. It
  // answers with the object's id, and with an empty id where nothing lies.
  EXPECT_EQ(kept.host->pickObject(cam.worldToScreen({2, 1, 0})), hw->obj("Pad").id());
  EXPECT_TRUE(kept.host->pickObject(cam.worldToScreen({-2, -1, 0})).empty());
  kept.host->note("an overlay's line");
  EXPECT_EQ(hw->log().count("an overlay's line"), 1);
  bool passed = false;
  // True says that the question was put, not that it was answered. The gate is now open and the
  // callback waits for the grown-up, which is why passed is still false.
  EXPECT_TRUE(kept.host->askGrownUp("a test", [&] { passed = true; }));
  EXPECT_TRUE(hw->world().overlays().parentalGate().isOpen());
  EXPECT_FALSE(passed);

  // Taking an overlay off detaches it at once, without a step, and leaves the other one attached.
  hw->world().overlays().remove(taken);
  EXPECT_EQ(taken.host, nullptr);
  EXPECT_NE(kept.host, nullptr);
  hw.reset();
  EXPECT_EQ(kept.host, nullptr) << "the world has ended";
}

// Names differ here just in case or in one letter, and one "Arrow" is inactive, so a search that
// ignores case, matches loosely or takes the first name it meets would return the wrong object.
TEST_F(Fixture, FindSeesActiveObjectsFirstInSceneOrderAndIsCaseSensitive) {
  load(R"([{"name": "arrow", "tag": "t1"}, {"name": "Arrow", "active": false}, {"name": "Arrow", "tag": "t1",
          "children": [{"name": "Arrrow"}]}])");
  auto objs = hw.world().graph().objectsInOrder();
  // Scene order is arrow, the inactive Arrow, the active Arrow, then its child Arrrow. The search
  // passes over index 1 and returns index 2, because active objects come first.
  EXPECT_TRUE(hw.obj("Arrow") == objs[2]);
  EXPECT_TRUE(hw.obj("arrow") == objs[0]);
  EXPECT_TRUE(hw.obj("Arrrow").parent() == objs[2]);
  // The two are "arrow" and the active "Arrow".
  EXPECT_EQ(hw.world().graph().findAllWithTag("t1").size(), 2u);
  EXPECT_FALSE(hw.obj("ARROW").alive());
  // A failed search tells what was searched for, so the error line points to the missing tag and
  // not just to an empty handle.
  try {
    hw.world().graph().findWithTag("t2").position();
    ADD_FAILURE() << "a missing tag found something";
  } catch (const eng::NullReference& e) {
    EXPECT_STREQ(e.what(), "no scene object tagged \"t2\"");
  }
}

// Another thread may post work but does not run it. The items wait in the queue until the next
// step, which runs them on the thread that steps the world.
TEST_F(Fixture, WorkPostedFromAnotherThreadRunsOnTheNextFrameInOrder) {
  load(kTwoProbes);
  std::vector<int> order;
  std::thread t([&] {
    // The number is copied into each item while the vector is shared by reference. A shared i
    // would be out of scope by the time the items run.
    for (int i = 0; i < 5; ++i) hw.world().mainThread().post([&order, i] { order.push_back(i); });
  });
  // Joined before order is read, so the five items are in the queue and no other thread is running
  // during the checks.
  t.join();
  EXPECT_TRUE(order.empty());
  hw.step();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

// Covers both kinds of throw: a plain int, which no handler for std::exception would catch, and a
// standard exception with a text. Each costs one error line and its own item, and the third item
// still runs.
TEST_F(Fixture, PostedWorkThatThrowsAnythingIsOneErrorLineAndTheNextItemStillRuns) {
  load(kTwoProbes);
  std::vector<int> ran;
  auto& queue = hw.world().mainThread();
  queue.post([] { throw 42; });
  queue.post([] { throw std::runtime_error("the network is down"); });
  queue.post([&ran] { ran.push_back(3); });
  hw.step();
  EXPECT_EQ(ran, std::vector<int>{3});
  EXPECT_EQ(errors(hw.log()), (std::vector<std::string>{"posted work: threw something that is not a standard exception",
                                                         "posted work: the network is down"}));
}

TEST(MainThread, WorkPostedWhileAndAfterTheWorldEndsIsDroppedAndReleased) {
  // The token shows when the queued work is released: the work holds a copy of the pointer, and
  // the weak pointer sees when the last copy is gone.
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> watch = token;
  std::shared_ptr<eng::MainThreadQueue> queue;
  std::atomic<bool> stop = false;
  std::atomic<int> posted = 0;
  std::thread network;
  {
    HeadlessWorld hw;
    // A shared pointer to the queue, kept outside the block. The network thread can therefore
    // still post after the world has ended without touching freed memory.
    queue = hw.world().mainThreadQueue();
    queue->post([token] { ++*token; });  // still pending when the world ends
    // Leaves the copy inside the queued work as the last owner. If this one were kept, watch could
    // not expire and the check at the end would fail.
    token.reset();
    // A network thread that keeps posting through the end of the world.
    network = std::thread([&, q = queue] {
      while (!stop) {
        q->post([] { ADD_FAILURE() << "work ran after its world ended"; });
        ++posted;
      }
    });
    while (posted < 100) std::this_thread::yield();
  }
  while (posted < 200) std::this_thread::yield();
  // Must come before the join: the thread loops until it sees this flag, so joining first would
  // wait forever.
  stop = true;
  network.join();
  EXPECT_TRUE(watch.expired());  // the pending work was released, not kept or run
  HeadlessWorld next;            // a later world has a queue of its own
  // Two steps would run work that had strayed into the new world's queue, and each such item would
  // be reported as a failure.
  next.step(2);
  EXPECT_TRUE(errors(next.log()).empty());
}

// Does one thing in its `destroyed` hook.
class Mourner : public eng::Behaviour {
 public:
  std::string then;  // "addBehaviour" or "adoptChild"
  // Runs while the object is already on its way out. Both branches attach something new to that
  // same object, which is the case the engine has to clean up as well.
  void destroyed() override {
    // The label is set after add has returned, so the new probe's created hook still logs the
    // default "created probe", while its later destroyed hook logs "destroyed late".
    if (then == "addBehaviour") world().behaviours().add<test::Probe>(gameObject()).label = "late";
    if (then == "adoptChild") world().graph().createObject("Orphan", gameObject());
  }
  // Lists then as a field, so that a scene file can choose the branch by text.
  ENG_REFLECT(Mourner, ENG_FIELD(then))
};

// Runs each branch of Mourner through both ways an object can end: destroyed by a call, and
// removed by a scene load. What the hook adds must not outlive the object in either.
TEST_F(Fixture, WhatADestroyedHookAddsToItsDyingObjectGoesWithIt) {
  hw.registry().add<Mourner>();
  for (std::string then : {"addBehaviour", "adoptChild"}) {
    SCOPED_TRACE(then);
    load(R"([{"name": "Dying", "behaviours": [{"type": "Mourner", "fields": {"then": ")" + then +
         R"("}}, {"type": "Probe", "fields": {"label": "Dying"}}]}, {"name": "Bystander"}])");
    hw.step();
    hw.world().graph().destroy(hw.obj("Dying"));
    hw.step();
    EXPECT_TRUE(hw.log().contains("destroyed Dying"));
    EXPECT_FALSE(hw.obj("Orphan").alive());
    // The one object left is Bystander. A count of 2 would mean that Orphan had outlived its
    // parent.
    EXPECT_EQ(hw.world().graph().objectCount(), 1u);
    if (then == "addBehaviour") {
      EXPECT_TRUE(hw.log().contains("created probe"));  // named once created
      EXPECT_TRUE(hw.log().contains("destroyed late"));
    }
    // A scene load goes the same way: nothing of the old scene is left over.
    load(R"([{"name": "Dying", "behaviours": [{"type": "Mourner", "fields": {"then": ")" + then + R"("}}]}])");
    hw.world().scenes().loadSceneJson(R"({"objects": [{"name": "Fresh"}]})");
    hw.step();
    // The one object is now Fresh, so neither the dying object nor a child added during the change
    // of scene was carried over.
    EXPECT_EQ(hw.world().graph().objectCount(), 1u);
    EXPECT_TRUE(hw.obj("Fresh").alive());
    EXPECT_TRUE(errors(hw.log()).empty());
    // The log lives as long as the fixture, so the second pass would otherwise find the first
    // pass's "destroyed Dying" and pass without its own.
    hw.log().clear();
  }
}

// Asking for an unknown build index is refused with a single error line, and the running scene is
// left as it was.
TEST_F(Fixture, AnIndexMissingFromTheBuildListIsAnErrorAndTheSceneStays) {
  load(kTwoProbes);
  hw.world().scenes().loadScene(42);
  hw.step();
  EXPECT_TRUE(hw.obj("A").alive());
  EXPECT_EQ(errors(hw.log()).size(), 1u);
  // Looks for a part of the line, because the log adds its own words after the reason.
  EXPECT_NE(errors(hw.log())[0].find("scene 42 is not in the build list"), std::string::npos);
}

// Scale, turn and move are applied in that order. The child's (1, 0) is doubled to (2, 0), turned
// by 90 degrees to (0, 2) and moved by (1, 2), which gives (1, 4).
TEST_F(Fixture, TransformsComposeThroughParentsAndAnglesReadBackIn0To360) {
  load(R"([{"name": "P", "position": [1, 2, 0], "scale": [2, 2, 1], "rotation": 90,
            "children": [{"name": "C", "position": [1, 0, 0]}]}])");
  auto c = hw.obj("C");
  EXPECT_NEAR(c.position().x, 1, 1e-5);
  EXPECT_NEAR(c.position().y, 4, 1e-5);
  // setPosition takes a world position, so it has to undo the parent's move, turn and scale to
  // find the local one. Reading it back gives the same point within rounding.
  c.setPosition({0, 0, 0});
  EXPECT_NEAR(c.position().x, 0, 1e-5);
  EXPECT_NEAR(c.position().y, 0, 1e-5);
  auto p = hw.obj("P");
  p.rotate({0, 0, -100});
  // 90 less 100 is -10, which reads back as 350. The child has no turn of its own and so shows the
  // same angle.
  EXPECT_FLOAT_EQ(p.eulerAngles().z, 350);
  EXPECT_FLOAT_EQ(c.eulerAngles().z, 350);
}

// Runs the same checks on a short and a long chain of parents, so that a limit or shortcut that
// works for shallow trees is caught on the deep one.
TEST_F(Fixture, AChainOfParentsDeeperThanUsualPlacesAndHidesItsLeafLikeAShortOne) {
  load("[]");
  auto& w = hw.world();
  for (int depth : {3, 40}) {
    std::vector<eng::GameObject> chain;
    for (int i = 0; i < depth; ++i) {
      // The first link gets an empty handle as its parent, which puts it at the top. Each further
      // link hangs under the one before.
      chain.push_back(w.graph().createObject("link", i ? chain.back() : eng::GameObject{}));
      // Each link lies one unit from its parent and the top one lies at 1, so the leaf's world x
      // equals the depth: 3 or 40.
      chain.back().setLocalPosition({1, 0, 0});
    }
    hw.step();
    eng::GameObject leaf = chain.back();
    EXPECT_NEAR(leaf.position().x, depth, 1e-4) << depth;
    EXPECT_TRUE(leaf.activeInHierarchy()) << depth;
    // Hides the second link, not the top one. The leaf must notice it through its ancestors, while
    // the link above stays active.
    chain[1].setActive(false);
    EXPECT_FALSE(leaf.activeInHierarchy()) << depth;
    EXPECT_TRUE(chain[0].activeInHierarchy()) << depth;
    chain[1].setActive(true);
    EXPECT_TRUE(leaf.activeInHierarchy()) << depth;
    // Destroying the top link takes the whole chain with it, so the next depth starts from an
    // empty scene.
    w.graph().destroy(chain[0]);
    hw.step();
  }
}

TEST_F(Fixture, TheFramesListsOfCollidersAndEmittersFollowComponentsGivenAndTakenLater) {
  using Carriers = eng::SceneGraph::Carriers;
  // One row per component kind: how to give it, how to take it away and which list should show it.
  // The lambdas capture nothing and so convert to plain function pointers.
  struct Kind {
    const char* name;
    void (*give)(eng::ObjectData&);
    // how picks the way of removal: 0 assigns null and 1 calls reset. Code may write either, and
    // the list has to follow both.
    void (*take)(eng::ObjectData&, int how);
    const std::vector<eng::SlotId>& (*list)(const Carriers&);
  } kinds[] = {
      {"collider2D", [](eng::ObjectData& d) { d.collider2D = std::make_unique<eng::Collider2D>(); },
       [](eng::ObjectData& d, int how) { how ? d.collider2D.reset() : void(d.collider2D = nullptr); },
       [](const Carriers& c) -> const std::vector<eng::SlotId>& { return c.colliders2D; }},
      {"collider3D", [](eng::ObjectData& d) { d.collider3D = std::make_unique<eng::Collider3D>(); },
       [](eng::ObjectData& d, int how) { how ? d.collider3D.reset() : void(d.collider3D = nullptr); },
       [](const Carriers& c) -> const std::vector<eng::SlotId>& { return c.colliders3D; }},
      {"particles", [](eng::ObjectData& d) { d.particles = std::make_unique<eng::ParticleEmitter>(); },
       [](eng::ObjectData& d, int how) { how ? d.particles.reset() : void(d.particles = nullptr); },
       [](const Carriers& c) -> const std::vector<eng::SlotId>& { return c.particles; }},
  };
  load(R"([{"name": "Thing"}])");
  auto& w = hw.world();
  eng::SlotId id = hw.obj("Thing").id();
  // Asks the graph for its lists anew on each call. A reference kept from an earlier call could
  // show an older state.
  auto listed = [&](const Kind& k) {
    const auto& l = k.list(w.graph().carriers());
    return std::find(l.begin(), l.end(), id) != l.end();
  };
  for (const Kind& k : kinds)
    for (int how : {0, 1}) {
      // The step comes first so that the lists have been in use before the component appears.
      // Noticing one that was there from the load would prove less.
      hw.step();
      ASSERT_FALSE(listed(k)) << k.name;
      // Writes to the object's data directly and tells the graph nothing, yet the next check, made
      // without a step in between, expects the object to be listed.
      k.give(*w.graph().data(id));
      EXPECT_TRUE(listed(k)) << k.name << ": given after the first step";
      hw.step(2);
      k.take(*w.graph().data(id), how);
      // Checked straight after the removal, again without a step, since an id left in the list
      // would lead to a component that is gone.
      EXPECT_FALSE(listed(k)) << k.name << (how ? ": reset" : ": set to null");
    }
}

// --- Scene files --------------------------------------------------------------------------

struct BadScene {
  const char* name;  // the case's name in the test list
  // A string and not a literal pointer, because nested builds its scene at run time.
  std::string json;
  // Empty when the text is not JSON at all, since no place in the document can be named then. The
  // test then checks just the file name in front.
  const char* where;  // JSON pointer in the error line
  const char* what;
};

// googletest finds this overload by name when it prints a parameter, and shows the case's name
// instead of the bytes of the struct.
void PrintTo(const BadScene& b, std::ostream* os) { *os << b.name; }

// Objects inside objects, `levels` deep.
std::string nested(int levels) {
  // Built from the inside out, each round wrapping the text so far. With levels at 70 there are 71
  // objects inside one another, beyond the loader's limit of 64.
  std::string s = R"({"name": "leaf"})";
  for (int i = 0; i < levels; ++i) s = R"({"name": "n", "children": [)" + s + "]}";
  return R"({"objects": [)" + s + "]}";
}

// A behaviour with a whole-number field.
class Tally : public eng::Behaviour {
 public:
  // An int member, so the loader has to check a whole number against the limits of int, which the
  // number cases below rely on.
  int count = 0;
  ENG_REFLECT(Tally, ENG_FIELD(count))
};

// Makes each BadScene a test of its own, with its own world, so one wrong message does not hide
// the others.
class SceneFileErrors : public ::testing::TestWithParam<BadScene> {};

// Loads a good scene, then the bad one, and expects one error that names file, place and reason,
// with the good scene still there.
TEST_P(SceneFileErrors, GiveOneClearErrorWithFileAndPointerAndKeepTheScene) {
  HeadlessWorld hw;
  hw.registry().add<Tally>();
  hw.loadJson(R"({"objects": [{"name": "Keep"}]})");
  // The second argument stands in for the file name in the error, so no file has to exist.
  hw.world().scenes().loadSceneJson(GetParam().json, "scenes/bad.json");
  hw.step();
  auto errs = errors(hw.log());
  ASSERT_EQ(errs.size(), 1u);
  EXPECT_NE(errs[0].find(std::string("scenes/bad.json: ") + GetParam().where), std::string::npos) << errs[0];
  EXPECT_NE(errs[0].find(GetParam().what), std::string::npos) << errs[0];
  EXPECT_TRUE(hw.obj("Keep").alive());
}

// Each case gives name, scene, place and reason. The lambda at the end turns the name into the
// test's name, so names must be unique and hold just letters, digits and underscores. The huge
// whole numbers show that the range must be checked before narrowing: -4294967295 cut to 32 bits
// would become 1, a valid sorting order. 1e999 fits no double and fails while the JSON is read,
// whereas 1e39 reads well and is refused by its range, with a pointer to the entry.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneFileErrors,
    ::testing::Values(
        BadScene{"NotJson",
                 R"({"objects": [)", "", "not valid JSON"},
        BadScene{"UnknownBehaviour",
                 R"({"objects": [{"name": "A", "behaviours": [{"type": "Nope"}]}]})", "/objects/0/behaviours/0/type",
                 "unknown behaviour \"Nope\""},
        BadScene{"FieldOfTheWrongType",
                 R"({"objects": [{"name": "A", "behaviours": [{"type": "Demo", "fields": {"spinSpeed": "fast"}}]}]})",
                 "/objects/0/behaviours/0/fields/spinSpeed", "expected a number"},
        BadScene{"UnknownField",
                 R"({"objects": [{"name": "A", "behaviours": [{"type": "Demo", "fields": {"speed": 1}}]}]})",
                 "/objects/0/behaviours/0/fields/speed", "unknown field of Demo"},
        BadScene{"UnknownComponent",
                 R"({"objects": [{"name": "A", "components": {"rigidbody": {}}}]})", "/objects/0/components/rigidbody",
                 "unknown field"},
        BadScene{"PathLeavingAssets",
                 R"({"objects": [{"name": "A", "children": [{"name": "B", "components": {"sprite": {"image": "../secret.svg"}}}]}]})",
                 "/objects/0/children/0/components/sprite/image", "leaves assets/"},
        BadScene{"MissingSound",
                 R"({"objects": [{"name": "A", "components": {"sound": {"clip": "sounds/none.wav"}}}]})",
                 "/objects/0/components/sound/clip", "does not exist"},
        BadScene{"PositionWithAString",
                 R"({"objects": [{"name": "A", "position": [1, "x"]}]})", "/objects/0/position", "numbers"},
        BadScene{"NumberTooLargeForADouble",
                 R"({"objects": [{"name": "A", "position": [1e999, 0, 0]}]})", "", "not valid JSON"},
        BadScene{"NestingTooDeep", nested(70), "/objects/0/children/0/children/0", "nest deeper than 64 levels"},
        BadScene{"UnknownBodyKind",
                 R"({"objects": [{"name": "A", "components": {"collider2D": {"box": [1, 1], "body": "floating"}}}]})",
                 "/objects/0/components/collider2D/body", "expected \"static\", \"moving\" or \"simulated\""},
        BadScene{"ButtonPressedToNothing",
                 R"({"objects": [{"name": "A", "components": {"button": {"handler": "H", "pressedScale": 0}}}]})",
                 "/objects/0/components/button/pressedScale", "above 0"},
        BadScene{"ButtonHoldBelowZero",
                 R"({"objects": [{"name": "A", "components": {"button": {"handler": "H", "hold": -1}}}]})",
                 "/objects/0/components/button/hold", "seconds from 0 to 10"},
        BadScene{"ButtonClickMissing",
                 R"({"objects": [{"name": "A", "components": {"button": {"handler": "H", "click": "sounds/no.wav"}}}]})",
                 "/objects/0/components/button/click", "does not exist"},
        BadScene{"RigidBodyWithoutABox", R"({"objects": [{"name": "A", "components": {"rigidBody": {"mass": 2}}}]})",
                 "/objects/0/components/rigidBody", "needs a box collider3D"},
        BadScene{"RigidBodyWithoutMass",
                 R"({"objects": [{"name": "A", "components": {"collider3D": {"size": [1, 1, 1]}, "rigidBody": {"mass": 0}}}]})",
                 "/objects/0/components/rigidBody/mass", "above 0"},
        BadScene{"UnknownColliderShape", R"({"objects": [{"name": "A", "components": {"collider3D": {"shape": "ball"}}}]})",
                 "/objects/0/components/collider3D/shape", "expected \"box\" or \"plane\""},
        BadScene{"UnknownFieldOfARecord",
                 R"({"objects": [{"name": "A", "behaviours": [{"type": "Fire", "fields": {"particles": [{"maxAlpha": 1}, {"maxAlfa": 1}]}}]}]})",
                 "/objects/0/behaviours/0/fields/particles/1/maxAlfa", "unknown field of an entry of Fire.particles"},
        BadScene{"WrongTypeInARecord",
                 R"({"objects": [{"name": "A", "behaviours": [{"type": "Fire", "fields": {"particles": [{"varyAlpha": 1}]}}]}]})",
                 "/objects/0/behaviours/0/fields/particles/0/varyAlpha", "expected true or false"},
        BadScene{"MissingClipInAList",
                 R"({"objects": [{"name": "A", "behaviours": [{"type": "DropletImpactAudio", "fields": {"waterHits": ["sounds/none.wav"]}}]}]})",
                 "/objects/0/behaviours/0/fields/waterHits/0", "does not exist"},
        BadScene{"SprinklerSoundWithoutASource",
                 R"({"objects": [{"name": "A", "behaviours": [{"type": "SprinklerAudio", "fields": {"audioStart": "A"}}]}]})",
                 "/objects/0/behaviours/0/fields/audioStart", "has no sound source"},
        BadScene{"CameraWithoutSize", R"({"objects": [{"name": "A"}], "camera": {"orthoSize": -1}})", "/camera/orthoSize", "above 0"},
        // Numbers outside what the engine can live with.
        BadScene{"NegativeClipFps",
                 R"({"objects": [{"name": "A", "components": {"sprite": {"image": "images/star.svg"},
                 "animator": {"clips": [{"name": "run", "fps": -6, "frames": ["images/star.svg"]}]}}}]})",
                 "/objects/0/components/animator/clips/0/fps", "expected a number from 0.01 to 1000"},
        BadScene{"HugeBurst",
                 R"({"objects": [{"name": "A", "components": {"particles": {"burst": 100000000}}}]})",
                 "/objects/0/components/particles/burst", "expected a number from 0 to 5000"},
        BadScene{"MaxParticlesPastInt",
                 R"({"objects": [{"name": "A", "components": {"particles": {"maxParticles": 2147483648}}}]})",
                 "/objects/0/components/particles/maxParticles", "from 0 to 5000"},
        BadScene{"LifetimeZero",
                 R"({"objects": [{"name": "A", "components": {"particles": {"lifetime": 0}}}]})",
                 "/objects/0/components/particles/lifetime", "from 0.01 to 600"},
        BadScene{"SortingOrderPastInt",
                 R"({"objects": [{"name": "A", "components": {"sprite": {"image": "images/star.svg",
                 "sortingOrder": -4294967295}}}]})", "/objects/0/components/sprite/sortingOrder", "from -32768 to 32767"},
        BadScene{"VolumeAboveOne",
                 R"({"objects": [{"name": "A", "components": {"sound": {"clip": "sounds/crash.wav", "volume": 2}}}]})",
                 "/objects/0/components/sound/volume", "from 0 to 1"},
        BadScene{"PositionPastFloat",
                 R"({"objects": [{"name": "A", "position": [0, 1e39, 0]}]})", "/objects/0/position/1", "from -10000 to 10000"},
        BadScene{"ColourComponentTooLow",
                 R"({"objects": [{"name": "A", "components": {"text": {"color": [1, 1, -2e3]}}}]})",
                 "/objects/0/components/text/color/2", "from -1000 to 1000"},
        BadScene{"NegativeCircle",
                 R"({"objects": [{"name": "A", "components": {"collider2D": {"circle": -1}}}]})",
                 "/objects/0/components/collider2D/circle", "from 0 to 10000"},
        BadScene{"FloatFieldTooLarge",
                 R"({"objects": [{"name": "A", "behaviours": [{"type": "Demo", "fields": {"spinSpeed": 1e300}}]}]})",
                 "/objects/0/behaviours/0/fields/spinSpeed", "from -1000000 to 1000000"},
        BadScene{"IntFieldPastInt",
                 R"({"objects": [{"name": "A", "behaviours": [{"type": "Tally", "fields": {"count": 2147483648}}]}]})",
                 "/objects/0/behaviours/0/fields/count", "from -2147483648 to 2147483647"},
        BadScene{"IntFieldPastInt64",
                 R"({"objects": [{"name": "A", "behaviours": [{"type": "Tally", "fields": {"count": 18446744073709551615}}]}]})",
                 "/objects/0/behaviours/0/fields/count", "from -2147483648 to 2147483647"},
        BadScene{"NulInAssetPath",
                 R"({"objects": [{"name": "A", "components": {"sprite": {"image": "images/star.svg\u0000.png"}}}]})",
                 "/objects/0/components/sprite/image", "holds a NUL character"}),
    [](const auto& info) { return std::string(info.param.name); });

// A refused load hands back what its one log line says, so the runner needs no log text; the scene
// stays. A good load hands back nothing.
TEST(SceneLoad, HandsBackTheErrorItLogsAndNothingWhenTheSceneLoads) {
  struct Case {
    const char* name;
    // Each case asks for a load in its own way but hands back the same kind of result, so one loop
    // can judge refusals at asking and refusals at loading alike.
    std::function<eng::Result<void>(eng::World&)> load;
    std::string error;  // empty: the load works
  } cases[] = {
      {"IndexNotInTheList", [](eng::World& w) { return w.scenes().loadScene(99); }, "scene 99 is not in the build list"},
      {"NameNotInTheList", [](eng::World& w) { return w.scenes().loadScene("nowhere"); },
       "no scene named \"nowhere\" in the build list"},
      {"RefusedFile",
       [](eng::World& w) {
         // Asking and loading are two steps. The text is not judged here, so the result comes from
         // loadPending, which reads it.
         w.scenes().loadSceneJson(R"({"objects": [)", "scenes/bad.json");
         return w.loadPending();
       },
       "scenes/bad.json: not valid JSON"},
      {"GoodFile",
       [](eng::World& w) {
         // A refused request is handed back at once. Going on to loadPending with nothing asked
         // for would replace the reason with a different error.
         if (auto asked = w.scenes().loadScene("demo"); !asked) return asked;
         return w.loadPending();
       },
       ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessWorld hw;
    hw.loadJson(R"({"objects": [{"name": "Keep"}]})");
    eng::Result<void> r = c.load(hw.world());
    auto errs = errors(hw.log());
    if (c.error.empty()) {
      // The text after << is evaluated just when the check fails, which is why the next line may
      // call errs.front() although the list is normally empty.
      EXPECT_TRUE(r.ok()) << r.error;
      EXPECT_TRUE(errs.empty()) << errs.front();
      EXPECT_EQ(hw.world().scenes().sceneName(), "demo");
      continue;
    }
    EXPECT_FALSE(r.ok());
    // rfind from position 0 tests for a beginning, so the parser may add detail after "not valid
    // JSON" without breaking the case.
    EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << r.error;
    ASSERT_EQ(errs.size(), 1u);
    // Ties the two reports together: the log line is the returned error plus a fixed ending. A
    // change to either wording has to keep this.
    EXPECT_EQ(errs[0], r.error + "; staying in the current scene");
    EXPECT_TRUE(hw.obj("Keep").alive());
  }
}

// Without a request loadPending fails through its result alone. The check is on the whole log, not
// just on errors, so a mere note would fail it too.
TEST(SceneLoad, PerformingALoadThatWasNotAskedForIsAnErrorThatLogsNothing) {
  HeadlessWorld hw;
  eng::Result<void> r = hw.world().loadPending();
  EXPECT_FALSE(r.ok());
  EXPECT_FALSE(r.error.empty());
  EXPECT_TRUE(hw.log().lines().empty());
}

// What a component needs beside the field tried, so that only that field decides.
std::string componentsAround(std::string_view key, const std::string& field) {
  std::string f = field.empty() ? "" : field;
  // Joins what the component needs with the field under test and puts the comma in just when both
  // are there. An empty base and an empty field give "{}".
  auto with = [&](const std::string& base) { return base.empty() ? "{" + f + "}" : "{" + base + (f.empty() ? "" : ", " + f) + "}"; };
  if (key == "sprite") return R"("sprite": )" + with(R"("image": "images/star.svg")");
  if (key == "animator") return R"("animator": )" + with(R"("clips": [{"name": "a", "frames": ["images/star.svg"]}])");
  // A clip is no component of its own, so the field goes into the one entry of an animator's clip
  // list.
  if (key == "clip") return R"("animator": {"clips": [)" + with(R"("name": "a", "frames": ["images/star.svg"])") + "]}";
  if (key == "button") return R"("button": )" + with(R"("handler": "Spin_ButtonBtnAction")");
  if (key == "sound") return R"("sound": )" + with(R"("clip": "sounds/click.wav")");
  if (key == "uiImage") return R"("uiImage": )" + with(R"("texture": "images/star.svg")");
  if (key == "text") return R"("text": )" + with(R"("text": "hi")");
  // A rigid body is refused without a box collider, so an empty collider3D is put beside it.
  if (key == "rigidBody") return R"("collider3D": {}, "rigidBody": )" + with("");
  return "\"" + std::string(key) + "\": " + with("");
}

// A field's value with every number at v, in the shape its member keeps.
template <class C>
std::string valueOf(const eng::FieldSchema<C>& f, double v) {
  std::ostringstream n;
  // Seventeen digits carry a double through text unchanged. With the default six, a value just
  // past an edge, such as 10000.02, would be written as 10000 and land on the edge itself.
  n << std::setprecision(17) << v;
  const std::string x = n.str();
  // box is picked by its key because the scene writes it as a pair. The other shapes follow from
  // the type of the member.
  if (std::holds_alternative<eng::Vec2 C::*>(f.member) || f.key == "box") return "[" + x + ", " + x + "]";
  if (std::holds_alternative<eng::Vec3 C::*>(f.member)) return "[" + x + ", " + x + ", " + x + "]";
  if (std::holds_alternative<eng::Color C::*>(f.member)) return "[" + x + ", " + x + ", " + x + ", " + x + "]";
  return x;
}

// The first number the member keeps, to see the edge arrive as given.
template <class C>
std::optional<double> keptNumber(const C& c, const eng::FieldSchema<C>& f) {
  // The variant holds a pointer to a member: *m is that pointer, and c.**m reads the member of
  // this object.
  if (auto m = std::get_if<float C::*>(&f.member)) return c.**m;
  if (auto m = std::get_if<int C::*>(&f.member)) return c.**m;
  if (auto m = std::get_if<eng::Vec2 C::*>(&f.member)) return (c.**m).x;
  if (auto m = std::get_if<eng::Vec3 C::*>(&f.member)) return (c.**m).x;
  if (auto m = std::get_if<eng::Color C::*>(&f.member)) return (c.**m).r;
  // Other member types give no number to compare. The caller then settles for the scene having
  // loaded.
  return std::nullopt;
}

// Walks the field table of C and loads one small scene per value: each edge, then just past it. An
// edge must load and arrive unchanged, unless the range leaves out its lower edge. tried grows by
// one per edge, so the caller can see that the walk did something.
template <class C>
void tryEveryRangeOf(const eng::Registry& registry, const char* key, int& tried) {
  auto parse = [&](const eng::FieldSchema<C>& f, double v) {
    std::string scene = R"({"objects": [{"name": "All", "components": {)" +
                        componentsAround(key, "\"" + std::string(f.key) + "\": " + valueOf(f, v)) + "}}]}";
    return eng::parseScene("edges.json", scene, registry, test::assetRoot());
  };
  for (const auto& f : eng::ComponentSchema<C>::fields) {
    if (!f.range.given()) continue;
    SCOPED_TRACE(std::string(key) + "." + std::string(f.key));
    const bool whole = std::holds_alternative<int C::*>(f.member);
    // The smallest step that counts as outside: 1 for whole numbers, else a millionth of the range
    // but at least 1e-6. A range from -10000 to 10000 gives 0.02, and one from 0 to 1 gives 1e-6.
    const double past = whole ? 1 : std::max(1e-6, (f.range.max - f.range.min) * 1e-6);
    for (double edge : {f.range.min, f.range.max}) {
      // Some ranges begin above their minimum, like a size that must be more than 0. There the
      // minimum is refused and the value just above it must load.
      const bool outside = edge == f.range.min && f.range.aboveMin;
      auto r = parse(f, edge);
      ++tried;
      if (outside) {
        EXPECT_FALSE(r) << "its lower edge is outside and was taken";
        r = parse(f, edge + past);
        EXPECT_TRUE(r) << "just above its lower edge: " << r.error;
        continue;
      }
      // A failed ASSERT leaves this function and not the test, so the tables that follow are still
      // walked.
      ASSERT_TRUE(r) << "at " << edge << ": " << r.error;
      // Clips lie inside the animator and have no holder on the object, so get<C>() could not be
      // compiled for them. if constexpr drops the branch that does not fit C.
      if constexpr (std::is_same_v<C, eng::AnimationClip>) {
        const eng::AnimationClip& clip = r.value.objects.at(0).animator->clips.at(0);
        if (auto kept = keptNumber(clip, f)) {
          EXPECT_FLOAT_EQ(static_cast<float>(*kept), static_cast<float>(edge));
        }
      } else {
        const auto& held = r.value.objects.at(0).template get<C>();
        ASSERT_TRUE(held.has_value());
        if (auto kept = keptNumber(*held, f)) {
          // Compared as floats, because a float member cannot hold every double exactly.
          EXPECT_FLOAT_EQ(static_cast<float>(*kept), static_cast<float>(edge));
        }
      }
    }
    EXPECT_FALSE(parse(f, f.range.max + past)) << "past its upper edge was taken";
    // With a range that leaves out its minimum, the minimum itself has been refused above, so
    // there is no need to go below it.
    if (!f.range.aboveMin) {
      EXPECT_FALSE(parse(f, f.range.min - past)) << "below its lower edge was taken";
    }
  }
}

TEST(SceneFile, EveryNumberTheLoaderReadsHasARangeAndTheirEdgesLoad) {
  game::Game game;
  const eng::Registry& registry = game.registry;
  // Every component's table, walked: each number at each edge of its range is taken as given,
  // and just past it refused, so a new field or component is tried without a line here.
  int tried = 0;
  // Left empty, since just the types of its holders matter: each hands over one holder per
  // component, and value_type names the component's type.
  eng::ObjectDesc every;
  every.each([&](auto& holder) {
    using C = typename std::remove_cvref_t<decltype(holder)>::value_type;
    tryEveryRangeOf<C>(registry, eng::ComponentSchema<C>::key.data(), tried);
  });
  // Clips are not among an object's holders, so the walk above does not reach their table.
  tryEveryRangeOf<eng::AnimationClip>(registry, "clip", tried);
  // Two tries per ranged field, so this asks for more than twenty such fields. It fails if the
  // walk visits little or nothing, which would otherwise look like success.
  EXPECT_GT(tried, 40);
  // The numbers that are no component's: the transform, the camera and a behaviour's field.
  const char* scene = R"({"objects": [{"name": "All", "position": [-10000, 10000, 0], "rotation": [3600, 0, -3600],
    "scale": [-1000, 1000, 1], "behaviours": [{"type": "Demo", "fields": {"spinSpeed": -1000000}}]}],
    "camera": {"position": [10000, 0, -10000], "rotation": [3600, 0, 0], "orthoSize": 1000}})";
  auto parsed = eng::parseScene("edges.json", scene, registry, test::assetRoot());
  ASSERT_TRUE(parsed) << parsed.error;
  const eng::SceneDesc& desc = parsed.value;
  EXPECT_EQ(desc.objects.at(0).position.y, 10000);
  EXPECT_EQ(desc.objects.at(0).scale.x, -1000);
  EXPECT_EQ(desc.camera.orthoSize, 1000);
  // Screen-sized particles load too, so few that the scene's particles stay within their area.
  const char* big = R"({"objects": [{"name": "Big", "components": {"particles": {"startSize": 100, "endSize": 100,
    "maxParticles": 50}}}]})";
  auto bigParsed = eng::parseScene("edges.json", big, registry, test::assetRoot());
  ASSERT_TRUE(bigParsed) << bigParsed.error;
  EXPECT_EQ(bigParsed.value.objects.at(0).particles->startSize, 100);
}

TEST(AssetPaths, ALinkInsideTheAssetsThatLeadsOutIsRefusedAndOneThatStaysInsideIsFollowed) {
  namespace fs = std::filesystem;
  auto dir = test::tempPath("link_assets");
  // Clears what an interrupted run may have left, because create_symlink throws when the name is
  // already taken.
  fs::remove_all(dir);
  fs::create_directories(dir / "assets/images/real");
  fs::create_directories(dir / "outside");
  std::ofstream(dir / "outside/secret.svg") << "<svg/>";
  std::ofstream(dir / "assets/images/real/star.svg") << "<svg/>";
  fs::create_symlink(dir / "outside/secret.svg", dir / "assets/images/file_link.svg");
  fs::create_directory_symlink(dir / "outside", dir / "assets/images/folder_link");
  // The relative target is resolved from the folder that holds the link, so it leads to
  // assets/images/real and stays inside.
  fs::create_directory_symlink("real", dir / "assets/images/inner_link");
  struct Case {
    const char* path;
    bool accepted;
  } cases[] = {{"images/file_link.svg", false},
               {"images/folder_link/secret.svg", false},
               {"images/inner_link/star.svg", true},
               {"images/real/star.svg", true}};
  // An empty registry will do, as the scenes here carry no behaviours.
  eng::Registry registry;
  for (auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string scene = std::string(R"({"objects": [{"name": "A", "components": {"sprite": {"image": ")") + c.path + R"("}}}]})";
    // r is still in scope in the else branch, which reads its error. An accepted path is judged by
    // the table, and so is a refused one.
    if (auto r = eng::parseScene("scenes/links.json", scene, registry, (dir / "assets").string()); r) {
      EXPECT_TRUE(c.accepted);
    } else {
      EXPECT_FALSE(c.accepted) << r.error;
      EXPECT_EQ(r.error, "scenes/links.json: /objects/0/components/sprite/image: asset path \"" +
                                           std::string(c.path) + "\" leaves assets/ through a link");
    }
  }
  fs::remove_all(dir);
}

TEST(BuildList, RejectsADuplicateIndex) {
  auto dir = test::tempPath("build_test");
  std::filesystem::create_directories(dir / "scenes");
  // The scene file exists and is valid, so the repeated index is the one thing left to refuse.
  std::ofstream(dir / "scenes/a.json") << R"({"objects": []})";
  std::ofstream(dir / "scenes/build.json")
      << R"({"scenes": [{"index": 0, "file": "scenes/a.json"}, {"index": 0, "file": "scenes/a.json"}]})";
  auto r = eng::BuildList::load(dir.string());
  ASSERT_FALSE(r) << "a duplicate index was accepted";
  // The pointer names the second entry, the one that repeats the index, and not the first.
  EXPECT_NE(r.error.find("/scenes/1/index: duplicate build index 0"), std::string::npos) << r.error;
}

TEST(BuildList, RejectsUnknownFieldsAndIndicesOutOfRangeNamingThePlace) {
  auto dir = test::tempPath("build_fields");
  std::filesystem::create_directories(dir / "scenes");
  std::ofstream(dir / "scenes/a.json") << R"({"objects": []})";
  // One build list per case, wrong in one place, with a part of the message it must give. The part
  // begins with the JSON pointer, so a right complaint about the wrong place fails.
  struct Case {
    const char* json;
    const char* says;
  } cases[] = {
      {R"({"scenes": [{"index": 0, "file": "scenes/a.json"}], "startScene": 0})", "build.json: /startScene: unknown field"},
      {R"({"scenes": [{"index": 0, "file": "scenes/a.json", "name": "menu"}]})", "/scenes/0/name: unknown field"},
      {R"({"scenes": [{"index": -1, "file": "scenes/a.json"}]})", "/scenes/0/index: expected a number from 0 to 999"},
      {R"({"scenes": [{"index": 2147483648, "file": "scenes/a.json"}]})", "/scenes/0/index: expected a number from 0 to 999"},
      {R"({"scenes": [{"index": 1, "file": "scenes/a.json"}, {"index": 1000, "file": "scenes/a.json"}]})",
       "/scenes/1/index: expected a number from 0 to 999"},
      {R"({"scenes": [], "named": {"a": "scenes/a.json"}, "next": {"b": ["a"]}})", "/next/b: no scene named \"b\""},
      {R"({"scenes": [], "named": {"a": "scenes/a.json"}, "next": {"a": ["a", "c"]}})", "/next/a/1: no scene named \"c\""},
      {R"({"scenes": [], "named": {"a": "scenes/a.json"}, "next": {"a": "a"}})", "/next/a: expected an array"},
      {R"({"scenes": [], "named": {"a": "scenes/a.json"}, "next": {"a": [0]}})", "/next/a/0: expected a scene name"},
      {R"({"scenes": [], "named": {"a": "scenes/a.json"}, "next": ["a"]})", "/next: expected an object"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.json);
    // The stream is a temporary, so the file is written and closed at the end of this line, before
    // the load below reads it.
    std::ofstream(dir / "scenes/build.json") << c.json;
    if (auto r = eng::BuildList::load(dir.string()); r) {
      ADD_FAILURE() << "accepted";
    } else {
      EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
    }
  }
  // 999 is the last index accepted, and the case above with 1000 is the first refused, so the two
  // fix the upper edge.
  std::ofstream(dir / "scenes/build.json") << R"({"scenes": [{"index": 999, "file": "scenes/a.json"}], "named": {"a": "scenes/a.json"}})";
  EXPECT_EQ(eng::BuildList::load(dir.string()).value.byIndex.at(999), "scenes/a.json");
  // "next" names scenes by their names and holds their files, in order.
  std::ofstream(dir / "scenes/b.json") << R"({"objects": []})";
  std::ofstream(dir / "scenes/build.json")
      << R"({"scenes": [], "named": {"a": "scenes/a.json", "b": "scenes/b.json"}, "next": {"a": ["b", "a"]}})";
  eng::BuildList next = eng::BuildList::load(dir.string()).value;
  // The file speaks of "a" and "b", but the loaded map has scene files as keys and values. Looking
  // up by name would find nothing.
  EXPECT_EQ(next.next.at("scenes/a.json"), (std::vector<std::string>{"scenes/b.json", "scenes/a.json"}));
  // Scene b has no entry under "next" in the file, and the loader leaves it out instead of adding
  // an empty list.
  EXPECT_EQ(next.next.count("scenes/b.json"), 0u);
  std::filesystem::remove_all(dir);
}

TEST_F(Fixture, APressGoesToTheNearestColliderThenTheHighestSortingOrder) {
  // All overlap at the origin; z is depth from the camera at z = -10.
  load(R"([
    {"name": "Far", "position": [0, 0, 2], "components": {"collider2D": {"box": [2, 2]},
     "sprite": {"image": "images/star.svg", "sortingOrder": 50}}, "behaviours": [{"type": "Probe", "fields": {"label": "far"}}]},
    {"name": "LowOrder", "position": [0, 0, 0], "components": {"collider2D": {"circle": 1},
     "sprite": {"image": "images/star.svg", "sortingOrder": 1}}, "behaviours": [{"type": "Probe", "fields": {"label": "low"}}]},
    {"name": "HighOrder", "position": [0, 0, 0], "components": {"collider2D": {"box": [2, 2]},
     "sprite": {"image": "images/star.svg", "sortingOrder": 7}}, "behaviours": [{"type": "Probe", "fields": {"label": "high"}}]},
    {"name": "Box3D", "position": [3, 0, 0], "rotation": [0, 0, 45],
     "components": {"collider3D": {"size": [1, 1, 1]}}, "behaviours": [{"type": "Probe", "fields": {"label": "box"}}]}
  ])");
  hw.step();
  // Goes through the camera like a real press, since picking works on screen points, and gives a
  // name so that a failure reads well.
  auto pickAt = [&](eng::Vec3 p) {
    auto o = hw.world().presses().pick(hw.world().camera().worldToScreen(p));
    return o.alive() ? o.name() : std::string("none");
  };
  // Far has the highest sorting order, 50, but lies deeper, so depth decides first. HighOrder and
  // LowOrder share a depth, and there 7 beats 1.
  EXPECT_EQ(pickAt({0, 0, 0}), "HighOrder");
  hw.obj("HighOrder").setActive(false);
  EXPECT_EQ(pickAt({0, 0, 0}), "LowOrder");
  // The point is about 1.34 from the centre, outside the circle of radius 1, but within the far
  // box, which reaches 1 each way. HighOrder's box would cover it too, had it not been switched
  // off.
  EXPECT_EQ(pickAt({0.95f, 0.95f, 0}), "Far");  // outside the circle, inside the far box
  EXPECT_EQ(pickAt({3, 0.65f, 0}), "Box3D");     // the turned box reaches 0.707 up its diagonal
  // An unturned box would reach 0.5 each way and hold this point. Turned by 45 degrees it holds
  // points whose x and y offsets add up to at most 0.707, and here they add up to 0.9.
  EXPECT_EQ(pickAt({3.45f, 0.45f, 0}), "none");
  hw.press({0, 0, 0});
  hw.step();
  // HighOrder is still inactive, so the press goes to LowOrder, the same answer that pick gave.
  EXPECT_TRUE(hw.log().contains("pressBegan low"));
}

TEST_F(Fixture, LookAtTurnsTheForwardAxisToTheTargetWithWorldUp) {
  load(R"([{"name": "Moon", "position": [1, 2, 0]}])");
  auto moon = hw.obj("Moon");
  // From (1, 2, 0) to (1, 2, -10) the direction is straight along -z, so forward must become (0,
  // 0, -1) while up stays at +y.
  moon.lookAt({1, 2, -10});  // face the camera
  eng::Vec3 f = moon.forward(), u = moon.up();
  EXPECT_NEAR(f.z, -1, 1e-5);
  EXPECT_NEAR(u.y, 1, 1e-5);
  // The target is now 3 to the right at the same height, so forward turns to +x. The turn is set
  // anew from the target and not added to the last one.
  moon.lookAt({4, 2, 0});
  EXPECT_NEAR(moon.forward().x, 1, 1e-5);
  EXPECT_NEAR(moon.up().y, 1, 1e-5);
}

TEST_F(Fixture, AWaitOfNoTimeResumesOnTheNextFrameInTheOrderTheWaitsWereMade) {
  load(kTwoProbes);
  hw.step();
  std::vector<std::pair<char, uint64_t>> seen;
  // The lambda captures nothing and gets what it needs as parameters. A coroutine keeps its
  // parameters across waits, while captures would live in the lambda object. The references stay
  // valid because the world and seen outlive the three steps.
  auto loop = [](const eng::World& w, std::vector<std::pair<char, uint64_t>>& out, char who) -> eng::Task {
    for (int i = 0; i < 3; ++i) {
      out.push_back({who, w.clocks().frame()});
      co_await eng::nextFrame();
    }
  };
  auto* a = hw.obj("A").behaviour<test::Probe>();
  uint64_t f = hw.world().clocks().frame();
  // The sequence runs up to its first wait inside this call, which is why the first entries carry
  // frame f although no step has been made since f was read.
  hw.world().behaviours().startSequence(*a, "x", loop(hw.world(), seen, 'x'));
  hw.world().behaviours().startSequence(*a, "y", loop(hw.world(), seen, 'y'));
  hw.step(3);
  // x comes before y in each frame, because a wait that ends goes back in line in the order in
  // which it was made. Neither runs twice in one frame.
  EXPECT_EQ(seen, (std::vector<std::pair<char, uint64_t>>{
                      {'x', f}, {'y', f}, {'x', f + 1}, {'y', f + 1}, {'x', f + 2}, {'y', f + 2}}));
}

TEST_F(Fixture, ASpriteKnowsItsLocalAndWorldBounds) {
  load(R"([{"name": "P", "position": [1, 1, 0], "scale": [2, 2, 1], "children": [
    {"name": "S", "position": [0.5, 0, 0], "rotation": 90,
     "components": {"sprite": {"image": "images/star.svg", "size": [2, 1], "pivot": [0, 0.5]}}}]}])");
  auto s = hw.obj("S");
  // The size is 2 by 1 and the pivot sits at the left edge, halfway up. Measured from the pivot
  // the sprite runs from 0 to 2 across and from -0.5 to 0.5 up, before any turn or scale.
  EXPECT_EQ(s.sprite().boundsMin(), (eng::Vec2{0, -0.5f}));
  EXPECT_EQ(s.sprite().boundsMax(), (eng::Vec2{2, 0.5f}));
  // Turned a quarter to the left and doubled: the sprite stands 4 up and 2 across from (2, 1).
  eng::Bounds b = s.spriteWorldBounds();
  // The pivot lies at (1 + 2 × 0.5, 1), which is (2, 1). The height of 1 doubles and now lies
  // across, giving x from 1 to 3, and the length of 2 doubles and points up, giving y from 1 to 5.
  EXPECT_NEAR(b.min.x, 1, 1e-5);
  EXPECT_NEAR(b.max.x, 3, 1e-5);
  EXPECT_NEAR(b.min.y, 1, 1e-5);
  EXPECT_NEAR(b.max.y, 5, 1e-5);
}

TEST_F(Fixture, AnAnimatorGivenAFrameRateByCodeThatNoSceneMayGiveStaysInsideItsFrames) {
  load(R"([{"name": "Anim", "components": {"sprite": {"image": "images/smoke_1.svg"}, "animator": {"clips": [
    {"name": "puff", "fps": 8, "frames": ["images/smoke_1.svg", "images/smoke_2.svg", "images/smoke_3.svg"]}],
    "playOnLoad": true}}}])");
  auto anim = hw.obj("Anim");
  // At 8 frames a second this is 1.6 frames in, so the rate changes while the clip is under way
  // and not at its start.
  hw.runFor(0.2);
  // A scene may give rates from 0.01 to 1000, so the first three values can come from code alone.
  // Half a second at 1e30 asks for far more frames than an integer can count. The last value
  // checks that playing goes on normally afterwards.
  for (float fps : {-6.0f, 0.0f, 1e30f, 8.0f}) {
    SCOPED_TRACE(fps);
    anim.animator().clips[0].fps = fps;
    hw.runFor(0.5);
    EXPECT_GE(anim.animator().frameIndex(), 0);
    EXPECT_LT(anim.animator().frameIndex(), 3);
    EXPECT_EQ(anim.sprite().image.rfind("images/smoke_", 0), 0u) << anim.sprite().image;
  }
}

// Starting and stopping an emitter reaches its children, but stopping ends just the emission.
// Particles already in the air live out their time.
TEST_F(Fixture, StoppingAnEmitterStopsItsChildrenAndLetsLiveParticlesFinish) {
  load(R"([{"name": "Fx", "components": {"particles": {"emissionRate": 30, "lifetime": 1, "lifetimeJitter": 0}},
            "children": [{"name": "Sub", "components": {"particles": {"emissionRate": 30, "lifetime": 1,
                                                                       "lifetimeJitter": 0}}}]}])");
  auto fx = hw.obj("Fx"), sub = hw.obj("Sub");
  fx.particles().play();
  EXPECT_TRUE(sub.particles().isPlaying());
  hw.runFor(0.5);
  size_t live = fx.particles().live().size();
  // 30 a second for half a second makes about 15, and with a lifetime of exactly 1 none has died
  // yet. The bound of 10 leaves room for how the frames fall.
  EXPECT_GT(live, 10u);
  fx.particles().stop();
  EXPECT_FALSE(fx.particles().isPlaying());
  EXPECT_FALSE(sub.particles().isPlaying());
  hw.step();
  EXPECT_GT(fx.particles().live().size(), 0u);
  EXPECT_LE(fx.particles().live().size(), live);  // none new
  // Slightly more than one lifetime after the stop, so even the last particle emitted has run out.
  hw.runFor(1.05);
  EXPECT_EQ(fx.particles().live().size(), 0u);
  EXPECT_EQ(sub.particles().live().size(), 0u);
}

namespace {

// Has no frame hook at all, so its type must say so and the frame loop can pass it by.
struct Quiet : eng::Behaviour {
  ENG_REFLECT(Quiet)
};
struct Ticking : eng::Behaviour {
  // Counts each call, unlike the probes' log lines, so it can be compared directly with the number
  // of steps.
  int ticks = 0;
  void frame() override { ++ticks; }
  ENG_REFLECT(Ticking)
};
// Overrides nothing itself: the frame hook comes from its base.
struct TickingChild : Ticking {
  // Needs its own line even without fields, so that staticType speaks of this type and not of its
  // base.
  ENG_REFLECT(TickingChild)
};

}  // namespace

TEST_F(Fixture, OnlyBehavioursWithAFrameHookAreVisitedEachFrameInheritedOnesIncluded) {
  // Read from the types alone, before any object exists: whether a behaviour is visited each frame
  // is a property of its type. A hook inherited from a base counts as much as one of its own.
  EXPECT_FALSE(Quiet::staticType().hasFrame);
  EXPECT_TRUE(Ticking::staticType().hasFrame);
  EXPECT_TRUE(TickingChild::staticType().hasFrame);
  EXPECT_TRUE(test::Probe::staticType().hasFrame);
  load(kTwoProbes);
  eng::GameObject a = hw.world().graph().find("A");
  // Put on the same object as the ticking child, so an object that mixes behaviours with and
  // without a frame hook is covered as well.
  hw.world().behaviours().add<Quiet>(a);
  auto& child = hw.world().behaviours().add<TickingChild>(a);
  auto& plain = hw.world().behaviours().add<Ticking>(hw.world().graph().find("B"));
  hw.step(4);
  EXPECT_EQ(child.ticks, 4);  // added after the load: started and visited in each of the four steps
  EXPECT_EQ(plain.ticks, 4);
}
