// The ad controller, the native panel and the sandbox networks, headless. The sandboxes' worker
// threads are real: callbacks come from them and reach the game through the main-thread queue.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "adnet/networks.h"
#include "adnet/sandbox.h"
#include "engine/tween/tween.h"
#include "engine/world/overlays.h"
#include "engine/world/world.h"
#include "game/ads/AdController.h"
#include "game/ads/NativeAdPanel.h"
#include "game/ads/posted.h"
#include "tests/support/headless_world.h"

using adnet::Sandbox;
using adnet::SandboxSettings;
using eng::Vec3;
using test::HeadlessWorld;

namespace {

// One headless step in seconds. The timing checks use it to name the frame just before a deadline,
// as in `start + 3 - kFrame`.
constexpr double kFrame = HeadlessWorld::kStep;
// The controller's scene puts this id in `TestingDeviceId`, and the request checks expect it
// second in the device list, after "SIMULATOR".
constexpr const char* kDevice = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";

// Reads a whole file under the asset root. One that cannot be opened gives an empty string and no
// error here, so the trouble shows up in whatever parses the text.
std::string readAsset(const std::string& path) {
  std::ifstream in(test::assetRoot() + "/" + path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The game's own sandbox settings, changed where a test says.
SandboxSettings settings(const std::function<void(SandboxSettings&)>& change = {}) {
  eng::Result<SandboxSettings> read = adnet::parseSettings("ads/sandbox.json", readAsset("ads/sandbox.json"), test::assetRoot());
  if (!read) throw std::runtime_error(read.error);
  SandboxSettings s = std::move(read.value);
  if (change) change(s);
  return s;
}

// The same without the networks' pacing, so that a test may show ads back to back; the pacing's
// own tests and the whole game's run use the shipped settings.
SandboxSettings unpaced(const std::function<void(SandboxSettings&)>& change = {}) {
  // The intervals go to 0 before `change` runs, so a test that wants pacing can still set its own
  // values on top.
  return settings([&](SandboxSettings& s) {
    s.a.fullScreenInterval = s.b.fullScreenInterval = 0;
    if (change) change(s);
  });
}

// A scene with the controller, its ids set as a scene sets them, and nothing else.
std::string controllerScene(const std::string& extraObjects = "") {
  // `extraObjects` is spliced in behind the Ads object, inside the same array, so it has to bring
  // its own leading comma, as `, {"name": "Other"}` does in the first test below.
  return R"({"objects": [{"name": "Ads", "behaviours": [{"type": "AdController", "fields": {
    "BannerId": "unit/banner", "InterstitiaId": "unit/interstitial", "RewardedId": "unit/rewarded",
    "RewardedInterstitialId": "unit/rewarded-interstitial", "BRewardedId": "rewardedVideo",
    "TestingDeviceId": ")" +
         std::string(kDevice) + R"("}}]})" + extraObjects + "]}";
}

// A headless world with both sandbox networks installed and drawn over it. Its controller has
// the game's own pacing only where a test asks for it: most tests here are about the networks.
class AdWorld {
 public:
  explicit AdWorld(SandboxSettings s = unpaced(), uint64_t seed = 1, FullScreenAdPacing pacing = FullScreenAdPacing::none())
      : sandbox(std::move(s), seed), hw_(std::make_unique<HeadlessWorld>(seed)) {
    hw_->world().overlays().add(sandbox);
    hw_->networks().use(&sandbox.networkA(), &sandbox.networkB());
    adnet::Networks& networks = hw_->networks();
    hw_->registry().add(AdController::staticType(),
                        [&networks, pacing] { return std::make_unique<AdController>(networks, pacing); });
  }
  ~AdWorld() {
    sandbox.settle();
    hw_.reset();  // the controller's teardown still reaches network B
  }
  HeadlessWorld& hw() { return *hw_; }
  eng::World& world() { return hw_->world(); }
  eng::Log& log() { return hw_->log(); }
  AdController& ads() {
    AdController* a = AdController::Instance().get();
    if (!a) throw std::runtime_error("no ad controller");
    return *a;
  }
  // Loads the controller's scene and runs until every start-up load has answered.
  void start() {
    hw_->loadJson(controllerScene());
    hw_->runFor(2);
  }
  int count(const std::string& text) const { return hw_->log().count(text); }
  const eng::ParentalGate& gate() { return world().overlays().parentalGate(); }
  // Types the gate's answer, as a grown-up who reads it.
  void answerGate() {
    ASSERT_TRUE(gate().isOpen());
    for (char d : std::string(gate().answer())) hw_->tap(std::string("Gate/") + d);
    ASSERT_FALSE(gate().isOpen());
  }
  // Frames until the full-screen ad is gone (bounded, so a stuck ad fails instead of hanging).
  void untilClosed(double limit = 30) {
    double end = world().clocks().runTime() + limit;
    while (sandbox.screen().fullScreenUp() && world().clocks().runTime() < end) hw_->step();
    ASSERT_FALSE(sandbox.screen().fullScreenUp()) << "the ad never closed";
  }

  Sandbox sandbox;

 private:
  std::unique_ptr<HeadlessWorld> hw_;
};

// Keeps the order in which the requests were made, so comparing with a literal list checks the
// sequence as well as the contents.
std::vector<std::string> formats(const adnet::SandboxA& a) {
  std::vector<std::string> out;
  for (auto& r : a.requests()) out.push_back(r.format);
  return out;
}

// Adds each comparison as 0 or 1. It counts what was asked, whatever the answer: requests that
// found no ad are included, which the tests with a fill of 0 rely on.
int requestsOf(const adnet::SandboxA& a, const std::string& format) {
  int n = 0;
  for (auto& r : a.requests()) n += r.format == format;
  return n;
}

}  // namespace

// --- Start-up and loading -------------------------------------------------------------------

TEST(AdController, StartsOncePerProcessAcrossSceneLoadsAndCopies) {
  AdWorld aw;
  aw.start();
  // The first controller's address is kept to show that the later copies give way to it, and not
  // the other way round.
  AdController* first = &aw.ads();
  // A later scene brings its own copy; and the same scene again.
  aw.hw().loadJson(controllerScene());
  aw.hw().runFor(1);
  aw.hw().loadJson(controllerScene(R"(, {"name": "Other"})"));
  aw.hw().runFor(1);

  EXPECT_EQ(AdController::Instance().get(), first);
  int controllers = 0;
  // Counts the controllers left in the scene graph. The instance pointer alone would not reveal a
  // second copy still living beside the first.
  for (auto& o : aw.world().graph().objectsInOrder()) controllers += o.behaviour<AdController>() != nullptr;
  EXPECT_EQ(controllers, 1);
  const auto& a = aw.sandbox.networkA();
  // Three scene loads have happened by now, so a single initialisation, listener and configuration
  // mean that the two later copies started nothing. The request list at the end says the same:
  // four loads, one for each format, not twelve.
  ASSERT_EQ(aw.sandbox.networkB().initializations().size(), 1u);
  EXPECT_EQ(aw.sandbox.networkB().initializations()[0].gameId, "1234567");
  EXPECT_TRUE(aw.sandbox.networkB().initializations()[0].testMode);
  EXPECT_EQ(aw.sandbox.networkB().listenerCount(), 1u);
  ASSERT_EQ(a.configurations().size(), 1u);
  EXPECT_EQ(a.configurations()[0].testDeviceIds, (std::vector<std::string>{"SIMULATOR", kDevice}));
  EXPECT_TRUE(a.appPauseOnBackground());
  EXPECT_TRUE(a.initializations().empty());  // only the native panel initialises network A
  EXPECT_EQ(formats(a), (std::vector<std::string>{"banner", "interstitial", "rewarded", "rewardedInterstitial"}));
}

TEST(AdController, EveryRequestNamesTheSimulatorThenTheTestPhone) {
  AdWorld aw;
  aw.start();
  // Start-up sends four requests and these three calls add one each, which makes the 7 expected
  // below; the rewarded interstitial counts because it asks for its replacement as it shows.
  aw.ads().ShowRewardedInterstitialAd("100 coins");  // shows and reloads
  aw.ads().RequestAndLoadInterstitialAd();
  aw.ads().RequestBannerAd();
  aw.hw().runFor(1);
  ASSERT_GE(aw.sandbox.networkA().requests().size(), 7u);
  for (auto& r : aw.sandbox.networkA().requests())
    EXPECT_EQ(r.testDevices, (std::vector<std::string>{"SIMULATOR", kDevice})) << r.format;
}

TEST(AdController, DefaultsAreRealPlaceholdersAndAGuidTestPhone) {
  // Built bare, outside a world and without a scene, so its fields hold the class's own defaults.
  AdController c;
  EXPECT_TRUE(c.IsBTestAds);
  EXPECT_EQ(c.BGameId, "1234567");
  EXPECT_FALSE(c.BInterstitialId.empty());
  EXPECT_FALSE(c.BRewardedId.empty());
  for (auto* id : {&c.BannerId, &c.InterstitiaId, &c.RewardedId, &c.RewardedInterstitialId, &c.reward})
    EXPECT_TRUE(id->empty());
  const std::string& g = c.TestingDeviceId;
  ASSERT_EQ(g.size(), 36u);
  for (size_t i = 0; i < g.size(); ++i) {
    // A GUID's 36 characters come in groups of 8, 4, 4, 4 and 12, which puts the hyphens at
    // indices 8, 13, 18 and 23. The other characters must be digits or lower-case a to f.
    bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen) EXPECT_EQ(g[i], '-') << i;
    else EXPECT_TRUE((g[i] >= '0' && g[i] <= '9') || (g[i] >= 'a' && g[i] <= 'f')) << i << " " << g[i];
  }
}

TEST(AdController, AnswersArriveOnTheFrameTheirLatencyEnds) {
  AdWorld aw;
  aw.hw().loadJson(controllerScene());
  aw.hw().step();  // started: the four requests go out at time 0
  double t0 = aw.hw().time();
  aw.hw().runFor(2);
  // Collects the stamps of the lines whose whole text matches, in log order. `count` would give
  // just their number, and here the moment of each answer is what is tested.
  auto timesOf = [&](const std::string& text) {
    std::vector<double> out;
    for (auto& l : aw.log().lines())
      if (l.text == text) out.push_back(l.time);
    return out;
  };
  // The banner after 0.5 s, then the interstitial after 1 s: both "HandleAdLoaded".
  std::vector<double> loaded = timesOf("HandleAdLoaded event received");
  ASSERT_EQ(loaded.size(), 2u);
  // The tolerance is far smaller than a frame, so an answer that arrives one frame early or late
  // fails.
  EXPECT_NEAR(loaded[0], t0 + 0.5, 1e-9);
  EXPECT_NEAR(loaded[1], t0 + 1.0, 1e-9);
  ASSERT_EQ(timesOf("HandleRewardedAdLoaded event received").size(), 1u);
  EXPECT_NEAR(timesOf("HandleRewardedAdLoaded event received")[0], t0 + 1.0, 1e-9);
  EXPECT_TRUE(aw.ads().rewardedInterstitialAd != nullptr);
}

TEST(AdController, CallbacksComeFromTheNetworksThreadsAndHandlersRunOnTheMainThread) {
  AdWorld aw;
  aw.start();
  std::thread::id main = std::this_thread::get_id();
  std::set<std::thread::id> raisedOn, handledOn;
  std::mutex m;
  auto ad = aw.hw().networks().networkA().createInterstitialAd("unit/probe");
  // This handler runs on network A's worker. It notes that thread under the mutex, then posts a
  // second lambda whose thread id shows where the main-thread queue does its work; that one takes
  // no lock, as it runs on the test's own thread while frames step.
  ad->OnAdLoaded += [&](const adnet::a::AdArgs&) {
    std::lock_guard lock(m);
    raisedOn.insert(std::this_thread::get_id());
    aw.world().mainThread().post([&] { handledOn.insert(std::this_thread::get_id()); });
  };
  // The request carries no tags of its own, so it goes out under the global configuration that the
  // controller set at start-up.
  ad->loadAd({});
  // Listens next to the controller on network B and records the thread of the ready callback; the
  // other three callbacks are empty because the interface requires them.
  struct Probe : adnet::b::Listener {
    std::mutex* m;
    std::set<std::thread::id>* ids;
    void OnBAdsReady(const std::string&) override {
      std::lock_guard lock(*m);
      ids->insert(std::this_thread::get_id());
    }
    void OnBAdsDidError(const std::string&) override {}
    void OnBAdsDidStart(const std::string&) override {}
    void OnBAdsDidFinish(const std::string&, adnet::b::ShowResult) override {}
  };
  std::set<std::thread::id> bOn;
  auto probe = std::make_shared<Probe>();
  probe->m = &m;
  probe->ids = &bOn;
  aw.hw().networks().networkB().addListener(probe);
  aw.ads().ShowBInterstitial();  // after the show, the placement loads again and reports ready
  aw.untilClosed();
  aw.hw().runFor(1.5);
  // The probe is taken off before the sets are compared, because the comparisons read `bOn`
  // without the mutex that the worker's callback holds when it writes.
  aw.hw().networks().networkB().removeListener(probe.get());
  // Each set must hold exactly one id, so a single callback on a stray thread is enough to fail.
  // The last two checks rule out that the workers are the main thread or one shared thread.
  EXPECT_EQ(raisedOn, (std::set<std::thread::id>{aw.sandbox.workerA()}));
  EXPECT_EQ(handledOn, (std::set<std::thread::id>{main}));
  EXPECT_EQ(bOn, (std::set<std::thread::id>{aw.sandbox.workerB()}));
  EXPECT_NE(aw.sandbox.workerA(), main);
  EXPECT_NE(aw.sandbox.workerA(), aw.sandbox.workerB());
}

