#pragma once
// What differs between the desktop and the browser, behind a few small functions; the rest of
// the engine and the game is the same code on both. Below everything but core: the page's hooks
// that read a world sit with the runner (engine/platform/page_hooks.h).
#include <functional>
#include <string>

namespace eng {

class Log;

namespace host {

// What one screen refresh did.
struct Refresh {
  bool more = true;    // false ends the loop
  int gameFrames = 0;  // how many game frames it ran (the page keeps the count for measures)
  // With none run: seconds until one is due. A desktop loop that no refresh holds (a renderer
  // without vsync) waits that long instead of spinning; the browser's refresh paces itself.
  double idle = 0;
};

// Calls frame once per screen refresh until it says no more, then done once. On the desktop this
// returns after done. In the browser the page owns the loop: this returns at once and the two
// functions, with what they hold, live on.
void runMainLoop(std::function<Refresh()> frame, std::function<void()> done);

// Opens a web address outside the game (a browser tab, the store app). False with a reason.
bool openExternalUrl(const std::string& url, std::string& error);

// Whether files written now are there at the next run; the browser's files live in memory only.
bool keepsFiles();

// The browser's own storage for what the game keeps (the desktop keeps a file instead): true
// with the text stored under `key`, false when there is none or no storage (the desktop, a
// browser that refuses it). A write is false when the browser refused it.
bool readStored(const std::string& key, std::string& text);
bool writeStored(const std::string& key, const std::string& text);

// A folder whose files the page keeps in the browser's storage between starts (empty: none, and
// always on the desktop, whose files stay anyway). Written files reach the storage only once
// storedFolderChanged() says so: the page writes them in a batch later, between frames.
std::string storedFolder();
void storedFolderChanged();

// Whether the program may start threads of its own; the browser build has none.
bool hasThreads();

// Browsers hold sound back until the player touches the page; from then on it plays.
void unlockAudioOnFirstTouch();

// The page's log hook gets every line of `log`, those written so far first. Whoever runs a world's
// frames calls it once for that world's log; the desktop has no page.
void sendLogToPage(Log& log);

// The file an asset path is read from, under the asset folder. The page carries its sounds as Ogg
// Vorbis (a fifth of the download): a clip named x.wav is read from x.ogg there.
std::string assetFile(const std::string& path);

// Tells the page that the first frame is on the screen, so the loading screen can go.
void firstFrameDrawn();
// Before it: of the `total` pictures the first frame shows, `made` are made (the loading bar).
void firstPicturesMade(int made, int total);
// While on, the page runs the next refresh as soon as the browser has done its own work, not at
// the screen's next refresh: the first frame's pictures are made in tasks back to back.
void refreshAtOnce(bool on);

}  // namespace host
}  // namespace eng
