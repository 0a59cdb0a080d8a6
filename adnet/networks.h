#pragma once
// The two SDKs the game talks to. The app (or a test) installs them before any scene loads;
// until then, and after a bad settings file, offline stand-ins answer nothing, so the game
// runs with no ads.
#include "adnet/network_a.h"
#include "adnet/network_b.h"

namespace adnet {

a::Sdk& networkA();
b::Sdk& networkB();
// Main thread. Null puts the offline stand-in back. The caller keeps the SDKs alive meanwhile.
void install(a::Sdk* networkA, b::Sdk* networkB);

}  // namespace adnet
