#pragma once
// What an opening or a load hands back: the thing, or the one line that says why not, so that a
// caller decides from the value what happens next and never from the log's text.
//   Result<std::unique_ptr<Display>> d = Display::open(...);  if (!d) say(d.error);
#include <string>
#include <utility>

namespace eng {

// The part every result shares: the reason it failed, empty when it worked.
struct Outcome {
  std::string error;

  bool ok() const { return error.empty(); }
  explicit operator bool() const { return ok(); }

 protected:
  static std::string reason(std::string why) { return why.empty() ? std::string("it failed") : why; }
};

template <class T>
struct Result : Outcome {
  T value{};

  Result() = default;
  Result(T v) : value(std::move(v)) {}  // a value is a success
  static Result failed(std::string why) {
    Result r;
    r.error = reason(std::move(why));
    return r;
  }
};

template <>
struct Result<void> : Outcome {
  static Result failed(std::string why) {
    Result r;
    r.error = reason(std::move(why));
    return r;
  }
};

}  // namespace eng
