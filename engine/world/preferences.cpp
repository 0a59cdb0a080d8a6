/*
 * Keeps the player's sound choices, stickers and repaint count as one JSON record, in a file or in
 * the browser's storage. keepInFile or keepInBrowser picks the store and hands what it found to
 * load, which checks it with read, falls back to defaults and sets the audio buses. From then on a
 * change is made in memory and save writes the whole record again. If a bad record cannot be put
 * aside, mayWrite_ blocks saving until a store is picked again.
 */
#include "engine/world/preferences.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/audio/audio.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/host/host.h"

namespace eng {

namespace {
namespace fs = std::filesystem;
using nlohmann::json;

// A record is a few dozen bytes; anything much larger is not one of ours.
constexpr size_t kMaxBytes = 4096;
constexpr size_t kMaxStickers = 64;
constexpr size_t kMaxName = 32;
// read refuses more than this and repaint stops counting here, so the count fits an int and a
// saved one is accepted again.
constexpr long long kMaxRepaints = 1000000;

// A relative path counts as unset, so the record's place never depends on the folder the game was
// started from.
std::string absoluteEnv(const char* name) {
  const char* v = std::getenv(name);
  return v && v[0] == '/' ? std::string(v) : std::string();
}
}  // namespace

Preferences::Preferences(AudioSystem& audio, Log& log) : audio_(audio), log_(log) {}

// With only HOME=/home/a set, this gives /home/a/.local/share/wrenchy/settings.json. Empty when
// neither variable holds an absolute path.
std::string Preferences::userFile() {
  std::string base = absoluteEnv("XDG_DATA_HOME");
  if (base.empty()) {
    std::string home = absoluteEnv("HOME");
    if (home.empty()) return "";
    base = home + "/.local/share";
  }
  return base + "/wrenchy/settings.json";
}

bool Preferences::inBrowser() { return !host::keepsFiles(); }

std::string Preferences::where() const {
  switch (store_) {
    case Store::File: return path_;
    case Store::Browser: return "the browser's storage";
    case Store::Nowhere: break;
  }
  return "";
}

bool Keepsakes::has(const std::string& sticker) const {
  return std::find(stickers.begin(), stickers.end(), sticker) != stickers.end();
}

std::string Preferences::write(const Choices& c, const Keepsakes& k) {
  return json{{"version", kVersion}, {"music", c.music}, {"sounds", c.sounds}, {"stickers", k.stickers},
              {"repaints", k.repaints}}
             .dump(2) +
         "\n";
}

bool Preferences::read(const std::string& text, Choices& out, std::string& why) {
  // The stickers and repaints are still checked, so a bad one fails this read too.
  Keepsakes ignored;
  return read(text, out, ignored, why);
}

bool Preferences::read(const std::string& text, Choices& out, Keepsakes& earned, std::string& why) {
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) return why = "not JSON", false;
  if (!j.is_object()) return why = "expected an object", false;
  auto version = j.find("version");
  if (version == j.end() || !version->is_number_integer() || version->get<long long>() < 1)
    return why = "/version: expected a whole number from 1", false;
  if (version->get<long long>() > kVersion)
    return why = "/version: " + std::to_string(version->get<long long>()) + " is from a newer version of the game", false;
  // Filled apart from the caller's values and handed over only at the end, so a record that fails
  // halfway changes nothing. A missing field keeps its default.
  Choices c;
  for (auto [key, field] : {std::pair{"music", &c.music}, std::pair{"sounds", &c.sounds}}) {
    auto it = j.find(key);
    if (it == j.end()) continue;
    if (!it->is_boolean()) return why = std::string("/") + key + ": expected true or false", false;
    *field = it->get<bool>();
  }
  Keepsakes k;
  if (auto it = j.find("stickers"); it != j.end()) {
    // The limit counts entries before duplicates are dropped: ["sun", "sun"] counts as two and
    // gives one sticker.
    if (!it->is_array() || it->size() > kMaxStickers) return why = "/stickers: expected a list of names", false;
    for (size_t i = 0; i < it->size(); ++i) {
      const json& s = (*it)[i];
      if (!s.is_string() || s.get<std::string>().empty() || s.get<std::string>().size() > kMaxName)
        return why = "/stickers/" + std::to_string(i) + ": expected a sticker's name", false;
      if (!k.has(s.get<std::string>())) k.stickers.push_back(s.get<std::string>());
    }
  }
  if (auto it = j.find("repaints"); it != j.end()) {
    if (!it->is_number_integer() || it->get<long long>() < 0 || it->get<long long>() > kMaxRepaints)
      return why = "/repaints: expected a whole number from 0", false;
    k.repaints = static_cast<int>(it->get<long long>());
  }
  out = c;
  earned = std::move(k);
  return true;
}

