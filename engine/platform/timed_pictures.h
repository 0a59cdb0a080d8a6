#pragma once
// Pictures of a run at times the command line asks for.
#include <string>
#include <utility>
#include <vector>

namespace eng {

struct Image;

// Pictures asked for at times of the run clock (--screenshot), so that an ad that holds the game
// still shows in them: each is taken from the first frame drawn at or after its time.
class TimedPictures {
 public:
  struct Picture {
    double time;
    std::string file;
    bool done = false;
  };

  void add(double time, std::string file) { pictures_.push_back({time, std::move(file)}); }
  bool empty() const { return pictures_.empty(); }
  // Whether a picture is due in the frame at run time `now`.
  bool due(double now) const;
  // Writes every picture due at `now` as `image`: what could not be written, one line each.
  std::vector<std::string> take(const Image& image, double now);
  // The pictures not taken yet, in the order asked.
  std::vector<Picture> left() const;

 private:
  std::vector<Picture> pictures_;
};

}  // namespace eng