TEST(AdController, ABannerRequestedAgainReplacesTheFirstSoOneShows) {
  AdWorld aw;
  aw.start();
  // Holding the first view keeps its memory from being reused, so the inequality at the end really
  // compares two different banners.
  auto first = aw.ads().bannerView;
  ASSERT_TRUE(aw.sandbox.screen().shownBanner() != nullptr);
  aw.ads().RequestBannerAd();
  EXPECT_EQ(aw.sandbox.networkA().bannersDestroyed(), 1);
  EXPECT_EQ(aw.sandbox.screen().shownBanner(), nullptr);  // the new one is still loading
  aw.hw().runFor(1);
  ASSERT_NE(aw.sandbox.screen().shownBanner(), nullptr);
  // The controller holds the view by its interface, so it is cast to the sandbox's own type to
  // read the load order. Equal orders tie the banner on screen to the controller's new view and
  // not to the one it replaced.
  EXPECT_EQ(aw.sandbox.screen().shownBanner()->loadedOrder(),
            std::dynamic_pointer_cast<adnet::ShownBanner>(aw.ads().bannerView)->loadedOrder());
  EXPECT_NE(aw.ads().bannerView, first);
}

TEST(AdController, ARewardedAdRequestedTwiceKeepsOnlyTheSecondAndDestroysNothing) {
  AdWorld aw;
  aw.start();
  // A second owner, so that the ad outlives the controller letting go of it and can still be asked
  // whether it is loaded.
  auto first = aw.ads().rewardedAd;
  aw.ads().RequestAndLoadRewardedAd();
  EXPECT_NE(aw.ads().rewardedAd, first);
  EXPECT_EQ(requestsOf(aw.sandbox.networkA(), "rewarded"), 2);
  EXPECT_TRUE(first->isLoaded());  // dropped, not destroyed
}

TEST(AdController, AFailedRewardedInterstitialLoadKeepsTheEarlierAdSilently) {
  // A fill of 1 makes the start-up load certain to succeed, so there is an earlier ad to keep when
  // the fill drops to 0 further down.
  AdWorld aw(unpaced([](SandboxSettings& s) { s.a.rewardedInterstitial.fill = 1; }));
  aw.start();
  auto earlier = aw.ads().rewardedInterstitialAd;
  ASSERT_TRUE(earlier);
  // Later loads fail: the sandbox decides each load when it is asked.
  aw.sandbox.settings().a.rewardedInterstitial.fill = 0;
  // Marks where the log stands before the show, so the search at the end looks at the lines
  // written from here on and nothing from start-up can upset it.
  size_t lines = aw.log().lines().size();
  aw.ads().ShowRewardedInterstitialAd("100 coins");  // shows the earlier one, asks for a new one
  aw.untilClosed();
  aw.hw().runFor(2);
  // The failed reload must leave the pointer alone: the controller still holds the earlier ad
  // although that one has already been shown.
  EXPECT_EQ(aw.ads().rewardedInterstitialAd, earlier);
  for (size_t i = lines; i < aw.log().lines().size(); ++i)
    EXPECT_EQ(aw.log().lines()[i].text.find("No fill"), std::string::npos) << aw.log().lines()[i].text;
}

// --- Showing and fallback -------------------------------------------------------------------

TEST(AdController, TheStoryWhileTheInterstitialLoadsShowsNothingAndRestartsTheLoad) {
  // With a latency of 5 s the interstitial is still unanswered when scene 1 asks for it a few
  // frames later.
  AdWorld aw(unpaced([](SandboxSettings& s) { s.a.interstitial.latency = 5; }));
  aw.hw().loadScene(0);
  aw.hw().step();
  aw.world().scenes().loadScene(1);  // Play at once, long before the interstitial answers
  aw.hw().step();
  aw.hw().step();  // the story's `started`
  EXPECT_FALSE(aw.sandbox.screen().fullScreenUp());
  EXPECT_EQ(requestsOf(aw.sandbox.networkA(), "interstitial"), 2);
  // Asking to show an ad that is still loading threw the pending one away and started a new load.
  // The dropped one must stay silent afterwards, which is why the 6 s run below ends with two
  // loaded lines, not three.
  EXPECT_EQ(aw.sandbox.networkA().interstitialsDestroyed(), 1);
  aw.hw().runFor(6);
  EXPECT_EQ(aw.count("HandleAdLoaded event received"), 2);  // the banner and the second interstitial
  EXPECT_FALSE(aw.world().paused());
}

TEST(AdController, AShownInterstitialIsNotReloadedAndTheNextAskLoadsANewOne) {
  AdWorld aw;
  aw.start();
  aw.ads().ShowInterstitialAd();
  EXPECT_TRUE(aw.sandbox.screen().fullScreenUp());
  aw.untilClosed();
  // One more step gives the closing callback, which travels through the main-thread queue, a frame
  // to reach the log.
  aw.hw().step();
  EXPECT_EQ(aw.count("HandleAdOpened event received"), 1);
  EXPECT_EQ(aw.count("HandleAdClosed event received"), 1);
  EXPECT_EQ(requestsOf(aw.sandbox.networkA(), "interstitial"), 1);  // closing reloads nothing
  aw.ads().ShowInterstitialAd();  // network A no longer reports it loaded
  EXPECT_FALSE(aw.sandbox.screen().fullScreenUp());
  EXPECT_EQ(requestsOf(aw.sandbox.networkA(), "interstitial"), 2);
}

TEST(AdController, TheFallbacksTakeEachBranch) {
  struct Case {
    const char* op;
    bool aLoaded, bReady;
    adnet::FullScreenAd::Look shown;  // when something shows
    bool showsSomething;
    int interstitialLoads;  // after the call, start-up's one included
    const char* line;
  };
  using L = adnet::FullScreenAd::Look;
  // The rows show who is asked first and when a load follows. The load count rises from 1 to 2
  // where network A is asked and has nothing: AOrB without A, and BOrA with neither. With B ready,
  // BOrA leaves A untouched and the count stays at 1.
  const Case cases[] = {
      {"AOrB", true, true, L::NetworkA, true, 1, "interstitial loaded"},
      {"AOrB", false, true, L::NetworkB, true, 2, nullptr},
      {"AOrB", false, false, L::NetworkA, false, 2, "interstitial not loaded"},
      {"BOrA", true, true, L::NetworkB, true, 1, nullptr},
      {"BOrA", true, false, L::NetworkA, true, 1, nullptr},
      {"BOrA", false, false, L::NetworkA, false, 2, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.op) + " A loaded " + std::to_string(c.aLoaded) + ", B ready " + std::to_string(c.bReady));
    AdWorld aw(unpaced([&](SandboxSettings& s) {
      // Fills of exactly 1 or 0 make each answer certain whatever the seed, so the networks stand
      // as the row describes before the call is made.
      s.a.interstitial.fill = c.aLoaded ? 1 : 0;
      s.b.placements["video"].fill = c.bReady ? 1 : 0;
    }));
    aw.start();
    // Confirms that the set-up took hold on network B; otherwise a wrong branch below could be
    // blamed on the controller.
    ASSERT_EQ(aw.sandbox.networkB().isReady(), c.bReady);
    if (std::string(c.op) == "AOrB") aw.ads().ShowAOrBInterstitial();
    else aw.ads().ShowBOrAInterstitial();
    ASSERT_EQ(aw.sandbox.screen().fullScreenUp(), c.showsSomething);
    if (c.showsSomething) {
      EXPECT_EQ(aw.sandbox.screen().current()->look, c.shown);
    }
    EXPECT_EQ(requestsOf(aw.sandbox.networkA(), "interstitial"), c.interstitialLoads);
    // Both texts are counted together, so a row that expects no line proves that neither was
    // written, and a row that expects one proves that the other was absent.
    int lines = aw.count("interstitial loaded") + aw.count("interstitial not loaded");
    if (c.line) {
      EXPECT_EQ(aw.count(c.line), 1);
    }
    EXPECT_EQ(lines, c.line ? 1 : 0);
  }
}

TEST(AdController, ShowBInterstitialUsesTheDefaultPlacementWithoutATest) {
  AdWorld aw;
  aw.start();
  aw.ads().ShowBInterstitial();
  ASSERT_TRUE(aw.sandbox.screen().fullScreenUp());
  EXPECT_EQ(aw.sandbox.networkB().shows(), (std::vector<std::string>{"video"}));
  aw.untilClosed();
  EXPECT_EQ(formats(aw.sandbox.networkA()).size(), 4u);  // no network A load
}

TEST(AdController, ARewardedShowWithNoAdLoadsOneAndLeavesTheReward) {
  AdWorld aw;
  aw.start();
  // Dropping the ad by hand leaves the controller as if none had been loaded, without having to
  // make the start-up load fail.
  aw.ads().rewardedAd.reset();
  // A value set beforehand shows when the name is stored: the call passes "100 coins", but with no
  // ad to show, "older" must remain.
  aw.ads().reward = "older";
  aw.ads().ShowRewardedAd("100 coins");
  EXPECT_EQ(aw.ads().reward, "older");
  EXPECT_FALSE(aw.sandbox.screen().fullScreenUp());
  EXPECT_EQ(requestsOf(aw.sandbox.networkA(), "rewarded"), 2);
}

TEST(AdController, ARewardedInterstitialShowWithNoneYetOnlyLoads) {
  // With a fill of 0 the start-up load hands over no ad, so the pointer is still null when the
  // show is asked for. The two requests at the end are that failed one and the one this show
  // makes.
  AdWorld aw(unpaced([](SandboxSettings& s) { s.a.rewardedInterstitial.fill = 0; }));
  aw.start();
  ASSERT_EQ(aw.ads().rewardedInterstitialAd, nullptr);
  aw.ads().ShowRewardedInterstitialAd("100 coins");
  EXPECT_EQ(aw.ads().reward, "");
  EXPECT_FALSE(aw.sandbox.screen().fullScreenUp());
  EXPECT_EQ(requestsOf(aw.sandbox.networkA(), "rewardedInterstitial"), 2);
}

TEST(AdController, ShowBRewardedNotReadyLogsOnceAndChangesNothing) {
  AdWorld aw(unpaced([](SandboxSettings& s) { s.b.placements["rewardedVideo"].fill = 0; }));
  aw.start();
  aw.ads().reward = "older";
  // Taken before the refused show, so that the last check can prove the refusal did not set off a
  // load on network A.
  size_t requests = aw.sandbox.networkA().requests().size();
  aw.ads().ShowBRewarded("100 coins");
  aw.hw().runFor(1);
  EXPECT_EQ(aw.count("network B rewarded ad is not ready"), 1);
  EXPECT_EQ(aw.ads().reward, "older");
  EXPECT_FALSE(aw.sandbox.screen().fullScreenUp());
  EXPECT_TRUE(aw.sandbox.networkB().shows().empty());
  EXPECT_EQ(aw.sandbox.networkA().requests().size(), requests);
}

TEST(AdController, AFailedNetworkBShowWritesTheOneWarningAndKeepsTheReward) {
  AdWorld aw(unpaced([](SandboxSettings& s) { s.b.placements["video"].fill = 0; }));
  aw.start();
  aw.ads().reward = "100 coins";
  // A show of a placement that is not ready is answered with both an error and a finish callback;
  // between them they may write one warning, not two.
  aw.ads().ShowBInterstitial();
  aw.hw().runFor(0.5);
  // Counted by level, not by text, so a second warning with other wording would be caught as well.
  int warnings = 0;
  for (auto& l : aw.log().lines())
    if (l.level == eng::LogLevel::Warning) {
      ++warnings;
      EXPECT_EQ(l.text, "The ad did not finish due to an error.");
    }
  EXPECT_EQ(warnings, 1);
  EXPECT_EQ(aw.ads().reward, "100 coins");
}

// --- Rewards ----------------------------------------------------------------------------------

