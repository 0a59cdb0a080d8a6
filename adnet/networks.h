#pragma once
// The two SDKs the game talks to, as one handle that whoever sets up the game owns and hands to
// the ad behaviours. Until the SDKs are put in, and after a bad settings file, offline stand-ins
// answer nothing, so the game runs with no ads.
#include <memory>
#include <stdexcept>
#include <string>

#include "adnet/network_a.h"
#include "adnet/network_b.h"

namespace adnet {

class Networks {
 public:
  Networks();
  ~Networks();
  Networks(const Networks&) = delete;
  Networks& operator=(const Networks&) = delete;

  a::Sdk& networkA() const { return *a_; }
  b::Sdk& networkB() const { return *b_; }
  // Main thread. Null puts the offline stand-in back. The caller keeps the SDKs alive meanwhile.
  void use(a::Sdk* networkA, b::Sdk* networkB);

 private:
  std::unique_ptr<a::Sdk> offlineA_;
  std::unique_ptr<b::Sdk> offlineB_;
  a::Sdk* a_;
  b::Sdk* b_;
};

// The networks a behaviour was made with; one made without them fails its hook with a clear line.
inline Networks& handed(Networks* networks, const char* who) {
  if (!networks) throw std::logic_error(std::string(who) + " was made without the ad networks");
  return *networks;
}

}  // namespace adnet
