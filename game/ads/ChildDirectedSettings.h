#pragma once
// What the game tells both ad networks about its players (children), and when it lets a
// full-screen ad show at all. The controller sets the tags beside its test devices and on every
// request, the native panel on its requests too; the pacing stands in front of both networks.
#include "adnet/network_a.h"

struct ChildDirectedSettings {
  // Network A: globally, on each request and at initialisation.
  adnet::a::ChildDirectedTags networkA{adnet::a::TagForChildDirectedTreatment::True,
                                       adnet::a::TagForUnderAgeOfConsent::True, adnet::a::MaxAdContentRating::G};
  // Network B: at initialisation.
  bool networkBAgeRestrictedUser = true;
};

// The game's own rules for full-screen ads, whichever network would show them. A network's own
// frequency cap sees only its own ads; these see them all.
struct FullScreenAdPacing {
  // None in the first minutes of a launch: the child came to play. Run time, so that the time
  // under the gate or a paused game counts as time in the app.
  double quietStart = 180;
  // None this long after the last one. Game time: it stands still under the ad itself, so this
  // is time played after it closed.
  double spacing = 120;
  // None over the final screen's celebration: its ask is dropped, not kept for later. The screen
  // celebrates until the child leaves it, and a kept ad would then land on the next screen's start.
  bool quietWhileCelebrating = true;

  // No pacing at all: for tests of what the networks do.
  static FullScreenAdPacing none() { return {0, 0, false}; }
};
