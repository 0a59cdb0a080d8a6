#pragma once
// Keeps a library's own chatter off standard error while it probes devices (the sound library
// prints a page when there is no sound card, the windowing library when there is no session).
// The game reports what failed itself, in one line.
#if defined(__unix__) && !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#endif

namespace eng {

class QuietStderr {
 public:
#if defined(__unix__) && !defined(__EMSCRIPTEN__)
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }

 private:
  int saved_ = -1;
#else
  QuietStderr() {}  // nothing to quiet in the browser
#endif
 public:
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;
};

}  // namespace eng
