#pragma once
// What the game tells both ad networks about its players: children. The controller sets these
// beside its test devices and on every request; the native panel on its requests too.
#include "adnet/network_a.h"

struct ChildDirectedSettings {
  // Network A: globally, on each request and at initialisation.
  adnet::a::ChildDirectedTags networkA{adnet::a::TagForChildDirectedTreatment::True,
                                       adnet::a::TagForUnderAgeOfConsent::True, adnet::a::MaxAdContentRating::G};
  // Network B: at initialisation.
  bool networkBAgeRestrictedUser = true;
};