void Preferences::keepInFile(const std::string& path) {
  store_ = Store::File;
  path_ = path;
  mayWrite_ = true;
  std::error_code ec;
  // symlink_status looks at the link itself, so a dangling link counts as present and is treated
  // as an unreadable file, not as a first launch.
  bool present = fs::exists(fs::symlink_status(path, ec));
  std::string text, why;
  if (present && !readRegularFile(path, kMaxBytes, "settings file", text, why)) return load("", true, why);
  if (!present) return load("", false, "");
  load(text, true, "");
}

void Preferences::keepInBrowser() {
  store_ = Store::Browser;
  path_.clear();
  mayWrite_ = true;
  std::string text;
  bool present = host::readStored(kStorageKey, text);
  load(text, present, "");
}

void Preferences::load(const std::string& text, bool present, const std::string& unreadable) {
  std::string name = where();
  choices_ = Choices{};
  keepsakes_ = Keepsakes{};
  if (!present) {
    log_.warning("settings: " + name + " is not there yet; playing with the defaults");
    apply();
    save();  // the defaults, so that the next launch finds a record
    return;
  }
  std::string why = unreadable;
  // read is skipped when the file could not be read: text is then empty, and "not JSON" would
  // replace the real reason.
  if (why.empty() && read(text, choices_, keepsakes_, why)) return apply();
  choices_ = Choices{};
  keepsakes_ = Keepsakes{};
  std::string aside;
  std::string line = "settings: " + name + ": " + why + "; playing with the defaults";
  // Success saves nothing yet. The file has been renamed away, while the browser's bad record
  // stays under its key until the next save replaces it.
  if (putAside(text, aside)) {
    line += ", and the bad one is kept as " + aside;
  } else {
    mayWrite_ = false;
    line += "; it could not be put aside, so it is left as it is and nothing is saved";
  }
  log_.warning(line);
  apply();
}

bool Preferences::putAside(const std::string& text, std::string& asideName) {
  bool browser = store_ == Store::Browser;
  std::string base = browser ? std::string(kStorageKey) : path_;
  std::error_code ec;
  // Takes the first free name, .bad, then .bad.2, up to .bad.99, so an earlier bad record is not
  // overwritten. With all of them taken it gives up.
  for (int n = 1; n < 100; ++n) {
    std::string candidate = base + ".bad" + (n > 1 ? "." + std::to_string(n) : "");
    std::string earlier;
    if (browser ? host::readStored(candidate, earlier) : fs::exists(fs::symlink_status(candidate, ec))) continue;
    if (browser) {
      if (!host::writeStored(candidate, text)) return false;
    } else {
      // Renaming keeps the contents even of a file that could not be read, for which text is
      // empty.
      fs::rename(path_, candidate, ec);
      if (ec) return false;
    }
    asideName = candidate;
    return true;
  }
  return false;
}

void Preferences::apply() {
  // The choices say what is on and the buses what is muted, hence the negation.
  audio_.setMuted(Bus::Music, !choices_.music);
  audio_.setMuted(Bus::Effects, !choices_.sounds);
}

void Preferences::save() {
  if (store_ == Store::Nowhere || !mayWrite_) return;
  std::string text = write(choices_, keepsakes_);
  if (store_ == Store::Browser) {
    if (!host::writeStored(kStorageKey, text)) log_.warning("settings: the browser refused to keep them");
    return;
  }
  std::error_code ec;
  fs::path folder = fs::path(path_).parent_path();
  // ec is not looked at: if the folder cannot be made, the write below fails and logs why.
  if (!folder.empty()) fs::create_directories(folder, ec);
  std::string why;
  if (!writeWholeFile(path_, text, why)) log_.warning("settings: cannot write " + path_ + ": " + why);
}

void Preferences::setMusic(bool on) {
  // An unchanged choice costs no log line and no write.
  if (choices_.music == on) return;
  choices_.music = on;
  log_.info(std::string("settings: music ") + (on ? "on" : "off"));
  apply();
  save();
}

void Preferences::setSounds(bool on) {
  if (choices_.sounds == on) return;
  choices_.sounds = on;
  log_.info(std::string("settings: sound effects ") + (on ? "on" : "off"));
  apply();
  save();
}

bool Preferences::earnSticker(const std::string& sticker) {
  // An empty name would make read refuse the whole record at the next launch. True means newly
  // earned, even if the save then fails.
  if (sticker.empty() || keepsakes_.has(sticker)) return false;
  keepsakes_.stickers.push_back(sticker);
  log_.info("stickers: " + sticker + " earned");
  save();
  return true;
}

void Preferences::clearStickers() {
  if (keepsakes_.stickers.empty()) return;
  keepsakes_.stickers.clear();
  log_.info("stickers: cleared");
  save();
}

void Preferences::repaint() {
  if (keepsakes_.repaints < kMaxRepaints) ++keepsakes_.repaints;
  save();
}

}  // namespace eng