TEST(AdController, TheRewardCheckGrantsOnlyAHundredCoinsAndAlwaysEmptiesTheReward) {
  enum class Via { Rewarded, RewardedInterstitial, NetworkBFinished, NetworkBSkipped };
  struct Case {
    Via via;
    const char* name;
    bool granted;
    const char* after;  // `reward` once the ad is done
  };
  // "100 Coins" is refused where "100 coins" passes, so the name is compared with its case. In the
  // skipped row the name survives: a skip runs no reward check, and it is the check that empties
  // `reward`.
  const Case cases[] = {
      {Via::Rewarded, "100 coins", true, ""},
      {Via::Rewarded, "100 Coins", false, ""},
      {Via::Rewarded, "", false, ""},
      {Via::RewardedInterstitial, "100 coins", true, ""},
      {Via::RewardedInterstitial, "5 gems", false, ""},
      {Via::NetworkBFinished, "100 coins", true, ""},
      {Via::NetworkBFinished, "5 gems", false, ""},
      {Via::NetworkBSkipped, "100 coins", false, "100 coins"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.via)) + " \"" + c.name + "\"");
    AdWorld aw(unpaced([&](SandboxSettings& s) {
      // Both network B paths show the same placement through the same call; the outcome set here
      // is what tells a watched ad from a skipped one.
      s.b.placements["rewardedVideo"].outcome = c.via == Via::NetworkBSkipped ? adnet::Outcome::Skip : adnet::Outcome::Watch;
    }));
    aw.start();
    switch (c.via) {
      case Via::Rewarded: aw.ads().ShowRewardedAd(c.name); break;
      case Via::RewardedInterstitial: aw.ads().ShowRewardedInterstitialAd(c.name); break;
      case Via::NetworkBFinished:
      case Via::NetworkBSkipped: aw.ads().ShowBRewarded(c.name); break;
    }
    // Checked while the ad is still up: the name is stored as the show begins, and the reward
    // check clears it later.
    EXPECT_EQ(aw.ads().reward, c.name);
    aw.untilClosed();
    aw.hw().step();
    EXPECT_EQ(aw.count(" give 100 coins to player"), c.granted ? 1 : 0);
    EXPECT_EQ(aw.ads().reward, c.after);
    // This line is expected in all three Rewarded rows, whatever the name. It reports the amount
    // in the network's own event, while the grant depends on what `reward` holds.
    if (c.via == Via::Rewarded) {
      EXPECT_EQ(aw.count("HandleRewardedAdRewarded event received for 10 coins"), 1);
    }
  }
}

TEST(AdController, AFinishedNetworkBInterstitialGrantsAnOlderRewardName) {
  AdWorld aw(unpaced([](SandboxSettings& s) { s.b.placements["video"].outcome = adnet::Outcome::Watch; }));
  aw.start();
  aw.ads().reward = "100 coins";  // left by an earlier show whose reward never came
  // The interstitial passes no reward name, but the finish callback checks `reward` for this
  // placement too, so an ad watched to its end pays out a name stored before it.
  aw.ads().ShowBInterstitial();
  aw.untilClosed();
  aw.hw().step();
  EXPECT_EQ(aw.count(" give 100 coins to player"), 1);
  EXPECT_EQ(aw.ads().reward, "");
}

TEST(AdController, ARewardedAdClosedBeforeItsEndGrantsNothing) {
  AdWorld aw(unpaced([](SandboxSettings& s) {
    // The ad closes itself after 2 s although it lasts 5, so the network raises the closed event
    // without a reward event before it.
    s.a.rewarded.outcome = adnet::Outcome::Close;
    s.a.rewarded.after = 2;  // of 5
  }));
  aw.start();
  aw.ads().ShowRewardedAd("100 coins");
  aw.untilClosed();
  aw.hw().step();
  EXPECT_EQ(aw.count("HandleRewardedAdClosed event received"), 1);
  EXPECT_EQ(aw.count(" give 100 coins to player"), 0);
  EXPECT_EQ(aw.ads().reward, "100 coins");  // no reward event came to empty it
}

// --- Every handler's line ---------------------------------------------------------------------

TEST(AdController, EveryHandlerWritesItsLine) {
  // Run "fill": every load fills, every ad is shown and watched (the banner tapped once).
  // Run "empty": every load fails with the format's failure text; shows are refused.
  struct Line {
    const char* run;
    const char* text;
    eng::LogLevel level = eng::LogLevel::Info;
  };
  // Each entry names the run that must produce it, since a load cannot both fill and fail in one
  // set-up. Level defaults to info; the last entry is the one that asks for a warning.
  const Line table[] = {
      {"fill", "HandleAdLoaded event received"},
      {"empty", "HandleFailedToReceiveAd event received with message: No fill for the banner."},
      {"empty", "HandleFailedToReceiveAd event received with message: No fill for the interstitial."},
      {"fill", "HandleAdOpened event received"},
      {"fill", "HandleAdClosed event received"},
      {"fill", "HandleAdLeavingApplication event received"},
      {"fill", "HandleRewardedAdLoaded event received"},
      {"empty", "HandleRewardedAdFailedToLoad event received with message: No fill for the rewarded ad."},
      {"fill", "HandleRewardedAdOpening event received"},
      {"empty", "HandleRewardedAdFailedToShow event received with message: The ad is not ready to be shown."},
      {"fill", " give 100 coins to player"},
      {"fill", "HandleRewardedAdRewarded event received for 10 coins"},
      {"fill", "HandleRewardedAdClosed event received"},
      {"fill", "Rewarded interstitial ad has failed to present."},
      {"fill", "Rewarded interstitial ad has presented."},
      {"fill", "Rewarded interstitial ad has dismissed presentation."},
      {"fill", "Rewarded interstitial ad has received a paid event."},
      {"empty", "The ad did not finish due to an error.", eng::LogLevel::Warning},
  };
  std::map<std::string, std::vector<eng::LogLine>> logs;
  for (std::string run : {"fill", "empty"}) {
    double fill = run == "fill" ? 1 : 0;
    AdWorld aw(unpaced([&](SandboxSettings& s) {
      // A braced list needs one element type, so the four formats' settings are cast to the
      // LoadSettings part they share; their other fields stay as they were.
      for (auto* l : {(adnet::LoadSettings*)&s.a.banner, (adnet::LoadSettings*)&s.a.interstitial,
                      (adnet::LoadSettings*)&s.a.rewarded, (adnet::LoadSettings*)&s.a.rewardedInterstitial})
        l->fill = fill;
      for (auto& [id, p] : s.b.placements) p.fill = fill;
    }));
    aw.start();
    if (run == "fill") {
      // This point lies in the middle of the top edge of the 1280 by 720 screen, inside the banner
      // strip.
      eng::Vec2 onBanner{640, 10};
      aw.world().pointer().press(onBanner);
      aw.hw().step();
      aw.world().pointer().release();
      aw.hw().step();
      // The tap on the banner just opens the gate. Until it is answered the
      // "HandleAdLeavingApplication" line in the table would not be written.
      aw.answerGate();  // a grown-up leaves for the advertiser's page
    }
    aw.ads().ShowInterstitialAd();
    // In the empty run nothing comes up, so this returns at once and the same sequence of calls
    // serves both runs.
    aw.untilClosed();
    aw.ads().ShowRewardedAd("100 coins");
    aw.untilClosed();
    // Copied before the show, because the reload that follows can replace the controller's
    // pointer, and it is this already shown ad that has to be shown a second time. In the empty
    // run it is null, hence the test before that second show.
    auto ri = aw.ads().rewardedInterstitialAd;
    aw.ads().ShowRewardedInterstitialAd("");
    aw.untilClosed();
    aw.hw().step();
    if (ri) ri->show(nullptr);  // once more: shown ads cannot be shown again
    aw.ads().ShowBInterstitial();
    aw.untilClosed();
    aw.hw().runFor(1);
    // The lines are copied out because the world that owns the log is destroyed at the end of this
    // pass.
    logs[run] = aw.log().lines();
  }
  for (const Line& l : table) {
    bool found = false;
    // The level has to match along with the text, so the error message logged as plain information
    // would not satisfy its entry.
    for (auto& got : logs[l.run]) found = found || (got.text == l.text && got.level == l.level);
    EXPECT_TRUE(found) << l.run << ": \"" << l.text << "\"";
  }
}

// --- Pause under full-screen ads ------------------------------------------------------------

TEST(AdPause, TheStoryStandsStillUnderTheInterstitialAndGoesOnWhereItWas) {
  AdWorld aw;  // the interstitial closes 2 s after it appears
  aw.hw().loadScene(0);
  aw.hw().runFor(3);  // long enough for every load
  aw.hw().tap("Play_Button");
  aw.hw().step();  // the story's `started` shows the interstitial
  ASSERT_TRUE(aw.sandbox.screen().fullScreenUp());
  // Two clocks are recorded because they must part ways: game time has to stand still under the
  // ad, while the run clock goes on by one frame for each step.
  double t = aw.hw().time(), run = aw.world().clocks().runTime();
  uint64_t frame = aw.world().clocks().frame();
  Vec3 tractor = aw.hw().obj("Tracter").position();
  Vec3 bg = aw.hw().obj("BG").position();
  auto& crash = aw.hw().obj("Crashsounds").sound();
  // The position in the sound is kept as well as its playing state. A sound that ran on silently
  // would still report itself as playing, but it would have moved.
  double heard = crash.playPosition();
  ASSERT_TRUE(crash.isPlaying());

  for (int i = 0; i < 60; ++i) aw.hw().step();
  EXPECT_TRUE(aw.world().paused());
  EXPECT_TRUE(aw.world().audio().paused());
  EXPECT_EQ(aw.hw().time(), t);
  EXPECT_EQ(aw.world().clocks().frame(), frame);
  EXPECT_NEAR(aw.world().clocks().runTime(), run + 60 * kFrame, 1e-9);
  EXPECT_EQ(aw.hw().obj("Tracter").position(), tractor);  // tween held
  EXPECT_EQ(aw.hw().obj("BG").position(), bg);
  EXPECT_EQ(crash.playPosition(), heard);  // sound held
  // A tap on the game under the ad reaches the ad, not the game: it asks for a grown-up.
  aw.hw().tap("Next_Button");
  EXPECT_EQ(aw.world().scenes().sceneIndex(), 1);
  EXPECT_TRUE(aw.gate().isOpen());
  aw.hw().tap("Gate/Close");
  EXPECT_FALSE(aw.gate().isOpen());

  aw.untilClosed();
  // The gate was opened and closed in the meantime without lengthening the ad, which still ends 2
  // s after it appeared.
  EXPECT_NEAR(aw.world().clocks().runTime(), run + 2, 1e-9);  // closed by its outcome, 2 s after it appeared
  EXPECT_FALSE(aw.world().audio().paused());
  // Game time goes on from where it stood: the crash comes 3 s of game time after the start.
  double start = t;
  // The crash is due 3 s after the start on the game clock. Looking one frame before and then on
  // the frame itself pins it to that frame, so pause time that leaked into the game clock would
  // show.
  aw.hw().runUntil(start + 3 - kFrame);  // the frame before
  EXPECT_EQ(aw.hw().obj("Smoke").localScale(), (Vec3{0, 0, 0}));
  aw.hw().runUntil(start + 3);
  EXPECT_EQ(aw.hw().obj("Smoke").localScale(), (Vec3{1, 1, 1}));
  // The frame that showed the ad had already run, and the one that closed it runs: the game
  // stood still for the frames in between.
  EXPECT_NEAR(aw.world().clocks().runTime() - aw.hw().time(), 2 - kFrame, 1e-9);
}

TEST(AdPause, SequencesWaitOutTheAdAndTheFinalButtonsStillAppearAtThreeSeconds) {
  AdWorld aw(unpaced([](SandboxSettings& s) { s.b.placements["video"].outcome = adnet::Outcome::Watch; }));
  aw.hw().loadScene(0);
  aw.hw().runFor(3);
  aw.world().scenes().loadScene(3);
  aw.hw().step();
  aw.hw().step();  // the final screen's `started` asks network B
  ASSERT_TRUE(aw.sandbox.screen().fullScreenUp());
  // Taken with the ad just up. Game time then stands until the ad closes, so the buttons' 3 s
  // count from here however long the ad lasts.
  double t0 = aw.hw().time();
  aw.untilClosed();
  EXPECT_NEAR(aw.hw().time(), t0 + kFrame, 1e-9);  // the closing frame runs
  aw.hw().runUntil(t0 + 3 - kFrame);
  EXPECT_EQ(aw.hw().obj("Home_button").localScale(), (Vec3{0, 0, 0}));
  aw.hw().runUntil(t0 + 3);
  EXPECT_EQ(aw.hw().obj("Home_button").localScale(), (Vec3{1, 1, 1}));
  aw.hw().step();
  // The ad was watched to its end, so the reward check did run; with no reward name stored it
  // grants nothing.
  EXPECT_EQ(aw.count(" give 100 coins to player"), 0);
}

TEST(AdPause, TheCloseButtonAndSkipAreTappable) {
  SandboxSettings s = unpaced();
  s.autoOutcomes = false;  // as in a window: only taps end the ads
  AdWorld aw(std::move(s));
  aw.start();
  // Press and release get a frame each, so the world sees the finger down before it is lifted. The
  // tap lands in the middle of the rectangle.
  auto tapAt = [&](const eng::ScreenRect& r) {
    aw.world().pointer().press({r.x + r.w / 2, r.y + r.h / 2});
    aw.hw().step();
    aw.world().pointer().release();
    aw.hw().step();
  };
  // The rectangles come from the ad screen's own layout for the size the pointer works in, so the
  // test follows the buttons if they are moved.
  auto layout = adnet::TestAdScreen::layout(1280, 720);
  aw.ads().ShowInterstitialAd();
  // A long stretch without input: an ad still up after it does not end by itself under these
  // settings.
  aw.hw().step(300);
  ASSERT_TRUE(aw.sandbox.screen().fullScreenUp());  // waits for a tap
  tapAt(layout.close);
  EXPECT_FALSE(aw.sandbox.screen().fullScreenUp());

  aw.ads().ShowBInterstitial();
  aw.hw().step(30);
  tapAt(layout.close);  // no close before the end on network B: only skip
  EXPECT_TRUE(aw.sandbox.screen().fullScreenUp());
  // Set after the show has begun and before the skip. A reward check would empty it, so finding it
  // unchanged at the end shows that skipping runs none.
  aw.ads().reward = "100 coins";
  tapAt(layout.skip);
  EXPECT_FALSE(aw.sandbox.screen().fullScreenUp());
  aw.hw().step();
  EXPECT_EQ(aw.ads().reward, "100 coins");  // skipped: no check
}

