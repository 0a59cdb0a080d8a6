#pragma once
// The build list: build index -> scene file, plus demo and test scenes by name.
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/result.h"

namespace eng {

// A scene or build file that cannot be used: names the file and the JSON pointer. Thrown inside
// the readers only; what they hand back is a Result with its text.
class SceneError : public std::runtime_error {
 public:
  SceneError(const std::string& file, const std::string& pointer, const std::string& message)
      : std::runtime_error(file + ": " + (pointer.empty() ? "" : pointer + ": ") + message) {}
  // The same from a reader's line, already naming both.
  explicit SceneError(const std::string& line) : std::runtime_error(line) {}
};

struct BuildList {
  static constexpr int kMaxBuildIndex = 999;

  std::map<int, std::string> byIndex;       // scene file, relative to the asset root
  std::map<std::string, std::string> named;
  // Scene file -> the scene files its buttons may load, the likeliest first: their pictures are
  // made ahead while it plays.
  std::map<std::string, std::vector<std::string>> next;

  // Reads assets/scenes/build.json: {"scenes": [{"index": 0, "file": "scenes/menu.json"}, ...],
  // "named": {"demo": "scenes/demo.json"}, "next": {"menu": ["story", ...]}}, "next" by the names of
// "named". Or one line naming the file and the JSON pointer of the first problem.
  static Result<BuildList> load(const std::string& assetRoot, const std::string& file = "scenes/build.json");
  // The same from text already read; file names it in errors.
  static Result<BuildList> parse(const std::string& assetRoot, const std::string& file, const std::string& text);
};

}  // namespace eng
