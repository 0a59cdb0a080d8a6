#pragma once
// What the player (a grown-up, past the gate) chose, kept between launches: one small versioned
// record. On the desktop one file under the user's data folder, written whole or not at all; in
// the page the browser's own storage; in a headless run nowhere unless it is told a file. A
// missing or bad record gives the defaults and one warning naming it; a bad one is first put
// aside under a name of its own, never written over unseen.
#include <string>

namespace eng {

class AudioSystem;
class Log;

struct Choices {
  bool music = true;
  bool sounds = true;  // every sound but the music
  friend bool operator==(const Choices&, const Choices&) = default;
};

class Preferences {
 public:
  static constexpr int kVersion = 1;
  static constexpr const char* kStorageKey = "wrenchy.settings";

  Preferences(AudioSystem& audio, Log& log);
  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

  // Where the record is kept from now on; each reads it at once and puts it into effect.
  void keepInFile(const std::string& path);
  void keepInBrowser();
  // The user's file by the XDG rule: $XDG_DATA_HOME/wrenchy/settings.json, else
  // $HOME/.local/share/wrenchy/settings.json; empty when neither names an absolute folder.
  static std::string userFile();
  // Whether this build runs in a page, which keeps them in the browser's storage.
  static bool inBrowser();
  // The file, "the browser's storage", or empty while kept nowhere.
  std::string where() const;

  const Choices& choices() const { return choices_; }
  // At once on every sound, and kept.
  void setMusic(bool on);
  void setSounds(bool on);

  // The record as kept, and read back: false with why it is not one (the JSON pointer first).
  static std::string write(const Choices& c);
  static bool read(const std::string& text, Choices& out, std::string& why);

 private:
  enum class Store { Nowhere, File, Browser };
  void load(const std::string& text, bool present, const std::string& unreadable);
  void apply();
  void save();
  // The bad record under a name of its own; false when it could not be put aside.
  bool putAside(const std::string& text, std::string& asideName);

  AudioSystem& audio_;
  Log& log_;
  Choices choices_;
  Store store_ = Store::Nowhere;
  std::string path_;
  bool mayWrite_ = true;  // false while a bad record could not be put aside
};

}  // namespace eng
