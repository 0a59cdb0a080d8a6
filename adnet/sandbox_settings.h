#pragma once
// What the sandbox networks do: per format, how often a load fills, how long it takes, the
// failure text, and how a shown ad ends when nobody is there to tap (headless runs and tests).
// Read from a JSON file (assets/ads/sandbox.json unless --ads names another).
#include <map>
#include <string>
#include <vector>

#include "adnet/network_a.h"
#include "engine/core/result.h"

namespace adnet {

// Every number the file may hold, by field name, with the values it may take: one table, so the
// reader and its test agree. A test ad lasts at most a minute, as real ones do.
struct NumberRange {
  const char* field;
  double lo, hi;
};
inline constexpr NumberRange kNumberRanges[] = {
    {"initLatency", 0, 60},          // seconds from initialising to ready
    {"latency", 0, 60},              // seconds from a request to its answer
    {"fill", 0, 1},                  // chance that a load fills
    {"length", 0, 60},               // seconds of a full-screen ad's video or countdown
    {"after", 0, 60},                // seconds until a test ad closes or skips by itself
    {"fullScreenInterval", 0, 3600}, // seconds of run time between two of the network's full-screen ads
    {"amount", 0, 1e9},              // the reward's amount
    {"micros", 0, 1e12},             // a paid event's value in millionths
};
const NumberRange& numberRange(const char* field);

struct LoadSettings {
  double fill = 1;     // chance that a load fills, 0..1
  double latency = 1;  // seconds from the request to the answer
  std::string failure = "No fill.";
};

// How a full-screen test ad ends by itself.
enum class Outcome { Close, Skip, Watch };

struct ShowSettings {
  double length = 0;  // seconds of the ad's video or countdown
  Outcome outcome = Outcome::Close;
  double after = 2;  // Close and Skip: seconds after the ad appeared
};

struct FullScreenSettings : LoadSettings, ShowSettings {};

// Lengths of the settings' texts in characters: a native creative's as real networks cap them,
// anything else (failure texts, names, asset paths) at a bound no real setting comes near.
constexpr size_t kMaxHeadline = 90;
constexpr size_t kMaxAdvertiser = 25;
constexpr size_t kMaxCallToAction = 25;
constexpr size_t kMaxSettingsText = 256;

struct NativeCreative {
  std::string headline, advertiser, callToAction;
  a::Texture icon, adChoices;
  std::vector<a::Texture> images;
};

struct SandboxSettings {
  struct A {
    double initLatency = 0.2;
    // Pacing as real networks do it: no full-screen ad of this network within this many seconds
    // of run time after the last full-screen ad on the screen; "is loaded" answers false then.
    double fullScreenInterval = 120;
    LoadSettings banner{1, 0.5, "No fill."};
    FullScreenSettings interstitial{{1, 1, "No fill."}, {0, Outcome::Close, 2}};
    FullScreenSettings rewarded{{1, 1, "No fill."}, {5, Outcome::Watch, 2}};
    FullScreenSettings rewardedInterstitial{{1, 1, "No fill."}, {5, Outcome::Watch, 2}};
    a::Reward reward{"coins", 10};
    a::AdValue paid{12000, "EUR"};
    LoadSettings native{1, 0.8, "No fill."};
    std::vector<NativeCreative> creatives;
  } a;
  struct B {
    double initLatency = 0.5;
    double fullScreenInterval = 120;  // as network A's: "is ready" answers false inside it
    std::string defaultPlacement = "video";
    std::map<std::string, FullScreenSettings> placements;
  } b;
  // Whether shown ads end by their outcome (headless runs, tests) or wait for a tap (a window).
  bool autoOutcomes = true;
  // Whether each frame waits for the networks' workers to deliver what is due (repeatable runs)
  // or they deliver while the game runs on (as on a phone; for thread checks).
  bool lockstep = true;
};

// The settings, or one line "file: /json/pointer: what is wrong". Asset paths are checked against
// the asset root.
eng::Result<SandboxSettings> parseSettings(const std::string& file, const std::string& text, const std::string& assetRoot);
eng::Result<SandboxSettings> loadSettings(const std::string& file, const std::string& assetRoot);

}  // namespace adnet
