#pragma once
// What the player (a grown-up, past the gate) chose and what the child earned, kept between
// launches: one small versioned record. On the desktop one file under the user's data folder, written whole or not at all; in
// the page the browser's own storage; in a headless run nowhere unless it is told a file. A
// missing or bad record gives the defaults and one warning naming it; a bad one is first put
// aside under a name of its own, never written over unseen.
#include <string>
#include <vector>

namespace eng {

class AudioSystem;
class Log;

struct Choices {
  bool music = true;
  bool sounds = true;  // every sound but the music
  friend bool operator==(const Choices&, const Choices&) = default;
};

// What play has earned: the stickers, in the order earned, and how many whole repairs have
// repainted the tractor (the game picks the colour from it). A record from before they were kept
// has none.
struct Keepsakes {
  std::vector<std::string> stickers;
  int repaints = 0;
  bool has(const std::string& sticker) const;
  friend bool operator==(const Keepsakes&, const Keepsakes&) = default;
};

class Preferences {
 public:
  static constexpr int kVersion = 2;  // 2 added the keepsakes; a 1 still reads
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

  const Keepsakes& keepsakes() const { return keepsakes_; }
  // True the first time a sticker is earned; kept at once. Names are the game's own.
  bool earnSticker(const std::string& sticker);
  void clearStickers();
  // One more whole repair; kept at once.
  void repaint();

  // The record as kept, and read back: false with why it is not one (the JSON pointer first).
  static std::string write(const Choices& c, const Keepsakes& k = {});
  static bool read(const std::string& text, Choices& out, std::string& why);
  static bool read(const std::string& text, Choices& out, Keepsakes& earned, std::string& why);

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
  Keepsakes keepsakes_;
  Store store_ = Store::Nowhere;
  std::string path_;
  bool mayWrite_ = true;  // false while a bad record could not be put aside
};

}  // namespace eng
