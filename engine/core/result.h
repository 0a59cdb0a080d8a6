#pragma once
// What an opening or a load hands back: the thing, or the one line that says why not, so that a
// caller decides from the value what happens next and never from the log's text.
//   Result<std::unique_ptr<Display>> d = Display::open(...);  if (!d) say(d.error);
#include <string>
#include <utility>

namespace eng {

template <class T>
struct Result {
  T value{};
  std::string error;  // empty when it worked

  Result() = default;
  Result(T v) : value(std::move(v)) {}  // a value is a success
  static Result failed(std::string why) {
    Result r;
    r.error = why.empty() ? std::string("it failed") : std::move(why);
    return r;
  }
  bool ok() const { return error.empty(); }
  explicit operator bool() const { return ok(); }
};

template <>
struct Result<void> {
  std::string error;

  static Result failed(std::string why) {
    Result r;
    r.error = why.empty() ? std::string("it failed") : std::move(why);
    return r;
  }
  bool ok() const { return error.empty(); }
  explicit operator bool() const { return ok(); }
};

}  // namespace eng