// The page's hook taps where the overlay says an ad ends; each ad must end there.
TEST(AdPause, TheDismissRectEndsEachAdWhereATapWould) {
  SandboxSettings s = unpaced();
  s.autoOutcomes = false;
  AdWorld aw(std::move(s));
  aw.start();
  eng::Overlay& overlay = aw.sandbox;
  // `dismissRect` fills this and returns whether there was something to dismiss. The rectangle
  // stays here after the tap, so the checks below can tell which button was used.
  eng::ScreenRect r;
  EXPECT_FALSE(overlay.dismissRect(1280, 720, r));  // nothing up: nothing to end
  auto tapDismiss = [&] {
    ASSERT_TRUE(overlay.dismissRect(1280, 720, r));
    aw.world().pointer().press({r.x + r.w / 2, r.y + r.h / 2});
    aw.hw().step();
    aw.world().pointer().release();
    aw.hw().step();
  };
  auto layout = adnet::TestAdScreen::layout(1280, 720);
  aw.ads().ShowInterstitialAd();
  aw.hw().step(300);
  ASSERT_TRUE(aw.sandbox.screen().fullScreenUp());
  tapDismiss();
  // For a network A ad the rectangle has to be the close button. For the network B ad further down
  // it is the skip button, since a close tap does not end that one early.
  EXPECT_EQ(r.x, layout.close.x);
  EXPECT_FALSE(aw.sandbox.screen().fullScreenUp());

  aw.ads().ShowBInterstitial();  // skippable: skip until its end
  aw.hw().step(30);
  ASSERT_TRUE(aw.sandbox.screen().fullScreenUp());
  tapDismiss();
  EXPECT_EQ(r.x, layout.skip.x);
  EXPECT_FALSE(aw.sandbox.screen().fullScreenUp());
}

// --- Determinism ----------------------------------------------------------------------------

TEST(AdSandbox, ARunRepeatsToTheFrameAndTheSeedDecidesPartialFill) {
  // One complete run under a given seed, returned as time and text of each log line. The
  // half-chance fill is what gives the seed something to decide.
  auto run = [](uint64_t seed) {
    AdWorld aw(unpaced([](SandboxSettings& s) { s.a.interstitial.fill = 0.5; }), seed);
    aw.hw().loadScene(0);
    aw.hw().runFor(2);
    for (int i = 0; i < 12; ++i) {
      // An ask that finds nothing loaded starts a new load, so twelve of them make repeated fill
      // draws, and a difference between seeds has several places to show.
      aw.ads().ShowInterstitialAd();
      aw.hw().runFor(1.5);
    }
    std::vector<std::pair<double, std::string>> out;
    for (auto& l : aw.log().lines()) out.push_back({l.time, l.text});
    return out;
  };
  auto a = run(7), b = run(7);
  // Compares times as well as texts, so a callback that landed one frame later in the second run
  // would fail.
  EXPECT_EQ(a, b);
  auto filled = [](auto& lines) {
    int n = 0;
    for (auto& [t, text] : lines) n += text == "HandleAdClosed event received";
    return n;
  };
  // Two runs in which no interstitial filled would be equal as well; this makes sure that ads were
  // really shown and closed.
  EXPECT_GT(filled(a), 0);
  std::set<std::vector<std::pair<double, std::string>>> seen;
  // A set drops equal logs, so more than one left means that at least two of the four seeds played
  // out differently. It does not demand four different logs, as two seeds may draw alike.
  for (uint64_t seed : {1, 2, 3, 4}) seen.insert(run(seed));
  EXPECT_GT(seen.size(), 1u);
}

TEST(AdSandbox, AnEmptyAdUnitIdFailsWithAClearMessage) {
  AdWorld aw;
  // The scene sets no fields, so the ad unit ids keep the empty defaults checked above.
  aw.hw().loadJson(R"({"objects": [{"name": "Ads", "behaviours": [{"type": "AdController"}]}]})");
  aw.hw().runFor(2);
  // The banner and the interstitial share this text, hence 2, and the rewarded ad has its own
  // line. The rewarded interstitial fails without a line, so nothing is expected for it.
  EXPECT_EQ(aw.count("HandleFailedToReceiveAd event received with message: Ad unit id is empty."), 2);
  EXPECT_EQ(aw.count("HandleRewardedAdFailedToLoad event received with message: Ad unit id is empty."), 1);
}

// A registry that makes the ad behaviours without handing them the networks (the engine's plain
// registration) gets one clear failure per hook, and the game goes on.
TEST(AdSandbox, AdBehavioursMadeWithoutTheNetworksFailTheirHooksClearly) {
  HeadlessWorld hw;
  hw.registry().add<AdController>();
  hw.registry().add<NativeAdPanel>();
  hw.loadJson(R"({"objects": [{"name": "Ads", "behaviours": [{"type": "AdController"}]},
    {"name": "Panel", "behaviours": [{"type": "NativeAdPanel"}]}]})");
  // Several frames, so that a failure repeated on each of them would push the counts below past 1.
  // The check on the total then rules out follow-up errors of another kind.
  hw.step(3);
  std::vector<std::string> errs = test::errors(hw.log());
  auto mentions = [&](const std::string& text) {
    return std::count_if(errs.begin(), errs.end(), [&](auto& e) { return e.find(text) != std::string::npos; });
  };
  EXPECT_EQ(mentions("AdController was made without the ad networks"), 1) << ::testing::PrintToString(errs);
  EXPECT_EQ(mentions("NativeAdPanel was made without the ad networks"), 1) << ::testing::PrintToString(errs);
  EXPECT_EQ(errs.size(), 2u) << ::testing::PrintToString(errs);
  EXPECT_TRUE(hw.world().graph().find("Ads"));
}

TEST(AdSandbox, BadSettingsAreOneErrorNamingTheFileAndThePlace) {
  struct Case {
    const char* json;
    const char* error;
  };
  const Case cases[] = {
      {R"({"networkA": {"banner": {"fill": 2}}})", "s.json: /networkA/banner/fill: expected a number from 0 to 1"},
      {R"({"networkA": {"banner": {"fil": 1}}})", "s.json: /networkA/banner/fil: unknown field"},
      {R"({"networkA": {"interstitial": {"latency": "soon"}}})", "s.json: /networkA/interstitial/latency: expected a number"},
      {R"({"networkA": {"interstitial": {"outcome": "skip"}}})",
       "s.json: /networkA/interstitial/outcome: expected \"close\" or \"watch\""},
      {R"({"networkB": {"placements": {"video": {"outcome": "close"}}}})",
       "s.json: /networkB/placements/video/outcome: expected \"skip\" or \"watch\""},
      {R"({"networkB": {"defaultPlacement": "x", "placements": {}}})", "s.json: /networkB/defaultPlacement: no placement named \"x\""},
      {R"({"networkA": {"native": {"creatives": [{"icon": "ads/none.svg"}]}}})", "s.json: /networkA/native/creatives/0/icon: "},
      {R"({"networkA": {"native": {"creatives": [{"icon": "../CMakeLists.txt"}]}}})", "s.json: /networkA/native/creatives/0/icon: "},
      {R"([1])", "s.json: /: expected an object"},
      {R"({"networkA": )", "s.json: /: not valid JSON"},
  };
  for (const Case& c : cases) {
    if (auto r = adnet::parseSettings("s.json", c.json, test::assetRoot()); r) {
      ADD_FAILURE() << "accepted " << c.json;
    } else {
      EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << r.error;
    }
  }
  EXPECT_NO_THROW(settings());
}

TEST(AdSandbox, EveryNumberOfTheSettingsFileHasItsRangeWhereverItStands) {
  // Every place a number stands in the shipped file (and the optional ones), against its row of
  // the one table: each end accepted, just past each end, a string and NaN-like text refused
  // with one error naming the file and the field.
  nlohmann::json shipped = nlohmann::json::parse(readAsset("ads/sandbox.json"));
  std::vector<std::string> pointers;
  std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& j, const std::string& at) {
    if (j.is_object())
      for (auto& [k, v] : j.items()) walk(v, at + "/" + k);
    else if (j.is_array())
      for (size_t i = 0; i < j.size(); ++i) walk(j[i], at + "/" + std::to_string(i));
    else if (j.is_number())
      pointers.push_back(at);
  };
  walk(shipped, "");
  std::set<std::string> fieldsSeen;
  for (const std::string& at : pointers) {
    std::string field = at.substr(at.rfind('/') + 1);
    const adnet::NumberRange& range = adnet::numberRange(field.c_str());  // throws for a number without a row
    fieldsSeen.insert(field);
    auto with = [&](const nlohmann::json& value) {
      nlohmann::json j = shipped;
      j[nlohmann::json::json_pointer(at)] = value;
      return j.dump();
    };
    std::ostringstream why;
    why << "s.json: " << at << ": expected a number from " << range.lo << " to " << range.hi;
    double step = std::max(1e-6, (range.hi - range.lo) * 1e-6);
    for (double ok : {range.lo, range.hi}) EXPECT_EQ(adnet::parseSettings("s.json", with(ok), test::assetRoot()).error, "") << at << " = " << ok;
    for (double bad : {range.lo - step, range.hi + step}) {
      if (auto r = adnet::parseSettings("s.json", with(bad), test::assetRoot()); r) {
        ADD_FAILURE() << at << " accepted " << bad;
      } else {
        EXPECT_EQ(r.error, why.str()) << at;
      }
    }
    if (auto r = adnet::parseSettings("s.json", with("5"), test::assetRoot()); r) {
      ADD_FAILURE() << at << " accepted a string";
    } else {
      EXPECT_EQ(r.error, "s.json: " + at + ": expected a number") << at;
    }
  }
  // Every row of the table stands somewhere in the shipped file, so each is tried above.
  for (const adnet::NumberRange& r : adnet::kNumberRanges) EXPECT_TRUE(fieldsSeen.count(r.field)) << r.field;
  // A test ad lasts at most a minute.
  EXPECT_EQ(adnet::numberRange("length").hi, 60);
  EXPECT_EQ(adnet::numberRange("after").hi, 60);
}

// --- Children ---------------------------------------------------------------------------------

TEST(AdController, TellsBothNetworksOnEveryRequestAndAtInitialisationThatItsPlayersAreChildren) {
  AdWorld aw;
  aw.hw().loadScene("ads");  // the controller and the native panel
  aw.hw().runFor(3);
  // Shows the rewarded interstitial and so asks for another, which puts requests made later in the
  // game under the same check as those from start-up.
  aw.ads().ShowRewardedInterstitialAd("");
  aw.ads().RequestAndLoadInterstitialAd();
  aw.hw().runFor(2.5);
  using namespace adnet::a;
  const ChildDirectedTags child{TagForChildDirectedTreatment::True, TagForUnderAgeOfConsent::True, MaxAdContentRating::G};
  const auto& a = aw.sandbox.networkA();
  ASSERT_EQ(a.configurations().size(), 1u);
  EXPECT_EQ(a.configurations()[0].tags, child);
  ASSERT_EQ(a.initializations().size(), 1u);  // the native panel's
  EXPECT_EQ(a.initializations()[0].tags, child);
  std::set<std::string> seen;
  for (auto& r : a.requests()) {
    EXPECT_EQ(r.tags, child) << r.format;
    EXPECT_FALSE(r.refused) << r.format;
    seen.insert(r.format);
  }
  // The loop above would pass on whatever it happened to find; this set proves that it met a
  // request of each of the five formats.
  EXPECT_EQ(seen, (std::set<std::string>{"banner", "interstitial", "rewarded", "rewardedInterstitial", "native"}));
  ASSERT_EQ(aw.sandbox.networkB().initializations().size(), 1u);
  EXPECT_TRUE(aw.sandbox.networkB().initializations()[0].ageRestrictedUser);
  EXPECT_EQ(aw.count(adnet::kNotChildDirected), 0);
}

