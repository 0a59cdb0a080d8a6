#pragma once
// The debug log: every line carries the game time it was written at.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  double time;
  LogLevel level;
  std::string text;
};

std::string_view levelName(LogLevel level);

class Log {
 public:
  using Sink = std::function<void(const LogLine&)>;

  void info(std::string_view text) { write(LogLevel::Info, text); }
  void warning(std::string_view text) { write(LogLevel::Warning, text); }
  void error(std::string_view text) { write(LogLevel::Error, text); }
  void write(LogLevel level, std::string_view text);

  void setClock(const double* gameTime) { clock_ = gameTime; }
  void addSink(Sink sink) { sinks_.push_back(std::move(sink)); }
  // Kept for tests and the headless runner; bounded so a long window run does not grow without end.
  const std::vector<LogLine>& lines() const { return lines_; }
  bool contains(std::string_view text) const;
  int count(std::string_view text) const;
  void clear() { lines_.clear(); }

  // "<seconds, 3 decimals>\t<level>\t<text>"
  static std::string format(const LogLine& line);

 private:
  const double* clock_ = nullptr;
  std::vector<LogLine> lines_;
  std::vector<Sink> sinks_;
};

}  // namespace eng
