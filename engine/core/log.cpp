/*
 * Stamps each message with the clock's time, or 0 when no clock is set, keeps it in a bounded list
 * and passes it to the sinks in the order they were added.
 */
#include "engine/core/log.h"

#include <cstdio>

namespace eng {

namespace {
constexpr size_t kKeptLines = 100000;
}

std::string_view levelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

void Log::write(LogLevel level, std::string_view text) {
  // Half is dropped at once, oldest first, so that the costly shift comes only once in 50,000
  // lines.
  if (lines_.size() >= kKeptLines) lines_.erase(lines_.begin(), lines_.begin() + kKeptLines / 2);
  lines_.push_back({clock_ ? *clock_ : 0.0, level, std::string(text)});
  for (auto& sink : sinks_) sink(lines_.back());
}

bool Log::contains(std::string_view text) const { return count(text) > 0; }

int Log::count(std::string_view text) const {
  int n = 0;
  // Matches the whole text, not a part of it.
  for (auto& l : lines_) n += l.text == text;
  return n;
}

std::string Log::format(const LogLine& line) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%.3f", line.time);
  std::string out = stamp;
  out += '\t';
  out += levelName(line.level);
  out += '\t';
  out += line.text;
  return out;
}

}  // namespace eng