TEST(AdSandbox, RefusesEveryRequestThatDoesNotSayItsPlayersAreChildren) {
  using namespace adnet::a;
  const ChildDirectedTags child{TagForChildDirectedTreatment::True, TagForUnderAgeOfConsent::True, MaxAdContentRating::G};
  struct Case {
    const char* what;
    std::function<void(ChildDirectedSettings&)> change;
  };
  // The first row clears network A's tags altogether. Each of the others departs from the accepted
  // set in one field, so a refusal there can be traced to that field.
  const Case cases[] = {
      {"no tag at all", [](ChildDirectedSettings& c) { c.networkA = {}; }},
      {"not child-directed",
       [](ChildDirectedSettings& c) { c.networkA.tagForChildDirectedTreatment = TagForChildDirectedTreatment::False; }},
      {"age of consent unsaid",
       [](ChildDirectedSettings& c) { c.networkA.tagForUnderAgeOfConsent = TagForUnderAgeOfConsent::Unspecified; }},
      {"rated for teens", [](ChildDirectedSettings& c) { c.networkA.maxAdContentRating = MaxAdContentRating::T; }},
      {"rated PG", [](ChildDirectedSettings& c) { c.networkA.maxAdContentRating = MaxAdContentRating::PG; }},
  };
  std::string failed = std::string("HandleFailedToReceiveAd event received with message: ") + adnet::kNotChildDirected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AdWorld aw;
    aw.hw().loadJson(controllerScene());
    // The controller exists once the scene is loaded, but it sends its requests when frames run. A
    // change made between the two reaches the whole of its start-up.
    c.change(aw.ads().childDirected);  // before its start-up sequence
    aw.hw().runFor(2);
    EXPECT_EQ(aw.count(failed), 2);  // the banner and the interstitial
    EXPECT_EQ(aw.count(std::string("HandleRewardedAdFailedToLoad event received with message: ") + adnet::kNotChildDirected), 1);
    EXPECT_EQ(aw.count("HandleAdLoaded event received"), 0);
    EXPECT_FALSE(aw.ads().rewardedInterstitialAd);
    for (auto& r : aw.sandbox.networkA().requests()) EXPECT_TRUE(r.refused) << r.format;
    EXPECT_EQ(aw.sandbox.screen().shownBanner(), nullptr);
  }
  {  // A request without tags of its own takes the global configuration's, as real networks do.
    AdWorld aw;
    // No controller is loaded in this world, so the test sets the global configuration itself: no
    // test devices, and the accepted tags. The bare request that follows then fills.
    aw.sandbox.networkA().setRequestConfiguration({{}, child});
    auto ad = aw.sandbox.networkA().createInterstitialAd("unit/interstitial");
    ad->loadAd(AdRequest());
    aw.hw().runFor(1.5);
    EXPECT_TRUE(ad->isLoaded());
  }
  // Network B started for a player not marked age-restricted never has an ad ready.
  AdWorld b;
  b.hw().loadJson(controllerScene());
  b.ads().childDirected.networkBAgeRestrictedUser = false;
  b.hw().runFor(3);
  EXPECT_FALSE(b.sandbox.networkB().isReady());
  EXPECT_FALSE(b.sandbox.networkB().isReady("rewardedVideo"));
  b.ads().ShowBInterstitial();
  b.hw().step();
  EXPECT_FALSE(b.sandbox.screen().fullScreenUp());
  // The line must appear once although a show was tried as well: the refusal belongs to starting
  // the network, not to each use of it.
  EXPECT_EQ(b.count("network B: refused to start for a player who is not marked age-restricted"), 1);
}

// --- Pacing -----------------------------------------------------------------------------------

// A network's own frequency cap: it sees only its own ads, as a real network does. Spacing the
// two networks' ads apart is the game's pacing (below), not theirs.
TEST(AdSandbox, AfterAFullScreenAdOnlyThatNetworkWaitsItsIntervalOnTheRunClock) {
  struct Case {
    const char* first;  // which network shows the first ad
    double interval;
  };
  const Case cases[] = {{"A", 120}, {"B", 120}, {"A", 30}, {"B", 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " first, interval " + std::to_string(c.interval));
    bool aFirst = std::string(c.first) == "A";
    AdWorld aw(settings([&](SandboxSettings& s) { s.a.fullScreenInterval = s.b.fullScreenInterval = c.interval; }));
    EXPECT_EQ(aw.sandbox.settings().a.fullScreenInterval, c.interval);
    aw.start();
    if (aFirst) aw.ads().ShowInterstitialAd();
    else aw.ads().ShowBInterstitial();
    ASSERT_TRUE(aw.sandbox.screen().fullScreenUp());
    double shownAt = aw.world().clocks().runTime();
    aw.untilClosed();
    aw.hw().runFor(3);  // network B's placement reloads itself after its show
    if (aFirst) aw.ads().RequestAndLoadInterstitialAd();
    aw.hw().runFor(1.5);  // the reload has answered
    adnet::a::InterstitialAd& a = *aw.ads().interstitialAd;
    // The other network is ready at once; the one that showed answers ready from its interval on,
    // counted from its ad's start.
    for (double t : {c.interval - kFrame, c.interval}) {
      while (aw.world().clocks().runTime() + 1e-9 < shownAt + t) aw.hw().step();
      bool capped = t + 1e-9 < c.interval;
      EXPECT_EQ(a.isLoaded(), !(aFirst && capped)) << t << " s after";
      EXPECT_EQ(aw.sandbox.networkB().isReady(), !(!aFirst && capped)) << t << " s after";
    }
    aw.ads().ShowBOrAInterstitial();  // and the next ask shows one again
    EXPECT_TRUE(aw.sandbox.screen().fullScreenUp());
  }
}

// --- The game's own pacing -------------------------------------------------------------------

// Each rule holds back every interstitial operation with one line naming it; neither network is
// asked (nothing shows, nothing reloads, no failure), and the next ask past the rule shows.
TEST(AdPacing, EachRuleHoldsBackEveryInterstitialWithOneLineAndAsksNoNetwork) {
  using Op = void (AdController::*)();
  const std::pair<const char*, Op> ops[] = {{"ShowInterstitialAd", &AdController::ShowInterstitialAd},
                                            {"ShowBInterstitial", &AdController::ShowBInterstitial},
                                            {"ShowBOrAInterstitial", &AdController::ShowBOrAInterstitial},
                                            {"ShowAOrBInterstitial", &AdController::ShowAOrBInterstitial}};
  struct Case {
    const char* rule;
    FullScreenAdPacing pacing;
    // Brings the world to where the rule holds; returns what ends it.
    std::function<void(AdWorld&)> into, past;
  };
  double shownAt = 0;
  const Case cases[] = {
      {"the first minutes of play", {180, 0, false}, [](AdWorld& aw) { aw.start(); },
       [](AdWorld& aw) {
         while (aw.world().clocks().runTime() + 1e-9 < 180 - kFrame) aw.hw().step();
       }},
      {"too soon after the last one", {0, 120, false},
       [&](AdWorld& aw) {
         aw.start();
         shownAt = aw.hw().time();
         aw.ads().ShowRewardedAd("");  // the player's own choice shows, and counts
         aw.untilClosed();
         aw.ads().RequestAndLoadRewardedAd();
         aw.hw().runFor(2);
       },
       [&](AdWorld& aw) {
         while (aw.hw().time() + 1e-9 < shownAt + 120 - kFrame) aw.hw().step();
       }},
      {"the final screen is celebrating", {0, 0, true},
       [](AdWorld& aw) {
         aw.hw().loadScene(0);
         aw.hw().runFor(3);
         aw.world().scenes().loadScene(3);
         aw.hw().step(2);  // its own ask is the first held back
         ASSERT_EQ(aw.count("full-screen ad held back: the final screen is celebrating (ShowBInterstitial)"), 1);
         aw.log().clear();
       },
       [](AdWorld& aw) {
         aw.world().scenes().loadScene(0);
         aw.hw().step(2);
       }},
  };
  for (const Case& c : cases) {
    for (auto [name, op] : ops) {
      SCOPED_TRACE(std::string(c.rule) + ", " + name);
      AdWorld aw(unpaced(), 1, c.pacing);
      c.into(aw);
      int interstitials = requestsOf(aw.sandbox.networkA(), "interstitial");
      size_t bShows = aw.sandbox.networkB().shows().size();
      (aw.ads().*op)();
      aw.hw().step(2);
      EXPECT_FALSE(aw.sandbox.screen().fullScreenUp());
      EXPECT_EQ(aw.count(std::string("full-screen ad held back: ") + c.rule + " (" + name + ")"), 1);
      int held = 0;
      for (auto& l : aw.log().lines()) held += l.text.rfind("full-screen ad held back: ", 0) == 0;
      EXPECT_EQ(held, 1);
      EXPECT_EQ(aw.count("The ad did not finish due to an error."), 0);
      EXPECT_EQ(aw.count("interstitial not loaded") + aw.count("interstitial loaded"), 0);
      EXPECT_EQ(requestsOf(aw.sandbox.networkA(), "interstitial"), interstitials);  // not even reloaded
      EXPECT_EQ(aw.sandbox.networkB().shows().size(), bShows);
      EXPECT_TRUE(aw.ads().interstitialAd->isLoaded());
      // The frame before the rule ends it still holds; past it the same ask shows.
      c.past(aw);
      (aw.ads().*op)();
      EXPECT_EQ(aw.sandbox.screen().fullScreenUp(), std::string(c.rule) == "the final screen is celebrating");
      aw.hw().step();
      (aw.ads().*op)();
      EXPECT_TRUE(aw.sandbox.screen().fullScreenUp());
    }
  }
}

// The shipped playthrough played four times over from the title (Home at the end of each), as a
// child who likes it would: one full-screen ad in about four and a half minutes, none in the
// first three, and no failure line although nothing failed.
TEST(AdPacing, FourPlaythroughsInARowShowOneFullScreenAdAndNoneInTheFirstThreeMinutes) {
  constexpr double kLoop = 66;  // the final screen's Home is up from 63 s
  std::ifstream in(test::assetRoot() + "/scripts/playthrough.txt");
  std::ostringstream looped;
  std::string line;
  std::vector<std::pair<double, std::string>> events;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    double t;
    if (line.empty() || line[0] == '#' || !(ls >> t)) continue;
    std::string rest;
    std::getline(ls, rest);
    events.push_back({t, rest});
  }
  ASSERT_FALSE(events.empty());
  for (int k = 0; k < 4; ++k) {
    for (auto& [t, rest] : events) looped << t + k * kLoop << " " << rest << "\n";
    looped << (k + 1) * kLoop - 1 << " tap Home_button\n";
  }
  auto script = test::tempPath("four_playthroughs.txt");
  std::ofstream(script) << looped.str();

  AdWorld aw(settings(), 1, FullScreenAdPacing{});
  aw.hw().loadScene(0);
  std::vector<std::pair<double, int>> ads;  // run time and scene of each full-screen ad
  int finals = 0, last = 0;
  bool up = false;
  aw.hw().play(std::filesystem::relative(script, test::assetRoot()).string(), 4 * kLoop, [&] {
    int scene = aw.world().scenes().sceneIndex();
    finals += scene == 3 && last != 3;
    last = scene;
    bool now = aw.sandbox.screen().fullScreenUp();
    if (now && !up) ads.push_back({aw.world().clocks().runTime(), scene});
    up = now;
  });
  EXPECT_EQ(finals, 4);  // each playthrough reached the final screen
  EXPECT_GT(aw.world().clocks().runTime(), 4.4 * 60);
  ASSERT_EQ(ads.size(), 1u);
  EXPECT_GE(ads[0].first, 180);
  EXPECT_EQ(aw.count("The ad did not finish due to an error."), 0);
  EXPECT_GT(aw.count("full-screen ad held back: the first minutes of play (ShowInterstitialAd)"), 0);
  EXPECT_GT(aw.count("full-screen ad held back: the final screen is celebrating (ShowBInterstitial)"), 0);
  EXPECT_EQ(test::errorCount(aw.log()), 0);
}

// --- The grown-ups' gate ----------------------------------------------------------------------

