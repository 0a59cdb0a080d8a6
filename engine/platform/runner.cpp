#include "engine/platform/runner.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>

#include <signal.h>
#include <time.h>

#include "engine/audio/mixer.h"
#include "engine/core/files.h"
#include "engine/gfx/display.h"
#include "engine/gfx/raster_cache.h"
#include "engine/host/host.h"
#include "engine/input/script.h"
#include "engine/platform/dump.h"
#include "engine/platform/frame_driver.h"
#include "engine/platform/page_hooks.h"
#include "engine/platform/timed_pictures.h"
#include "engine/platform/url.h"
#include "engine/world/overlays.h"
#include "engine/world/world.h"

namespace eng {

namespace {

// SIGINT and SIGTERM end a headless run between two frames; without this the offscreen
// display's SDL would only queue a quit event that nothing reads. Caught from before any output
// is opened, so one that lands while the first scene loads ends the run as well.
// Atomic, not a volatile sig_atomic_t: the signal may land on a raster worker's thread.
std::atomic<int> gStopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch a lock-free atomic");

extern "C" void onStopSignal(int sig) { gStopSignal = sig; }

// Keeps a signal already caught: installing again (after a window that could not open) loses none.
void catchStopSignals() {
  struct sigaction sa {};
  sa.sa_handler = onStopSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

bool isIndex(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Seconds as a person reads them: 10, 0.5, 86400.
std::string secs(double s) {
  std::ostringstream os;
  os << std::setprecision(10) << s;
  return os.str();
}

// Marks for the whole-program benchmark (bench/whole), on stderr when WRENCHY_PERF_MARKS is set:
// the first frame shown or written, the longest frame in the first second after each scene load,
// and the CPU the frames after the first took. Headless runs then draw every frame.
class PerfMarks {
 public:
  bool on() const { return on_; }

  void firstFrame() {
    if (!on_ || first_) return;
    first_ = true;
    justStarted_ = true;
    std::fprintf(stderr, "perf first-frame %lld\n", static_cast<long long>(clockNs(CLOCK_MONOTONIC)));
    cpu0_ = clockNs(CLOCK_PROCESS_CPUTIME_ID);
    wall0_ = clockNs(CLOCK_MONOTONIC);
  }

  // After each frame: its work in ns (everything but waiting for the screen).
  void frameDone(World& world, long long workNs) {
    if (!on_) return;
    if (first_ && !justStarted_) ++frames_;
    justStarted_ = false;
    if (world.scenes().scenesLoaded() != loads_) {
      report();
      loads_ = world.scenes().scenesLoaded();
      scene_ = world.scenes().sceneName();
      loadedAt_ = world.clocks().runTime();
      loadNs_ = workNs;
      watching_ = true;
      longest_ = 0;
      counted_ = 0;
      return;  // the loading frame itself is the load, reported apart
    }
    if (!watching_) return;
    if (world.clocks().runTime() - loadedAt_ > 1.0 + 1e-9) {
      report();
      return;
    }
    if (workNs > longest_) {
      longest_ = workNs;
      longestAt_ = world.clocks().runTime();
    }
    ++counted_;
  }

  void finish() {
    if (!on_) return;
    report();
    std::fprintf(stderr, "perf frames %llu cpu-ns %lld wall-ns %lld\n", static_cast<unsigned long long>(frames_),
                 static_cast<long long>(clockNs(CLOCK_PROCESS_CPUTIME_ID) - cpu0_),
                 static_cast<long long>(clockNs(CLOCK_MONOTONIC) - wall0_));
  }

  static long long clockNs(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
  }

 private:
  void report() {
    if (!watching_) return;
    watching_ = false;
    std::fprintf(stderr, "perf load %s load-ns %lld frames %d longest-ns %lld at %.3f\n",
                 scene_.empty() ? "-" : scene_.c_str(), loadNs_, counted_, longest_, longestAt_);
  }

  bool on_ = std::getenv("WRENCHY_PERF_MARKS") != nullptr;
  bool first_ = false, justStarted_ = false;
  uint64_t frames_ = 0;
  long long cpu0_ = 0, wall0_ = 0;
  uint64_t loads_ = 0;
  std::string scene_;
  double loadedAt_ = 0;
  bool watching_ = false;
  long long longest_ = 0, loadNs_ = 0;
  double longestAt_ = 0;  // run time of the longest frame
  int counted_ = 0;
};

struct Timed {
  double time;
  std::string file;
  bool done = false;
};

class Session {
 public:
  Session(const RunOptions& o, std::unique_ptr<World> world) : opt_(o), owned_(std::move(world)), world_(*owned_), frames_(world_) {}

  ~Session() {
    if (opt_.ending) opt_.ending(world_);
  }

  // Log sink, first scene. False after printing why.
  bool setUp() {
    if (!opt_.logPath.empty()) {
      if (opt_.logPath == "-") {
        world_.log().addSink([](const LogLine& l) { std::cout << Log::format(l) << '\n' << std::flush; });
      } else {
        std::string why;
        if (!logFile_.open(opt_.logPath, why)) return fail("cannot write the log to " + opt_.logPath + ": " + why);
        world_.log().addSink([this](const LogLine& l) {
          if (logFile_.isOpen()) logFile_.write(Log::format(l) + '\n') && logFile_.flush();
        });
      }
    }
    if (opt_.prepare) opt_.prepare(world_, opt_);
    // checkOptions bounded the index.
    Result<void> first = isIndex(opt_.scene) ? world_.scenes().loadScene(std::stoi(opt_.scene)) : world_.scenes().loadScene(opt_.scene);
    if (first) first = world_.loadPending();
    if (!first) {
      std::string why = first.error;
      if (isIndex(opt_.scene) && !world_.scenes().buildList().byIndex.count(std::stoi(opt_.scene))) {
        std::string have;
        for (auto& [index, file] : world_.scenes().buildList().byIndex) have += (have.empty() ? "" : ", ") + std::to_string(index);
        why += " (it has " + (have.empty() ? std::string("none") : have) + ")";
      }
      return fail(why);
    }
    return true;
  }

  // The input script, if one was given; false after printing why it cannot be used.
  bool loadScript(std::vector<ScriptEvent>& events) {
    if (opt_.script.empty()) return true;
    std::string text, why;
    if (!readRegularFile(opt_.script, kMaxScriptBytes, "a script", text, why))
      return fail("cannot read the script " + opt_.script + ": " + why);
    Result<std::vector<ScriptEvent>> parsed = parseScript(text, opt_.script);
    if (!parsed) return fail(parsed.error);
    events = std::move(parsed.value);
    return true;
  }

  // The log is put in place when the run ends, however it ends; a log that could not be written
  // turns a good run into a failed one.
  int finishOutputs(int status) {
    if (opt_.logPath == "-" && !std::cout.flush()) {
      fail("cannot write the log to standard output");
      return status == 0 ? 1 : status;
    }
    if (!logFile_.isOpen()) return status;
    std::string why;
    if (!logFile_.commit(why)) {
      fail("cannot write the log to " + opt_.logPath + ": " + why);
      return status == 0 ? 1 : status;
    }
    return status;
  }

  int headless() {
    std::vector<ScriptEvent> events;
    if (!loadScript(events)) return 1;
    script_.emplace(std::move(events));
    frames_.play(&*script_);
    for (auto& [t, f] : opt_.dumps) dumps_.push_back({t, f});
    for (auto& [t, f] : opt_.screenshots) shots_.add(t, f);
    bool pictures = !shots_.empty() || !opt_.storyboard.empty();
    if (pictures || perf_.on()) {
      setenv("SDL_VIDEODRIVER", "dummy", 0);
      DisplayOptions d;
      d.window = false;
      d.softwareRenderer = true;
      d.width = opt_.width;
      d.height = opt_.height;
      d.rasterCache = defaultRasterCacheFolder();
      Result<std::unique_ptr<Display>> opened = Display::open(d, opt_.assetRoot, world_.log());
      if (!opened) return failCode("the offscreen renderer could not be opened: " + opened.error);
      display_ = std::move(opened.value);
      world_.camera().setScreen(opt_.width, opt_.height);
    }
    double seconds = opt_.seconds >= 0 ? opt_.seconds : 10;
    // --fps is the display's rate: its frames come 1/fps s apart and each runs the game frames
    // due by then, so what the game does at a game time is the same at every rate.
    double refresh = 1.0 / opt_.fps;
    double nextBoard = opt_.from;
    std::vector<std::pair<double, Image>> board;
    bool ended = false;
    std::string failed;
    // Dumps are of the game's state, so they follow game frames, not the display's.
    auto afterGameFrame = [&] {
      for (auto& d : dumps_)
        if (!d.done && world_.time() + 1e-9 >= d.time) {
          d.done = true;
          std::string why;
          if (!writeWholeFile(d.file, dumpWorld(world_) + '\n', why)) {
            failed = "cannot write the dump " + d.file + ": " + why;
            return false;
          }
        }
      ended = world_.time() + 1e-9 >= seconds || gStopSignal;
      return !ended;
    };
    for (bool first = true;; first = false) {
      if (gStopSignal) return stopped(gStopSignal);
      if (!logFile_.writable()) return 1;  // finishOutputs says why
      long long workStart = perf_.on() ? PerfMarks::clockNs(CLOCK_MONOTONIC) : 0;
      DisplayFrame shown = frames_.displayFrame(first ? 0 : refresh, afterGameFrame);
      if (!failed.empty()) return failCode(failed);
      if (gStopSignal) return stopped(gStopSignal);
      if (shown.gameFrames == 0) continue;  // an early display frame: the picture stands
      // A frame that ended with a scene load is not drawn: it makes the pictures of the next
      // frame, which is the new scene's first.
      if (display_ && !shown.drawable) display_->prepare(world_);
      double now = world_.clocks().runTime();
      bool wantBoard = shown.drawable && !opt_.storyboard.empty() && now + 1e-9 >= nextBoard;
      bool wantShot = shown.drawable && shots_.due(now);
      if (display_ && perf_.on() && shown.drawable && !wantBoard && !wantShot) {
        display_->render(world_);
        perf_.firstFrame();
      }
      if (display_ && (wantBoard || wantShot)) {
        display_->render(world_);
        Image img = display_->capture();
        if (wantShot) {
          if (auto failedShots = shots_.take(img, now); !failedShots.empty()) return failCode(failedShots.front());
          perf_.firstFrame();
        }
        if (wantBoard) {
          board.push_back({now, std::move(img)});
          nextBoard += opt_.every > 0 ? opt_.every : 1;
        }
      }
      perf_.frameDone(world_, perf_.on() ? PerfMarks::clockNs(CLOCK_MONOTONIC) - workStart : 0);
      if (ended) break;
    }
    perf_.finish();
    if (gStopSignal) return stopped(gStopSignal);
    // Pictures follow the run clock, which an ad may carry past the game's end; one it never
    // reached is said, not skipped in silence.
    if (auto left = shots_.left(); !left.empty())
      return failCode("--screenshot " + secs(left[0].time) + "=" + left[0].file + ": the run ended at " +
                          secs(world_.clocks().runTime()) + " s, before it",
                      kBadArguments);
    if (!opt_.storyboard.empty() && board.empty())
      return failCode("--from " + secs(opt_.from) + ": the run ended at " + secs(world_.clocks().runTime()) + " s, before it",
                      kBadArguments);
    if (!opt_.storyboard.empty()) {
      Image sheet = makeStoryboard(board, opt_.assetRoot);
      if (gStopSignal) return stopped(gStopSignal);
      std::string err;
      if (!savePng(sheet, opt_.storyboard, err)) {
        if (gStopSignal) return stopped(gStopSignal);
        return failCode("cannot write the storyboard " + opt_.storyboard + ": " + err);
      }
      // A signal while it was written: it is whole, but the run was stopped, and says so.
      if (gStopSignal) return stopped(gStopSignal);
      std::cout << "storyboard written to " << std::filesystem::absolute(opt_.storyboard).string() << '\n';
    }
    return 0;
  }

  // A signal caught after the run's end was decided (while its log was put in place) still ends
  // it as stopped.
  int lateStop(int status) {
    if (status != 0 || !gStopSignal) return status;
    int sig = gStopSignal;
    return failCode(std::string("stopped by ") + (sig == SIGINT ? "SIGINT" : "SIGTERM") + " as the run ended", 128 + sig);
  }

  // Before the window's first frame; its frames come from host::runMainLoop (see run()).
  bool openWindow(std::unique_ptr<Display> display) {
    std::vector<ScriptEvent> events;
    if (!loadScript(events)) return false;
    // A script plays in the window too, on real frame times, beside the real pointer.
    script_.emplace(std::move(events));
    frames_.play(&*script_, FrameDriver::ScriptClock::Frames);
    windowDisplay_ = std::move(display);
    Result<std::unique_ptr<AudioBackend>> mixer = openMixer(opt_.assetRoot, world_.log());
    if (!mixer) std::cerr << "wrenchy: " << mixer.error << '\n';  // the one line a start without a sound card prints
    mixer_ = std::move(mixer.value);
    world_.audio().setBackend(mixer_.get());
    host::unlockAudioOnFirstTouch();
    world_.setOpensUrls(true);
    for (auto& [t, f] : opt_.screenshots) shots_.add(t, f);
    page_hooks::exposeWorld(&world_);
    host::sendLogToPage(world_.log());
    last_ = begin_ = Clock::now();
    return true;
  }

  host::Refresh windowFrame() {
    Display& display = *windowDisplay_;
    if (!display.pollEvents(world_.pointer(), world_.camera())) return {false};
    // The page's first frame waits for the pictures it shows, made a few a refresh with the
    // loading bar moving between, so that no task of the start holds the page for long; the
    // game's clock waits with it.
    if (!firstFrameDrawn_ && !host::hasThreads()) {
      size_t asked = 0, left = display.firstPictures(world_, kFirstPicturesMs, asked);
      host::refreshAtOnce(left > 0);
      if (left > 0) {
        host::firstPicturesMade(static_cast<int>(asked - left), static_cast<int>(asked));
        last_ = Clock::now();
        return {true, 0};
      }
    }
    auto now = Clock::now();
    double elapsed = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    long long workStart = perf_.on() ? PerfMarks::clockNs(CLOCK_MONOTONIC) : 0;
    DisplayFrame shown = frames_.displayFrame(elapsed);
    // --seconds is wall time here, and pictures follow the run clock, which a slow machine makes
    // lag behind it: the window stays until the last one is taken.
    bool more = !shots_.left().empty() || !(opt_.seconds >= 0 && std::chrono::duration<double>(now - begin_).count() >= opt_.seconds);
    if (shown.gameFrames == 0) return {more, 0, frames_.untilDue()};  // nothing new to show
    if (!shown.drawable) {  // the screen keeps the last picture until the new scene has started
      display.prepare(world_);
      perf_.frameDone(world_, perf_.on() ? PerfMarks::clockNs(CLOCK_MONOTONIC) - workStart : 0);
      return {true, shown.gameFrames};
    }
    bool shot = shots_.due(world_.clocks().runTime());
    if (shot) display.keepNextFrame();
    display.render(world_);
    if (shot)
      for (auto& why : shots_.take(display.capture(), world_.clocks().runTime())) {
        fail(why);
        windowStatus_ = 1;
      }
    long long work = perf_.on() ? PerfMarks::clockNs(CLOCK_MONOTONIC) - workStart : 0;
    display.present();
    perf_.firstFrame();
    perf_.frameDone(world_, work);
    if (!firstFrameDrawn_) {
      firstFrameDrawn_ = true;
      host::firstFrameDrawn();
    }
    return {more, shown.gameFrames};
  }

  void windowEnd() {
    for (auto& s : shots_.left())
      windowStatus_ = failCode("--screenshot " + secs(s.time) + "=" + s.file + ": the window closed at " +
                                   secs(world_.clocks().runTime()) + " s, before it",
                               kBadArguments);
    perf_.finish();
    windowStatus_ = finishOutputs(windowStatus_);
    page_hooks::exposeWorld(nullptr);
    world_.setOpensUrls(false);
    world_.audio().setBackend(nullptr);
    mixer_.reset();
  }

  World& world() { return world_; }
  int windowStatus() const { return windowStatus_; }
  RunOptions& options() { return opt_; }

 private:
  // What was written stays; the storyboard and the pictures still to come are not made.
  int stopped(int sig) {
    std::string name = sig == SIGINT ? "SIGINT" : sig == SIGTERM ? "SIGTERM" : "signal " + std::to_string(sig);
    world_.log().warning("run stopped by " + name);
    return failCode("stopped by " + name + " at " + secs(world_.time()) + " s of game time", 128 + sig);
  }

  bool fail(const std::string& why) {
    std::cerr << "wrenchy: " << why << '\n';
    return false;
  }
  int failCode(const std::string& why, int status = 1) {
    fail(why);
    return status;
  }

  using Clock = std::chrono::steady_clock;
  // How long a refresh before the page's first frame goes on making its pictures: a task is this
  // and the last picture begun, under 200 ms unless that one picture takes longer by itself.
  static constexpr double kFirstPicturesMs = 50;

  RunOptions opt_;
  int windowStatus_ = 0;
  std::unique_ptr<World> owned_;
  World& world_;
  OutputFile logFile_;
  FrameDriver frames_;
  std::vector<Timed> dumps_;
  TimedPictures shots_;
  std::unique_ptr<Display> display_;
  PerfMarks perf_;
  std::unique_ptr<Display> windowDisplay_;
  std::unique_ptr<AudioBackend> mixer_;
  std::optional<ScriptPlayer> script_;
  Clock::time_point last_, begin_;
  bool firstFrameDrawn_ = false;
};

}  // namespace

std::string checkOptions(const RunOptions& o) {
  if (isIndex(o.scene) && (o.scene.size() > 3 || std::stoi(o.scene) > BuildList::kMaxBuildIndex))
    return "--scene " + o.scene + ": a build index is a number from 0 to " + std::to_string(BuildList::kMaxBuildIndex);
  if (!std::isfinite(o.fps) || o.fps < 1 || o.fps > kMaxFps)
    return "--fps " + secs(o.fps) + ": expected a number from 1 to " + secs(kMaxFps);
  if (!std::isfinite(o.every) || o.every <= 0) return "--every " + secs(o.every) + ": expected a number above 0";
  bool timed = o.headless || o.seconds >= 0;  // a window without --seconds runs until it is closed
  double seconds = o.seconds >= 0 ? o.seconds : o.headless ? 10 : 0;
  if (!std::isfinite(seconds) || seconds > kMaxSeconds) return "--seconds " + secs(seconds) + ": at most a day, " + secs(kMaxSeconds);
  double frames = o.headless ? std::ceil(seconds * o.fps) : 0;
  if (frames > kMaxFrames)
    return "--seconds " + secs(seconds) + " at --fps " + secs(o.fps) + " is " + secs(frames) +
           " frames, more than a day of play (" + secs(kMaxFrames) + ")";
  if (!std::isfinite(o.from) || o.from < 0) return "--from " + secs(o.from) + ": expected a time from 0 up";
  if (!o.storyboard.empty() && (seconds - o.from) / o.every + 1 > kMaxStoryboardTiles)
    return "--storyboard every " + secs(o.every) + " s over " + secs(seconds - o.from) + " s makes more than " +
           std::to_string(kMaxStoryboardTiles) + " pictures";
  // A device, a FIFO or a link in an output's place would be replaced by the rename: refused first.
  if (!o.logPath.empty() && o.logPath != "-")
    if (std::string why = outputPathProblem(o.logPath); !why.empty()) return "--log " + o.logPath + ": " + why;
  if (!o.storyboard.empty())
    if (std::string why = outputPathProblem(o.storyboard); !why.empty()) return "--storyboard " + o.storyboard + ": " + why;
  for (auto* list : {&o.dumps, &o.screenshots})
    for (auto& [t, file] : *list) {
      const char* flag = list == &o.dumps ? "--dump" : "--screenshot";
      if (std::string why = outputPathProblem(file); !why.empty()) return std::string(flag) + " " + secs(t) + "=" + file + ": " + why;
      if (!std::isfinite(t) || t < 0) return std::string(flag) + " " + secs(t) + "=" + file + ": expected a time from 0 up";
      // Dumps are in game time, which ends with the run; pictures are checked when it ends.
      if (timed && list == &o.dumps && t > seconds + 1e-9)
        return std::string(flag) + " " + secs(t) + "=" + file + ": " + secs(t) + " s is past the end of the run (" +
               secs(seconds) + " s)";
    }
  return "";
}

int run(const RunOptions& options, const WorldMaker& makeWorld) {
  if (std::string why = checkOptions(options); !why.empty()) {
    std::cerr << "wrenchy: " << why << '\n';
    return kBadArguments;
  }
  gStopSignal = 0;
  if (options.headless) catchStopSignals();
  std::unique_ptr<World> world;
  try {
    world = makeWorld(WorldConfig{options.assetRoot, options.seed});
  } catch (const SceneError& e) {
    std::cerr << "wrenchy: " << e.what() << '\n';
    return 1;
  }
  // Shared: in the browser the page's loop keeps the session after this returns.
  auto owner = std::make_shared<Session>(options, std::move(world));
  Session& session = *owner;
  RunOptions& opt = session.options();
  std::unique_ptr<Display> display;
  if (!opt.headless) {
    DisplayOptions d;
    d.width = opt.width;
    d.height = opt.height;
    d.rasterCache = defaultRasterCacheFolder();
    Result<std::unique_ptr<Display>> opened = Display::open(d, opt.assetRoot, session.world().log());
    display = std::move(opened.value);
    if (!opened) {
      std::cerr << "wrenchy: " << opened.error << "; running headless instead\n";
      opt.headless = true;
      if (opt.storyboard.empty()) opt.storyboard = "wrenchy-storyboard.png";
    }
  }
  if (opt.headless) catchStopSignals();  // also a run that fell back from the window
  if (!session.setUp()) return session.finishOutputs(1);
  if (opt.headless) return session.lateStop(session.finishOutputs(session.headless()));
  if (!session.openWindow(std::move(display))) return session.finishOutputs(1);
  // A plain loop on the desktop; in the browser the page's refresh calls the frames, and this
  // returns before the first one.
  host::runMainLoop([owner] { return owner->windowFrame(); }, [owner] { owner->windowEnd(); });
  return owner->windowStatus();  // in the browser the loop has not run yet: 0
}

}  // namespace eng
