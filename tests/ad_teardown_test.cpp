// The sandbox going while its workers still have work, with lockstep off as a real network runs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "adnet/sandbox.h"
#include "engine/core/pointer.h"
#include "tests/support/headless_world.h"

namespace {

// Counts what it hears; the first callback holds the worker a while, so the sandbox is destroyed
// while the worker is inside it and more work is queued behind it.
struct SlowListener final : adnet::b::Listener {
  std::atomic<int> calls{0};
  std::promise<void> entered;
  void hear() {
    if (calls.fetch_add(1) == 0) {
      entered.set_value();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  void OnBAdsReady(const std::string&) override { hear(); }
  void OnBAdsDidError(const std::string&) override { hear(); }
  void OnBAdsDidStart(const std::string&) override { hear(); }
  void OnBAdsDidFinish(const std::string&, adnet::b::ShowResult) override { hear(); }
};

adnet::SandboxSettings freeRunning() {
  std::ifstream in(test::assetRoot() + "/ads/sandbox.json");
  std::stringstream ss;
  ss << in.rdbuf();
  adnet::SandboxSettings s = adnet::parseSettings("ads/sandbox.json", ss.str(), test::assetRoot()).value;
  s.lockstep = false;
  return s;
}

}  // namespace

TEST(AdSandboxTeardown, DestroyedWithWorkQueuedItStopsItsWorkersBeforeTheNetworksGo) {
  auto sandbox = std::make_unique<adnet::Sandbox>(freeRunning(), 1);
  auto listener = std::make_shared<SlowListener>();
  sandbox->networkB().addListener(listener);
  // Each show of a placement that is not ready queues one piece of work (an error and a finish).
  constexpr int kShows = 40;
  for (int i = 0; i < kShows; ++i) sandbox->networkB().show("video");
  sandbox->frameStart(0, eng::Pointer{}, 1280, 720);  // off lockstep this does not wait
  ASSERT_EQ(listener->entered.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  sandbox.reset();
  // The piece under way ends (its two calls); the rest is dropped, not run on a network that is gone.
  EXPECT_EQ(listener->calls.load(), 2);
}