// Every tap that would leave the game stops at the gate: closing it or a wrong digit stays in
// the game; the right answer leaves once, and the next way out asks again.
TEST(GrownUpsGate, EveryWayOutStopsAtTheGateAndOnlyTheRightAnswerLeavesOnce) {
  struct Case {
    const char* way;
    std::function<void(AdWorld&)> prepare;
    std::function<void(AdWorld&)> out;  // the child's tap
    std::function<int(AdWorld&)> left;  // times the game was left
  };
  auto pressAt = [](AdWorld& aw, eng::Vec2 p) {
    aw.world().pointer().press(p);
    aw.hw().step();
    aw.world().pointer().release();
    aw.hw().step();
  };
  // The middle of a full-screen ad's picture, a spot where a tap asks to leave the game. It keeps
  // away from the close and skip buttons, which would end the ad instead.
  auto onArt = [](AdWorld&) {
    eng::ScreenRect r = adnet::TestAdScreen::layout(1280, 720).art;
    return eng::Vec2{r.x + r.w / 2, r.y + r.h / 2};
  };
  // How leaving is measured depends on the way out. The banner and the interstitial write a line
  // when the player leaves, the rewarded and native formats are read from the network's
  // click-through counter, and the title's button from the line that names the opened address.
  auto leavingLines = [](AdWorld& aw) { return aw.count("HandleAdLeavingApplication event received"); };
  auto clickThroughs = [](AdWorld& aw) { return aw.sandbox.networkA().clickThroughs(); };
  const Case cases[] = {
      {"the title's More", [](AdWorld& aw) { aw.hw().loadScene(0), aw.hw().runFor(9); },
       [](AdWorld& aw) { aw.hw().tap("More_Button"); },
       [](AdWorld& aw) { return aw.count("open url https://play.google.com/store/apps/developer?id=Tolvaney"); }},
      {"the banner", [](AdWorld& aw) { aw.start(); }, [&](AdWorld& aw) { pressAt(aw, {640, 10}); }, leavingLines},
      {"the interstitial's picture", [](AdWorld& aw) { aw.start(), aw.ads().ShowInterstitialAd(), aw.hw().step(); },
       [&](AdWorld& aw) { pressAt(aw, onArt(aw)); }, leavingLines},
      {"the rewarded ad's picture", [](AdWorld& aw) { aw.start(), aw.ads().ShowRewardedAd("100 coins"), aw.hw().step(); },
       [&](AdWorld& aw) { pressAt(aw, onArt(aw)); }, clickThroughs},
      {"the rewarded interstitial's picture",
       [](AdWorld& aw) { aw.start(), aw.ads().ShowRewardedInterstitialAd(""), aw.hw().step(); },
       [&](AdWorld& aw) { pressAt(aw, onArt(aw)); }, clickThroughs},
      {"the native ad's picture", [](AdWorld& aw) { aw.hw().loadScene("ads"), aw.hw().runFor(2); },
       [](AdWorld& aw) { aw.hw().tap("NativeBody"); }, clickThroughs},
      {"the native ad's call to action", [](AdWorld& aw) { aw.hw().loadScene("ads"), aw.hw().runFor(2); },
       [](AdWorld& aw) { aw.hw().tap("NativeAction"); }, clickThroughs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    SandboxSettings s = unpaced();
    s.autoOutcomes = false;  // full-screen ads stay up until tapped
    AdWorld aw(std::move(s));
    c.prepare(aw);
    // Kept so that the end can show that going out and coming back left the game in the same
    // scene.
    int scene = aw.world().scenes().sceneIndex();
    ASSERT_FALSE(aw.gate().isOpen());

    c.out(aw);
    ASSERT_TRUE(aw.gate().isOpen());
    EXPECT_EQ(c.left(aw), 0);
    // The game stands still under the gate, as under a full-screen ad, and taps go to the gate.
    double t = aw.hw().time();
    aw.hw().step(30);
    EXPECT_TRUE(aw.world().paused());
    EXPECT_TRUE(aw.world().audio().paused());
    EXPECT_EQ(aw.hw().time(), t);
    EXPECT_EQ(c.left(aw), 0);
    eng::ScreenRect close;
    ASSERT_TRUE(aw.world().overlays().all().back()->dismissRect(1280, 720, close));  // the page's hook finds the cross
    aw.hw().tap("Gate/Close");
    EXPECT_FALSE(aw.gate().isOpen());
    EXPECT_EQ(c.left(aw), 0);

    // A wrong digit closes the gate at once.
    c.out(aw);
    ASSERT_TRUE(aw.gate().isOpen());
    // One more than the right first digit, wrapped at 10, so it is sure to be wrong: 4 becomes 5
    // and 9 becomes 0.
    char wrong = static_cast<char>('0' + (aw.gate().answer()[0] - '0' + 1) % 10);
    aw.hw().tap(std::string("Gate/") + wrong);
    EXPECT_FALSE(aw.gate().isOpen());
    EXPECT_EQ(aw.count("grown-ups' gate: wrong answer; staying in the game"), 1);
    EXPECT_EQ(c.left(aw), 0);

    // The right answer leaves, once.
    c.out(aw);
    // Read again after this opening, since each one draws a new question and the digit used for
    // the wrong answer says nothing about it.
    std::string answer = aw.gate().answer();
    ASSERT_EQ(answer.size(), 3u);
    // The question has to give its digits as words, so no digit character may stand in it. The
    // cast to unsigned char is needed because `isdigit` is undefined for negative values.
    for (char d : aw.gate().question()) EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(d))) << aw.gate().question();
    aw.answerGate();
    aw.hw().step(3);
    EXPECT_EQ(c.left(aw), 1);
    // With the gate gone the world may still be paused, but just where a full-screen ad is up
    // beneath it. In the banner, title and native cases nothing is left to hold the game.
    EXPECT_FALSE(aw.world().paused() && !aw.sandbox.screen().fullScreenUp());
    // More frames after the first count, to catch a second departure that came late.
    aw.hw().step(30);
    EXPECT_EQ(c.left(aw), 1);
    EXPECT_EQ(aw.world().scenes().sceneIndex(), scene);
    // The gate was opened three times: closed by its cross, closed by the wrong digit, and passed.
    // Matching on the beginning of the line leaves out what it was opened for.
    int opened = 0;
    for (auto& l : aw.log().lines()) opened += l.text.rfind("grown-ups' gate: opened for ", 0) == 0;
    EXPECT_EQ(opened, 3);
  }
}

TEST(GrownUpsGate, EachOpeningDrawsANewQuestionFromTheRunsSeedAndRepeatsWithIt) {
  auto questions = [](uint64_t seed) {
    HeadlessWorld hw(seed);
    std::vector<std::string> out;
    for (int i = 0; i < 6; ++i) {
      // The first ask opens the gate and returns true; the second, made while it is up, is turned
      // away with false. The callbacks are empty because no question is answered here.
      EXPECT_TRUE(hw.world().overlays().askGrownUp("a test", [] {}));
      EXPECT_FALSE(hw.world().overlays().askGrownUp("a second ask while it is up", [] {}));
      out.push_back(hw.world().overlays().parentalGate().answer());
      hw.tap("Gate/Close");
    }
    return out;
  };
  auto a = questions(3), b = questions(3), c = questions(4);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  // A gate that repeated its first question within a run could still pass both comparisons above,
  // so the six openings must also give more than one answer.
  EXPECT_GT(std::set<std::string>(a.begin(), a.end()).size(), 1u);
}

// In a window or the page the questions come from the system's entropy: two launches ask
// differently although both run with the default seed, and the game's own generator, which
// the gate no longer draws from, repeats as before.
TEST(GrownUpsGate, PlayersAtTheScreenGetQuestionsFromEntropyAndTheGamesGeneratorStaysSeeded) {
  auto launch = [](bool interactive, std::vector<float>* game) {
    HeadlessWorld hw(1);
    if (interactive) hw.world().overlays().seedQuestions(eng::Overlays::entropySeed());
    std::vector<std::string> out;
    for (int i = 0; i < 6; ++i) {
      EXPECT_TRUE(hw.world().overlays().askGrownUp("a test", [] {}));
      out.push_back(hw.world().overlays().parentalGate().answer());
      hw.tap("Gate/Close");
    }
    if (game)
      for (int i = 0; i < 4; ++i) game->push_back(hw.world().random().value());
    return out;
  };
  std::vector<float> gameA, gameB;
  EXPECT_NE(launch(true, &gameA), launch(true, &gameB));
  eng::Random seeded(1);
  std::vector<float> untouched;
  for (int i = 0; i < 4; ++i) untouched.push_back(seeded.value());
  EXPECT_EQ(gameA, untouched);
  EXPECT_EQ(gameB, untouched);
  EXPECT_EQ(launch(false, nullptr), launch(false, nullptr));
}

// Besides the cross and a wrong digit, a tap beside the panel and 15 s without a key close the
// gate; each key pressed gives another 15 s.
TEST(GrownUpsGate, ATapBesideThePanelOrFifteenSecondsWithoutAKeyClosesIt) {
  struct Case {
    const char* what;
    std::function<void(HeadlessWorld&)> act;
    double openFor;  // run seconds from opening until it closes by itself, 0 when `act` closes it
    const char* line;
  };
  auto pressAt = [](HeadlessWorld& hw, eng::Vec2 p) {
    hw.world().pointer().press(p);
    hw.step();
    hw.world().pointer().release();
    hw.step();
  };
  eng::GateLayout l = eng::ParentalGate::layout(1280, 720);
  const Case cases[] = {
      {"a tap left of the panel", [&](HeadlessWorld& hw) { pressAt(hw, {l.panel.x - 10, l.panel.y + l.panel.h / 2}); }, 0,
       "grown-ups' gate: tapped beside it; staying in the game"},
      {"a tap above it", [&](HeadlessWorld& hw) { pressAt(hw, {l.panel.x + l.panel.w / 2, l.panel.y - 5}); }, 0,
       "grown-ups' gate: tapped beside it; staying in the game"},
      {"nothing", [](HeadlessWorld&) {}, 15, "grown-ups' gate: nobody answered; staying in the game"},
      {"a right digit after 10 s", [](HeadlessWorld& hw) {
         hw.step(600);
         hw.tap(std::string("Gate/") + hw.world().overlays().parentalGate().answer()[0]);
       }, 10 + HeadlessWorld::kStep + 15, "grown-ups' gate: nobody answered; staying in the game"},
      {"a tap on the panel between the keys", [&](HeadlessWorld& hw) { pressAt(hw, {l.panel.x + 8, l.panel.y + l.panel.h - 8}); },
       15, "grown-ups' gate: nobody answered; staying in the game"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessWorld hw;
    hw.loadScene(0);
    hw.step();
    const eng::ParentalGate& gate = hw.world().overlays().parentalGate();
    ASSERT_TRUE(hw.world().overlays().askGrownUp("a test", [] {}));
    double opened = hw.world().clocks().runTime();
    c.act(hw);
    if (c.openFor > 0) {
      ASSERT_TRUE(gate.isOpen());
      while (hw.world().clocks().runTime() + 1e-9 < opened + c.openFor - HeadlessWorld::kStep) hw.step();
      EXPECT_TRUE(gate.isOpen()) << "closed before " << c.openFor << " s";
      hw.step();
    }
    EXPECT_FALSE(gate.isOpen());
    EXPECT_EQ(hw.log().count(c.line), 1);
    hw.step();
    EXPECT_FALSE(hw.world().paused());  // the game goes on
  }
}

// A key answers at once: it clicks, and it looks pressed while the finger is on it and for a
// moment after a quick tap.
TEST(GrownUpsGate, AKeyClicksAndLooksPressedUnderTheFinger) {
  HeadlessWorld hw;
  hw.loadScene(0);
  hw.step();
  auto& overlays = hw.world().overlays();
  const eng::ParentalGate& gate = overlays.parentalGate();
  ASSERT_TRUE(overlays.askGrownUp("a test", [] {}));
  int d = gate.answer()[0] - '0';
  eng::Vec2 at;
  ASSERT_TRUE(overlays.pressPoint(std::string("Gate/") + gate.answer()[0], at));
  EXPECT_EQ(gate.pressedKey(), -1);
  int clicks = hw.world().audio().oneShotsPlayed();
  hw.world().pointer().press(at);
  hw.step();
  EXPECT_EQ(hw.world().audio().oneShotsPlayed(), clicks + 1);
  EXPECT_EQ(gate.pressedKey(), d);
  hw.step(30);  // held
  EXPECT_EQ(gate.pressedKey(), d);
  EXPECT_EQ(hw.world().audio().oneShotsPlayed(), clicks + 1);  // one click a press
  hw.world().pointer().release();
  hw.step();
  EXPECT_EQ(gate.pressedKey(), -1);
  // A quick tap stays pressed for its moment.
  hw.tap(std::string("Gate/") + gate.answer()[1]);
  EXPECT_EQ(gate.pressedKey(), gate.answer()[1] - '0');
  hw.step(static_cast<int>(eng::ParentalGate::kPressedLook / HeadlessWorld::kStep) + 1);
  EXPECT_EQ(gate.pressedKey(), -1);
  EXPECT_EQ(hw.world().audio().oneShotsPlayed(), clicks + 2);
  EXPECT_TRUE(gate.isOpen());
}

// The gate in the game binary, played by a headless script: the script's clock runs on while
// the gate holds the game, so a script answers it; the log says what it asks.
TEST(GrownUpsGate, AHeadlessScriptReadsTheQuestionAndAnswersIt) {
  auto script = test::tempPath("gate_script.txt");
  std::ofstream(script) << "9 tap More_Button\n";
  std::string args = "--headless --seconds 9.5 --log - --script " + script.string();
  auto [status, out] = test::runGame(args);
  ASSERT_EQ(status, 0) << out;
  std::string asked = "grown-ups' gate: opened for button \"More_Button\": Type ";
  auto at = out.find(asked);
  // Has to stop the test when the text is missing, as the offsets in the next statement would then
  // mean nothing. What follows it up to the end of the line is the list of words.
  ASSERT_NE(at, std::string::npos) << out;
  std::string words = out.substr(at + asked.size(), out.find('\n', at) - at - asked.size());
  const std::map<std::string, char> digit{{"zero", '0'}, {"one", '1'}, {"two", '2'},   {"three", '3'}, {"four", '4'},
                                          {"five", '5'}, {"six", '6'}, {"seven", '7'}, {"eight", '8'}, {"nine", '9'}};
  std::string answer;
  std::istringstream in(words);
  // Splits at the commas and trims the space before each word, so "four, seven, one" becomes
  // "471". An unknown word stops the test before `at` could throw.
  for (std::string w; std::getline(in, w, ',');) {
    w.erase(0, w.find_first_not_of(' '));
    ASSERT_TRUE(digit.count(w)) << words;
    answer += digit.at(w);
  }
  ASSERT_EQ(answer.size(), 3u) << words;
  EXPECT_NE(out.find("grown-ups' gate: nobody answered; staying in the game"), std::string::npos) << out;  // and the run ended
  EXPECT_EQ(out.find("open url"), std::string::npos) << out;

  // The answers at 10, 10.5 and 11 s lie beyond the 9.5 s the game is given, but they still
  // happen: from 9 s on the gate holds the game's clock while the script's clock runs. The first
  // run supplied the digits, and the same arguments bring up the same question again.
  std::ofstream(script) << "9 tap More_Button\n10 tap Gate/" << answer[0] << "\n10.5 tap Gate/" << answer[1]
                        << "\n11 tap Gate/" << answer[2] << "\n";
  auto [status2, out2] = test::runGame(args);
  ASSERT_EQ(status2, 0) << out2;
  EXPECT_NE(out2.find("grown-ups' gate: passed for button \"More_Button\""), std::string::npos) << out2;
  auto opened = out2.find("open url https://play.google.com/store/apps/developer?id=Tolvaney");
  ASSERT_NE(opened, std::string::npos) << out2;
  // Searches on from just behind the first hit, so a second opening of the page would be found.
  EXPECT_EQ(out2.find("open url", opened + 1), std::string::npos) << out2;  // once
}

// --- Native ad panel --------------------------------------------------------------------------

namespace {

// A network A whose native loads the test answers by hand, each answer from a thread of its own.
class HandA final : public adnet::a::Sdk {
 public:
  // Loading just counts the call and keeps the request's device list. No answer follows until the
  // test calls `succeed` or `fail` for this loader.
  struct Loader final : adnet::a::AdLoader {
    std::string unit;
    int loads = 0;
    void loadAd(const adnet::a::AdRequest& r) override {
      ++loads;
      devices = r.testDevices();
    }
    std::vector<std::string> devices;
  };
  std::vector<std::shared_ptr<Loader>> loaders;
  std::vector<double> createdAt;
  std::vector<std::string> inits;
  const eng::World* world = nullptr;  // whose clock stamps the loaders made

  void initialize(const std::string& id, const adnet::a::ChildDirectedTags&) override { inits.push_back(id); }
  // The panel uses native ads alone, so the rest of the interface does nothing or hands back null.
  void setiOSAppPauseOnBackground(bool) override {}
  void setRequestConfiguration(const adnet::a::RequestConfiguration&) override {}
  std::shared_ptr<adnet::a::BannerView> createBannerView(const std::string&, adnet::a::AdSize, adnet::a::AdPosition) override {
    return nullptr;
  }
  std::shared_ptr<adnet::a::InterstitialAd> createInterstitialAd(const std::string&) override { return nullptr; }
  std::shared_ptr<adnet::a::RewardedAd> createRewardedAd(const std::string&) override { return nullptr; }
  void loadRewardedInterstitialAd(const std::string&, const adnet::a::AdRequest&, adnet::a::RewardedInterstitialLoaded) override {}
  std::shared_ptr<adnet::a::AdLoader> createAdLoader(const std::string& unit, adnet::a::NativeAdType) override {
    // The loader is kept here as well as returned, so a test can answer it later by its index and
    // out of order. The stamp records when the panel asked, and it needs `world` to be set before
    // a scene with a panel runs.
    auto l = std::make_shared<Loader>();
    l->unit = unit;
    loaders.push_back(l);
    createdAt.push_back(world->time());
    return l;
  }

  void succeed(size_t i, adnet::NativeCreative c) {
    auto ad = std::make_shared<adnet::SandboxNativeAd>(std::move(c));
    // The event is raised on another thread, as a real network would do, and joined at once, so
    // the references it captures stay valid. The panel itself changes on the next step, when the
    // main-thread queue runs. An index without a loader would throw inside the thread and end the
    // process, so check the count first.
    std::thread([&, i, ad] { loaders.at(i)->OnNativeAdLoaded.raise({ad}); }).join();
    last = ad;
  }
  void fail(size_t i, std::string message) {
    std::thread([&, i, message] { loaders.at(i)->OnAdFailedToLoad.raise({message}); }).join();
  }
  std::shared_ptr<adnet::SandboxNativeAd> last;
};

// The behaviour sits on PanelHost and the panel is an object beside it, so the host goes on
// running while the panel is inactive. The fields name the parts by object name, and the headline
// starts empty so that a text found there later came from an answer.
std::string panelScene(bool panelActive) {
  return R"({"objects": [
    {"name": "PanelHost", "behaviours": [{"type": "NativeAdPanel", "fields": {
      "AppId": "app/test", "NativeAdId": "unit/native", "NativePanelChild": "Panel",
      "adIcon": "Icon", "BodyImage": "Body", "adChoices": "Choices",
      "adHeadline": "Headline", "adCallToAction": "Action", "adAdvertiser": "Advertiser"}}]},
    {"name": "Panel", "active": )" +
         std::string(panelActive ? "true" : "false") + R"(, "children": [
      {"name": "Icon", "components": {"uiImage": {"texture": "ads/ad_choices.svg"}}},
      {"name": "Body", "components": {"uiImage": {"texture": "ads/panel.svg"}}},
      {"name": "Choices", "components": {"uiImage": {"texture": "ads/ad_choices.svg"}}},
      {"name": "Headline", "components": {"text": {"text": ""}}},
      {"name": "Action", "components": {"text": {"text": ""}}},
      {"name": "Advertiser", "components": {"text": {"text": ""}}}]}]})";
}

