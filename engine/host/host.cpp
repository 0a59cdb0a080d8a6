#include "engine/host/host.h"

#include <SDL.h>

#include <chrono>
#include <string_view>
#include <thread>

#include "engine/core/log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace eng::host {

#ifndef __EMSCRIPTEN__

void runMainLoop(std::function<Refresh()> frame, std::function<void()> done) {
  for (;;) {
    Refresh r = frame();
    if (!r.more) break;
    if (r.gameFrames == 0 && r.idle > 0) std::this_thread::sleep_for(std::chrono::duration<double>(r.idle));
  }
  done();
}

bool openExternalUrl(const std::string& url, std::string& error) {
  if (SDL_OpenURL(url.c_str()) == 0) return true;
  error = SDL_GetError();
  return false;
}

bool keepsFiles() { return true; }
bool readStored(const std::string&, std::string&) { return false; }
bool writeStored(const std::string&, const std::string&) { return false; }
bool hasThreads() { return true; }
std::string storedFolder() { return {}; }
void storedFolderChanged() {}
void unlockAudioOnFirstTouch() {}
void sendLogToPage(Log&) {}
void firstFrameDrawn() {}
void firstPicturesMade(int, int) {}
void refreshAtOnce(bool) {}
std::string assetFile(const std::string& path) { return path; }

#else

namespace {

struct Loop {
  std::function<Refresh()> frame;
  std::function<void()> done;
};

EM_JS(void, pageFrameTime, (double ms, int gameFrames), {
  if (typeof Module.onFrameTime === 'function') Module.onFrameTime(ms, gameFrames);
});

void loopStep(void* arg) {
  auto* loop = static_cast<Loop*>(arg);
  double begin = emscripten_get_now();
  Refresh r = loop->frame();
  pageFrameTime(emscripten_get_now() - begin, r.gameFrames);  // the page keeps the figures for anyone measuring
  if (r.more) return;
  emscripten_cancel_main_loop();
  loop->done();
  delete loop;
}

EM_JS(void, pageFirstFrame, (), {
  if (typeof Module.onFirstFrame === 'function') Module.onFirstFrame();
});

EM_JS(void, pagePicturesMade, (int made, int total), {
  if (typeof Module.onFirstPictures === 'function') Module.onFirstPictures(made, total);
});

EM_JS(void, pageLogLine, (double time, const char* level, const char* text), {
  if (typeof Module.onLogLine === 'function') Module.onLogLine(time, UTF8ToString(level), UTF8ToString(text));
});

// Chromium counts a touch as a gesture that may start sound only when the finger lifts, so
// resuming on touchstart alone (what the sound library does) leaves a phone silent. Listen to the
// gestures that count and keep listening until the sound really runs.
EM_JS(void, pageUnlockAudio, (), {
  var events = ['touchend', 'pointerup', 'mouseup', 'click', 'keydown'];
  function resume() {
    var ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (!ctx) return;
    if (ctx.state === 'running') {
      events.forEach(function(e) { document.removeEventListener(e, resume, true); });
      return;
    }
    ctx.resume().then(function() {
      if (ctx.state === 'running') events.forEach(function(e) { document.removeEventListener(e, resume, true); });
    }, function() {});
  }
  events.forEach(function(e) { document.addEventListener(e, resume, true); });
});

EM_JS(int, pageOpen, (const char* url), {
  // A new tab that cannot reach back into the game's page.
  var w = window.open(UTF8ToString(url), '_blank', 'noopener,noreferrer');
  // With noopener the browser hands back null even when the tab opened; only a thrown error fails.
  return 1;
});

// The page's storage can be switched off or full: every failure is "none" or "refused".
// The stored text's length in bytes, or -1 for none; then the text itself into the game's buffer.
EM_JS(int, pageStoredLength, (const char* key), {
  try {
    var v = window.localStorage.getItem(UTF8ToString(key));
    return v === null ? -1 : lengthBytesUTF8(v);
  } catch (e) {
    return -1;
  }
});

EM_JS(int, pageReadStored, (const char* key, char* out, int bytes), {
  try {
    var v = window.localStorage.getItem(UTF8ToString(key));
    if (v === null) return 0;
    stringToUTF8(v, out, bytes);
    return 1;
  } catch (e) {
    return 0;
  }
});

EM_JS(int, pageWriteStored, (const char* key, const char* text), {
  try {
    window.localStorage.setItem(UTF8ToString(key), UTF8ToString(text));
    return 1;
  } catch (e) {
    return 0;
  }
});

// Set by the page once it has read the folder back from the browser's storage: its length in
// bytes (0: none), then the name itself into the game's buffer.
EM_JS(int, pageStoredFolderLength, (), {
  var f = Module.storedFolder;
  return typeof f === 'string' ? lengthBytesUTF8(f) : 0;
});

EM_JS(void, pageStoredFolder, (char* out, int bytes), { stringToUTF8(Module.storedFolder, out, bytes); });

EM_JS(void, pageStoredFolderChanged, (), {
  if (typeof Module.onStoredChange === 'function') Module.onStoredChange();
});

}  // namespace

std::string storedFolder() {
  int n = pageStoredFolderLength();
  if (n <= 0) return {};
  std::string buffer(static_cast<size_t>(n) + 1, '\0');
  pageStoredFolder(buffer.data(), n + 1);
  buffer.resize(static_cast<size_t>(n));
  return buffer;
}

void storedFolderChanged() { pageStoredFolderChanged(); }

bool readStored(const std::string& key, std::string& text) {
  int n = pageStoredLength(key.c_str());
  if (n < 0) return false;
  std::string buffer(static_cast<size_t>(n) + 1, '\0');
  if (!pageReadStored(key.c_str(), buffer.data(), n + 1)) return false;
  buffer.resize(static_cast<size_t>(n));
  text = std::move(buffer);
  return true;
}

bool writeStored(const std::string& key, const std::string& text) { return pageWriteStored(key.c_str(), text.c_str()) != 0; }

void runMainLoop(std::function<Refresh()> frame, std::function<void()> done) {
  auto* loop = new Loop{std::move(frame), std::move(done)};
  // 0 frames per second: the browser's own refresh (requestAnimationFrame) drives it.
  emscripten_set_main_loop_arg(loopStep, loop, 0, false);
}

bool openExternalUrl(const std::string& url, std::string& error) {
  if (pageOpen(url.c_str())) return true;
  error = "the browser refused to open a tab";
  return false;
}

bool keepsFiles() { return false; }
bool hasThreads() { return false; }
void unlockAudioOnFirstTouch() { pageUnlockAudio(); }

void sendLogToPage(Log& log) {
  for (const LogLine& l : log.lines()) pageLogLine(l.time, std::string(levelName(l.level)).c_str(), l.text.c_str());
  log.addSink([](const LogLine& l) { pageLogLine(l.time, std::string(levelName(l.level)).c_str(), l.text.c_str()); });
}

void firstFrameDrawn() { pageFirstFrame(); }
void firstPicturesMade(int made, int total) { pagePicturesMade(made, total); }

void refreshAtOnce(bool on) {
  if (on) emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
  else emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
}

std::string assetFile(const std::string& path) {
  constexpr std::string_view wav = ".wav";
  if (path.size() >= wav.size() && path.compare(path.size() - wav.size(), wav.size(), wav) == 0)
    return path.substr(0, path.size() - wav.size()) + ".ogg";
  return path;
}

#endif

}  // namespace eng::host
