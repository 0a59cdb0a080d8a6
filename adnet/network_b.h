#pragma once
// Network B's SDK as the game sees it: ads shown by placement, reported to listeners. Listener
// calls may arrive on any thread.
#include <memory>
#include <string>

namespace adnet::b {

enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };

class Listener {
 public:
  virtual ~Listener() = default;
  virtual void OnBAdsReady(const std::string& placementId) = 0;
  virtual void OnBAdsDidError(const std::string& message) = 0;
  virtual void OnBAdsDidStart(const std::string& placementId) = 0;
  virtual void OnBAdsDidFinish(const std::string& placementId, ShowResult result) = 0;
};

class Sdk {
 public:
  virtual ~Sdk() = default;
  // ageRestrictedUser: the player is a child, so the network serves no personalised ads and
  // only ads fit for children.
  virtual void initialize(const std::string& gameId, bool testMode, bool ageRestrictedUser) = 0;
  // The network keeps a listener alive until it is removed.
  virtual void addListener(std::shared_ptr<Listener> listener) = 0;
  virtual void removeListener(const Listener* listener) = 0;
  // Without a placement id: the default placement.
  virtual bool isReady() const = 0;
  virtual bool isReady(const std::string& placementId) const = 0;
  virtual void show() = 0;
  virtual void show(const std::string& placementId) = 0;
};

}  // namespace adnet::b