// Texts and file names are built from `name`, so two creatives differ in each part the tests
// compare except the choices mark. The name has to match picture files in the assets, such as
// garden or rocket.
adnet::NativeCreative creative(const std::string& name, bool withImage = true) {
  adnet::NativeCreative c;
  c.headline = name + " headline";
  c.advertiser = name + " advertiser";
  c.callToAction = name + " action";
  c.icon = "ads/native_icon_" + name + ".svg";
  c.adChoices = "ads/ad_choices.svg";
  if (withImage) c.images = {"ads/native_image_" + name + ".svg"};
  return c;
}

struct PanelWorld {
  // `net` is declared before `hw` and therefore outlives the world that is given its address. The
  // clock and the network have to be in place before the scene loads, because loading makes the
  // panel that uses them.
  explicit PanelWorld(bool active = false) {
    net.world = &hw.world();
    hw.networks().use(&net, nullptr);
    hw.loadJson(panelScene(active));
  }
  // The panel is inactive for much of these tests, so its parts are looked up with `findAny`,
  // which reaches inactive objects too.
  eng::GameObject any(const std::string& n) { return hw.world().graph().findAny(n); }
  HandA net;
  HeadlessWorld hw;
};

}  // namespace

TEST(NativeAdPanel, AsksEveryTwoSecondsWhileHiddenAndNotWhileShowing) {
  PanelWorld pw;
  pw.hw.step();
  double t0 = pw.hw.time();
  EXPECT_EQ(pw.net.inits, (std::vector<std::string>{"app/test"}));
  // Covers the asks at 0.5, 2.5 and 4.5 s. The extra half frame keeps rounding from leaving the
  // last of them just outside the run.
  pw.hw.runUntil(t0 + 4.5 + 0.5 * kFrame);
  ASSERT_EQ(pw.net.createdAt.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(pw.net.createdAt[i], t0 + 0.5 + 2.0 * i, 1e-9);
  EXPECT_EQ(pw.net.loaders[0]->unit, "unit/native");
  EXPECT_TRUE(pw.net.loaders[0]->devices.empty());  // no test devices on the panel's requests

  pw.net.succeed(2, creative("garden"));
  pw.hw.step();
  EXPECT_TRUE(pw.any("Panel").activeSelf());
  // Six seconds span three more ticks of the two-second timer, so a panel that went on asking
  // would be seen.
  pw.hw.runFor(6);
  EXPECT_EQ(pw.net.loaders.size(), 3u);  // showing: the ticks do nothing

  pw.net.fail(1, "No fill.");  // an older load answers late
  pw.hw.step();
  // The answer that arrives last decides, not the load that was asked for last: a late failure
  // hides a panel that is already showing an ad and puts its message in the headline.
  EXPECT_FALSE(pw.any("Panel").activeSelf());
  EXPECT_EQ(pw.hw.log().count("Native ad failed to load: No fill."), 1);
  EXPECT_EQ(pw.any("Headline").uiText().text, "Native ad failed to load: No fill.");
  pw.hw.runFor(2);
  EXPECT_EQ(pw.net.loaders.size(), 4u);  // waiting again
}

TEST(NativeAdPanel, ActiveAtStartItNeverAsks) {
  PanelWorld pw(true);
  // Ten seconds would hold five asks, at 0.5, 2.5, 4.5, 6.5 and 8.5 s. A panel that is active from
  // the start counts as showing, so none goes out, though the network is still initialised once.
  pw.hw.runFor(10);
  EXPECT_TRUE(pw.net.loaders.empty());
  EXPECT_EQ(pw.net.inits.size(), 1u);
}

TEST(NativeAdPanel, ShowsEveryPartAndASecondSuccessOverwritesAllOfTheFirst) {
  PanelWorld pw;
  pw.hw.runFor(3);  // two loads asked, at 0.5 and 2.5 s
  ASSERT_EQ(pw.net.loaders.size(), 2u);
  pw.net.succeed(0, creative("garden"));
  pw.hw.step();
  // Keeps the first ad alive, so the inequality at the end compares two existing objects.
  auto first = pw.net.last;
  EXPECT_EQ(pw.any("Headline").uiText().text, "garden headline");
  pw.net.succeed(1, creative("rocket"));
  pw.hw.step();
  const auto& ad = *pw.net.last;
  EXPECT_TRUE(pw.any("Panel").activeSelf());
  EXPECT_EQ(pw.any("Icon").uiImage().texture, "ads/native_icon_rocket.svg");
  EXPECT_EQ(pw.any("Body").uiImage().texture, "ads/native_image_rocket.svg");
  EXPECT_EQ(pw.any("Choices").uiImage().texture, "ads/ad_choices.svg");
  EXPECT_EQ(pw.any("Headline").uiText().text, "rocket headline");
  EXPECT_EQ(pw.any("Action").uiText().text, "rocket action");
  EXPECT_EQ(pw.any("Advertiser").uiText().text, "rocket advertiser");
  // Besides drawing the ad, the panel tells it which scene objects carry its parts. The sandbox ad
  // records them, so a headline registered as the advertiser, for instance, would be found here.
  ASSERT_EQ(ad.images.size(), 1u);
  EXPECT_TRUE(ad.images[0] == pw.any("Body"));
  EXPECT_TRUE(ad.icon == pw.any("Icon"));
  EXPECT_TRUE(ad.adChoices == pw.any("Choices"));
  EXPECT_TRUE(ad.headline == pw.any("Headline"));
  EXPECT_TRUE(ad.callToAction == pw.any("Action"));
  EXPECT_TRUE(ad.advertiser == pw.any("Advertiser"));
  EXPECT_EQ(pw.hw.world().graph().find("PanelHost").behaviour<NativeAdPanel>()->adNative, pw.net.last);
  EXPECT_NE(first, pw.net.last);
}

TEST(NativeAdPanel, ALoadThatSucceedsAfterALaterOneFailedShowsThePanelAgain) {
  PanelWorld pw;
  pw.hw.runFor(3);
  ASSERT_EQ(pw.net.loaders.size(), 2u);
  pw.net.fail(1, "No fill.");  // the later load answers first
  pw.hw.step();
  EXPECT_FALSE(pw.any("Panel").activeSelf());
  EXPECT_EQ(pw.any("Headline").uiText().text, "Native ad failed to load: No fill.");
  // Loader 0 was asked first and answers last. The success has to replace the failure text and
  // bring the panel back, so an earlier failure must not mark the panel as finished.
  pw.net.succeed(0, creative("garden"));  // the earlier one, late
  pw.hw.step();
  EXPECT_TRUE(pw.any("Panel").activeSelf());
  EXPECT_EQ(pw.any("Headline").uiText().text, "garden headline");
  EXPECT_EQ(pw.hw.world().graph().find("PanelHost").behaviour<NativeAdPanel>()->adNative, pw.net.last);
}

TEST(NativeAdPanel, AnAdWithoutImagesKeepsTheBodyImage) {
  PanelWorld pw;
  pw.hw.runFor(1);
  // With no image in the creative the panel has nothing to put in the body, so the texture from
  // the scene stays and no body object is registered. The remaining parts are filled as usual.
  pw.net.succeed(0, creative("garden", false));
  pw.hw.step();
  EXPECT_TRUE(pw.any("Panel").activeSelf());
  EXPECT_EQ(pw.any("Body").uiImage().texture, "ads/panel.svg");
  EXPECT_TRUE(pw.net.last->images.empty());
  EXPECT_EQ(pw.any("Headline").uiText().text, "garden headline");
}

TEST(NativeAdPanel, TheSandboxFillsThePanelInTheAdsScene) {
  AdWorld aw;
  aw.hw().loadScene("ads");
  aw.hw().runFor(2);
  eng::GameObject panel = aw.world().graph().findAny("NativePanel");
  EXPECT_TRUE(panel.activeSelf());
  EXPECT_EQ(aw.world().graph().find("NativeHeadline").uiText().text, "Puzzle Garden");
  EXPECT_EQ(aw.sandbox.networkA().initializations().size(), 1u);
  // The first ask comes at 0.5 s and the next would not be due before 2.5 s, so a run of 2 s holds
  // exactly one.
  EXPECT_EQ(requestsOf(aw.sandbox.networkA(), "native"), 1);
}

// --- The ads scene --------------------------------------------------------------------------

TEST(AdsScene, EveryButtonReachesItsShowOperation) {
  struct Case {
    const char* button;
    bool fullScreen;
    const char* line;  // a line the press leads to
  };
  // The grant in the last row needs the exact name "100 coins", so it also proves that the button
  // hands that name to the controller. A row without a line is judged by whether its ad comes up.
  const Case cases[] = {
      {"ShowInterstitialAd", true, "HandleAdOpened event received"},
      {"ShowBInterstitial", true, nullptr},
      {"ShowBOrAInterstitial", true, nullptr},
      {"ShowAOrBInterstitial", true, "interstitial loaded"},
      {"ShowRewardedAd", true, "HandleRewardedAdOpening event received"},
      {"ShowRewardedInterstitialAd", true, "Rewarded interstitial ad has presented."},
      {"ShowBRewarded", true, " give 100 coins to player"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    AdWorld aw;
    aw.hw().loadScene("ads");
    aw.hw().runFor(3);
    aw.hw().tap(c.button);
    EXPECT_EQ(aw.sandbox.screen().fullScreenUp(), c.fullScreen);
    aw.untilClosed();
    aw.hw().runFor(0.5);
    if (c.line) {
      EXPECT_GE(aw.count(c.line), 1);
    }
  }
}

// --- Start to end ---------------------------------------------------------------------------

TEST(AdsInTheGame, TheScreensShowTheirAdsAndTheGameGoesOn) {
  // The networks are unpaced here, so both the story's ad and the final screen's ad come up in one
  // run; with the shipped intervals the second would be held back.
  AdWorld aw;
  aw.hw().loadScene(0);
  aw.hw().runFor(9);
  aw.hw().tap("Play_Button");
  aw.hw().step();
  EXPECT_EQ(aw.world().scenes().sceneIndex(), 1);
  EXPECT_TRUE(aw.sandbox.screen().fullScreenUp());  // the story's interstitial
  aw.untilClosed();
  aw.hw().runFor(4);
  EXPECT_EQ(aw.hw().obj("Smoke").localScale(), (Vec3{1, 1, 1}));  // crashed after the ad
  aw.hw().tap("Next_Button");
  aw.hw().step();
  EXPECT_EQ(aw.world().scenes().sceneIndex(), 3);
  EXPECT_TRUE(aw.sandbox.screen().fullScreenUp());  // the final screen's network B ad
  EXPECT_EQ(aw.sandbox.screen().current()->look, adnet::FullScreenAd::Look::NetworkB);
  aw.untilClosed();
  aw.hw().runFor(3.1);
  EXPECT_EQ(aw.hw().obj("Home_button").localScale(), (Vec3{1, 1, 1}));
  int errors = 0;
  for (auto& l : aw.log().lines()) errors += l.level == eng::LogLevel::Error;
  EXPECT_EQ(errors, 0);
  // Three scenes have been played by now. One initialisation and one banner request mean that the
  // controller carried on through the changes and did not start afresh in each.
  EXPECT_EQ(aw.sandbox.networkB().initializations().size(), 1u);
  EXPECT_EQ(requestsOf(aw.sandbox.networkA(), "banner"), 1);
}

// With the shipped settings and the game's pacing: no full-screen ad in a first playthrough.
TEST(AdsInTheGame, TheWholeGameScriptStillPlaysWithTheControllerLive) {
  AdWorld aw(settings(), 1, FullScreenAdPacing{});
  aw.hw().loadScene(0);
  std::vector<int> scenes{aw.world().scenes().sceneIndex()};
  std::vector<std::pair<int, adnet::FullScreenAd::Look>> ads;  // scene, network of each full-screen ad
  bool up = false;
  aw.hw().play("scripts/playthrough.txt", 63, [&] {
    if (aw.world().scenes().sceneIndex() != scenes.back()) scenes.push_back(aw.world().scenes().sceneIndex());
    bool now = aw.sandbox.screen().fullScreenUp();
    if (now && !up) ads.push_back({aw.world().scenes().sceneIndex(), aw.sandbox.screen().current()->look});
    up = now;
  });
  using L = adnet::FullScreenAd::Look;
  EXPECT_EQ(scenes, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(ads, (std::vector<std::pair<int, L>>{}));  // all three inside the first minutes
  EXPECT_NEAR(aw.world().clocks().runTime(), aw.hw().time(), 1e-9);  // the game never stood still
  EXPECT_EQ(aw.hw().obj("Home_button").localScale(), (Vec3{1, 1, 1}));
  int errors = 0;
  for (auto& l : aw.log().lines()) errors += l.level == eng::LogLevel::Error;
  EXPECT_EQ(errors, 0);
}

// --- The game binary with its sandbox ---------------------------------------------------------

TEST(AdsInTheGame, TheHeadlessGameRepeatsWithItsAdsAndABadSettingsFileMeansNoAds) {
  auto script = test::tempPath("ads_script.txt");
  std::ofstream(script) << "2 tap ShowRewardedAd\n2.5 tap ShowBInterstitial\n";
  std::string args = "--headless --scene ads --seconds 6 --log - --script " + script.string();
  auto [status, first] = test::runGame(args);
  ASSERT_EQ(status, 0) << first;
  // The same arguments must give the same text, time stamps included, although the networks answer
  // from threads of their own.
  EXPECT_EQ(test::runGame(args).out, first);
  // The stamp reads 2.033 although the ad was tapped open at 2 and plays for 5 s: log lines carry
  // game time, which stands still under the ad.
  EXPECT_NE(first.find("2.033\tinfo\t give 100 coins to player\n"), std::string::npos) << first;
  EXPECT_NE(first.find("info\tHandleAdLoaded event received"), std::string::npos) << first;

  auto bad = test::tempPath("bad_ads.json");
  std::ofstream(bad) << R"({"networkA": {"rewarded": {"length": -1}}})";
  auto [badStatus, out] = test::runGame("--headless --scene ads --seconds 3 --log - --ads " + bad.string());
  // A bad settings file costs the player the ads but not the game, so the program still ends with
  // status 0 and reports the file, the field and the range in one error at time 0.
  EXPECT_EQ(badStatus, 0) << out;
  std::string error = bad.string() + ": /networkA/rewarded/length: expected a number from 0 to 60; running with no ads";
  EXPECT_NE(out.find("0.000\terror\t" + error), std::string::npos) << out;
  EXPECT_EQ(out.find("event received"), std::string::npos) << out;  // no network answers
}

// --- Off lockstep ---------------------------------------------------------------------------

// The networks' workers deliver while the game runs on, as on a phone: what the thread checker
// build watches for races between the callbacks and the game. The workers answer in their own
// time, which a loaded machine stretches (2000 frames once went by in 13 ms before the first
// answer came), so each wait is for the answer itself, bounded by a minute of real time, and what
// is checked is the order the main thread heard them in.
TEST(AdThreads, CallbacksThatArriveWhileTheGameRunsAreHandedToTheMainThread) {
  AdWorld aw(unpaced([](SandboxSettings& s) {
    s.lockstep = false;
    s.a.banner.latency = s.a.interstitial.latency = s.a.rewarded.latency = s.a.rewardedInterstitial.latency = 0;
    s.b.initLatency = 0;
    for (auto& [id, p] : s.b.placements) p.latency = 0;
  }));
  aw.hw().loadScene("ads");
  auto settle = [&](const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < until) {
      aw.hw().step();
      std::this_thread::sleep_for(std::chrono::microseconds(200));  // the workers' turn
    }
    return done();
  };
  ASSERT_TRUE(settle([&] {
    return aw.count("HandleAdLoaded event received") >= 2 && aw.count("HandleRewardedAdLoaded event received") >= 1 &&
           AdController::Instance() && aw.ads().rewardedInterstitialAd && aw.hw().networks().networkB().isReady() &&
           aw.hw().networks().networkB().isReady("rewardedVideo") && aw.world().graph().findAny("NativePanel").activeSelf();
  }));
  // Each show waits for the answers of the one before, as their reward checks share `reward`.
  const std::function<void()> shows[] = {[&] { aw.ads().ShowRewardedAd("100 coins"); },
                                         [&] { aw.ads().ShowRewardedInterstitialAd("100 coins"); },
                                         [&] { aw.ads().ShowBRewarded("100 coins"); }};
  int granted = 0;
  for (auto& show : shows) {
    show();
    aw.untilClosed();
    ++granted;
    ASSERT_TRUE(settle([&] { return aw.count(" give 100 coins to player") >= granted; })) << granted;
  }
  ASSERT_TRUE(settle([&] { return aw.count("Rewarded interstitial ad has dismissed presentation.") >= 1; }));
  // Network A's answers come from one worker, so the main thread hears them in the order they
  // were given; network B's reward, the last, may come before A's last dismissal.
  const std::vector<std::string> fromA = {"HandleAdLoaded event received",
                                          "HandleAdLoaded event received",
                                          "HandleRewardedAdLoaded event received",
                                          "HandleRewardedAdOpening event received",
                                          " give 100 coins to player",
                                          "HandleRewardedAdRewarded event received for 10 coins",
                                          "HandleRewardedAdClosed event received",
                                          "Rewarded interstitial ad has presented.",
                                          " give 100 coins to player",
                                          "Rewarded interstitial ad has received a paid event.",
                                          "Rewarded interstitial ad has dismissed presentation."};
  std::vector<std::string> heard;
  int gives = 0;
  for (auto& l : aw.log().lines()) {
    if (l.text == " give 100 coins to player" && ++gives == 3) continue;  // network B's
    if (std::find(fromA.begin(), fromA.end(), l.text) != fromA.end()) heard.push_back(l.text);
  }
  EXPECT_EQ(heard, fromA);
  EXPECT_EQ(gives, 3);
  EXPECT_EQ(test::errorCount(aw.log()), 0);
}

// --- The banner strip and the screens ---------------------------------------------------------

TEST(AdsInTheGame, EveryShownButtonStaysClearOfTheBannerStripAtEveryShape) {
  struct Moment {
    const char* scene;
    double at;  // seconds after the scene starts, once its buttons have come to rest
  };
  const Moment moments[] = {{"menu", 9}, {"story", 16}, {"workshop", 1}, {"final", 4}, {"ads", 1}, {"bath", 1}, {"parents", 1}};
  const std::pair<int, int> shapes[] = {{1024, 768}, {1280, 720}, {2340, 1080}, {2520, 1080}};
  for (const Moment& m : moments)
    for (auto [w, h] : shapes) {
      SCOPED_TRACE(std::string(m.scene) + " at " + std::to_string(w) + "x" + std::to_string(h));
      HeadlessWorld hw;
      hw.world().camera().setScreen(w, h);
      hw.loadScene(std::string(m.scene));
      hw.runFor(m.at);
      float strip = static_cast<float>(adnet::TestAdScreen::bannerHeight(w, h));
      int buttons = 0;
      for (eng::GameObject o : hw.world().graph().objectsInOrder()) {
        if (!o.hasButton() || !o.hasSprite() || !o.activeInHierarchy() || o.lossyScale().x == 0) continue;
        ++buttons;
        float top = hw.world().camera().worldToScreen({0, o.spriteWorldBounds().max.y, 0}).y;
        EXPECT_GE(top, strip) << o.name();
      }
      EXPECT_GT(buttons, 0);
    }
}

// A behaviour whose method a network calls back.
class Hearer : public eng::Behaviour {
 public:
  int heard = 0;
  // Adds instead of assigning, so a call that was run twice would show up as 4 where 2 is
  // expected.
  void Heard(int n) { heard += n; }
  ENG_REFLECT(Hearer)
};

TEST(PostedCallbacks, OneThatComesAfterTheWorldHasEndedIsDroppedNotRun) {
  // Declared outside the world's scope so that it outlives the behaviour it was made for, as a
  // callback held by a network can.
  std::function<void(const int&)> callback;
  {
    HeadlessWorld hw;
    hw.registry().add<Hearer>();
    hw.loadJson(R"({"objects": [{"name": "Ads", "behaviours": [{"type": "Hearer"}]}]})");
    Hearer* hearer = hw.obj("Ads").behaviour<Hearer>();
    callback = game::posted(*hearer, &Hearer::Heard);
    // Calls from another thread and joins it, so the call has been posted by the time the step
    // runs the queue. This shows the callback working before the world goes away.
    std::thread([&] { callback(2); }).join();
    hw.step();
    EXPECT_EQ(hearer->heard, 2);
  }
  // The behaviour behind this callback has been destroyed with its world. The wrapper has to
  // notice that and drop the call instead of reaching for the object.
  std::thread([&] { callback(3); }).join();  // the networks' threads may still answer
  HeadlessWorld next;
  next.registry().add<Hearer>();
  next.loadJson(R"({"objects": [{"name": "Ads", "behaviours": [{"type": "Hearer"}]}]})");
  next.step(2);
  // A new world with an object and behaviour of the same names must not receive the old call: a
  // queue shared between worlds would give 3 here. The empty log shows that the call was dropped
  // without an error.
  EXPECT_EQ(next.obj("Ads").behaviour<Hearer>()->heard, 0);
  EXPECT_TRUE(next.log().lines().empty());
}
