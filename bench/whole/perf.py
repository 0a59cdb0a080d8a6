#!/usr/bin/env python3
"""The whole-program benchmark behind `make perf`: the game beside the bare SDL2 program.

Runs both interleaved, pinned to one core, several times; prints one table of medians (min..max)
and ratios with every goal marked met or missed, and writes the same table to docs/performance.md
when --write-doc is given. Needs the build (wrenchy, wrenchy_bare, wrenchy_logic) in BUILD, and
for the browser rows the web build in --web (web/test/frames.mjs drives Chromium).
"""
import argparse
import json
import math
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SCENES = ["menu", "story", "workshop", "final", "bath", "garden"]
LOGIC_SCENES = ["menu", "workshop"]
FRAME_BUDGET_MS = 1000.0 / 60
# A frame interval of one refresh, with room for the timer's jitter (a missed refresh is 33 ms).
REFRESH_MET_MS = FRAME_BUDGET_MS * 1.05
BROWSER_P95_MS = 20.0
BROWSER_FIRST_RATIO = 2.0
# The installed app's second start (files from its worker, rasters from storage) and a first
# visit, against the one-sprite page's first frame; no main-thread task longer after the files.
BROWSER_SECOND_RATIO = 3.0
BROWSER_VISIT_RATIO = 6.0
BROWSER_TASK_MS = 200.0
LOAD_BUDGET_MS = 33.0  # two refreshes: a load may cost one frame, never a visible stall
WINDOW_SECONDS = 4  # of each scene in a window, for the CPU per frame


def parse_marks(text):
    marks = {"loads": []}
    for line in text.splitlines():
        f = line.split()
        if len(f) < 2 or f[0] != "perf":
            continue
        if f[1] == "first-frame":
            marks["first"] = int(f[2])
        elif f[1] == "frames":
            marks["frames"] = int(f[2])
            marks["cpu"] = int(f[4])
        elif f[1] == "load":
            marks["loads"].append((f[2], int(f[4]), int(f[6]), int(f[8])))
    return marks


class Runner:
    def __init__(self, args):
        self.args = args
        self.core = args.core
        self.work = tempfile.mkdtemp(prefix="wrenchy-perf-")
        self.env = dict(os.environ)
        self.env["WRENCHY_CACHE_DIR"] = os.path.join(self.work, "cache")

    def fresh_cache(self):
        """An empty raster folder of its own, for one cold start."""
        return tempfile.mkdtemp(prefix="cold-", dir=self.work)

    def run(self, cmd, env=None, check=True):
        """Runs pinned; returns the marks and both outputs."""
        full = ["taskset", "-c", str(self.core)] + cmd if shutil.which("taskset") else cmd
        e = dict(self.env)
        e.update(env or {})
        e["WRENCHY_PERF_MARKS"] = "1"
        start = time.monotonic_ns()
        p = subprocess.Popen(full, env=e, stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=self.work)
        out, err = p.communicate()
        if check and p.returncode != 0:
            sys.exit("perf: %s failed (%d):\n%s" % (" ".join(cmd), p.returncode, err.decode(errors="replace")))
        marks = parse_marks(err.decode(errors="replace"))
        marks["start"] = start
        return marks, out.decode(errors="replace"), err.decode(errors="replace")


def rusage_run(runner, cmd, env=None):
    """Like Runner.run, but with the child's own peak memory (ru_maxrss, KiB)."""
    full = ["taskset", "-c", str(runner.core)] + cmd if shutil.which("taskset") else cmd
    e = dict(runner.env)
    e.update(env or {})
    e["WRENCHY_PERF_MARKS"] = "1"
    start = time.monotonic_ns()
    errfile = os.path.join(runner.work, "stderr.txt")
    with open(errfile, "wb") as ef:
        pid = os.posix_spawnp(full[0], full, e, file_actions=[(os.POSIX_SPAWN_DUP2, ef.fileno(), 2),
                                                              (os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)])
        _, status, usage = os.wait4(pid, 0)
    text = open(errfile, encoding="utf-8", errors="replace").read()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("perf: %s failed:\n%s" % (" ".join(cmd), text))
    marks = parse_marks(text)
    marks["start"] = start
    marks["rss"] = usage.ru_maxrss
    return marks


def stats(values):
    if not values:
        return None
    return (statistics.median(values), min(values), max(values))


def fmt(s, unit):
    if s is None:
        return "-"
    med, lo, hi = s
    return "%.2f %s (%.2f..%.2f)" % (med, unit, lo, hi)


def percentile(values, q):
    v = sorted(values)
    return v[min(len(v) - 1, int(round(q * (len(v) - 1))))] if v else None


def browser_measure(args, m):
    """The browser rows: the web build on an emulated phone beside the one-sprite page, interleaved
    in one browser (web/test/frames.mjs). Returns a note, or the reason nothing was measured."""
    def add(key, value):
        m.setdefault(key, []).append(value)

    web = args.web
    if not os.path.exists(os.path.join(web, "index.html")) or not os.path.exists(os.path.join(web, "wrenchy.wasm")):
        return "No web build in %s: the browser rows were not measured (make web builds it)." % web
    if not os.path.isdir(os.path.join(ROOT, "web", "test", "node_modules")):
        subprocess.run(["npm", "ci", "--no-audit", "--no-fund", "--loglevel=error"], cwd=os.path.join(ROOT, "web", "test"),
                       check=True)
    cmd = ["node", os.path.join(ROOT, "web", "test", "frames.mjs"), web, "--runs", str(args.runs),
           "--seconds", str(args.browser_seconds), "--scenes", ",".join(SCENES), "--cover", "1", "--second"]
    if shutil.which("taskset"):
        cmd = ["taskset", "-c", args.browser_cores] + cmd
    p = subprocess.run(cmd, capture_output=True, text=True)
    if p.returncode != 0:
        sys.exit("perf: the browser rows failed (%d):\n%s" % (p.returncode, p.stderr))
    canvas = None
    for line in p.stdout.splitlines():
        d = json.loads(line)
        if d["errors"]:
            sys.exit("perf: the page %s failed in the browser: %s" % (d["page"], "; ".join(d["errors"])))
        if len(d["intervals"]) < 10:
            sys.exit("perf: the page %s drew %d frames in %s s" % (d["page"], len(d["intervals"]) + 1, args.browser_seconds))
        add(("browser", "median", d["page"]), statistics.median(d["intervals"]))
        add(("browser", "p95", d["page"]), percentile(d["intervals"], 0.95))
        add(("browser", "first", d["page"]), d["firstFrameMs"])
        if d.get("longestTaskMs") is not None:
            add(("browser", "task", d["page"]), d["longestTaskMs"])
        add(("browser", "work", d["page"]), statistics.median(d["work"]))
        if d.get("gameFrames"):
            m.setdefault(("browser", "gameframes", d["page"]), []).extend(d["gameFrames"])
        if d.get("gpuMsPerFrame") is not None:
            add(("browser", "gpu", d["page"]), d["gpuMsPerFrame"])
        if not d["page"].startswith("one-sprite"):
            canvas = canvas or d["canvas"]
    return ("Browser: headless Chromium (WebGL through SwiftShader) as a phone, canvas %s device pixels, on cores %s; "
            "frame intervals over %s s after a settling second, first frame from navigation, each page in a fresh "
            "profile; the game's own work per frame (median): %s." %
            ("x".join(map(str, canvas or [])), args.browser_cores, args.browser_seconds,
             ", ".join("%s %.2f ms" % (s, statistics.median(w)) for s, w in
                       ((s, m.get(("browser", "work", s), [])) for s in SCENES) if w)))


LIGHTHOUSE = os.path.join(ROOT, "bench", "whole", "lighthouse")
# Lighthouse's categories as its report names them, and the score each is to reach.
LIGHTHOUSE_GOALS = (("performance", "performance", 90), ("accessibility", "accessibility", 100),
                    ("bestPractices", "best practices", 100))


def lighthouse_measure(args, m):
    """Lighthouse's mobile scores of the web build (bench/whole/lighthouse, its version pinned there).
    Returns a note, or the reason nothing was measured."""
    web = args.web
    if not os.path.exists(os.path.join(web, "index.html")):
        return "No web build in %s: Lighthouse was not run." % web
    if not os.path.isdir(os.path.join(LIGHTHOUSE, "node_modules")):
        subprocess.run(["npm", "ci", "--no-audit", "--no-fund", "--loglevel=error"], cwd=LIGHTHOUSE, check=True)
    cmd = ["node", os.path.join(LIGHTHOUSE, "scores.mjs"), web, "--runs", str(args.lighthouse_runs)]
    if shutil.which("taskset"):
        cmd = ["taskset", "-c", args.browser_cores] + cmd
    p = subprocess.run(cmd, capture_output=True, text=True)
    if p.returncode != 0:
        sys.exit("perf: Lighthouse failed (%d):\n%s" % (p.returncode, p.stderr))
    version, lcp, tbt, found = None, [], [], set()
    for line in p.stdout.splitlines():
        d = json.loads(line)
        version = d["version"]
        for key, _, _ in LIGHTHOUSE_GOALS:
            # A category Lighthouse could not score counts as 0: the goal is missed, not skipped.
            m.setdefault(("lighthouse", key), []).append(d[key] if d[key] is not None else 0)
        if d["lcpMs"] is not None:
            lcp.append(d["lcpMs"])
        if d["tbtMs"] is not None:
            tbt.append(d["tbtMs"])
        if d["runtimeError"]:
            found.add(d["runtimeError"])
    return ("Lighthouse %s (mobile: its own phone, simulated slow network and 4x slower processor), %d runs on cores %s: "
            "largest contentful paint %s, total blocking time %s%s." %
            (version, args.lighthouse_runs, args.browser_cores,
             "%.0f ms" % statistics.median(lcp) if lcp else "none", "%.0f ms" % statistics.median(tbt) if tbt else "none",
             "; not scored: " + ", ".join(sorted(found)) if found else ""))


def lighthouse_rows(m, rows):
    for key, name, goal in LIGHTHOUSE_GOALS:
        so = stats(m.get(("lighthouse", key), []))
        if so is None:
            continue
        rows.append(("Lighthouse mobile: %s score" % name, "%.0f (%.0f..%.0f)" % so, "-", "-", ">= %d" % goal,
                     "met" if so[0] >= goal else "missed"))


def browser_rows(m, rows, ratio_row):
    # What one more screen of drawn pixels costs this browser: the one-sprite page with a copy of
    # its sprite stretched over the whole canvas. Where that misses 60 frames a second, so does any
    # screen with a picture behind it, however it draws.
    for key, what in (("median", "frame interval, median"), ("p95", "frame interval, p95"),
                      ("gpu", "GPU process CPU per frame")):
        ratio_row("browser: %s (one sprite and one screen of pixels)" % what, ("browser", key, "one-sprite+1"),
                  ("browser", key, "one-sprite"), "ms", "-", lambda o, p, k: True, peer_name="one sprite")
        if rows and rows[-1][0].endswith("(one sprite and one screen of pixels)"):
            rows[-1] = rows[-1][:4] + ("-", "-")
    for s in SCENES:
        ratio_row("browser: frame interval, median (%s)" % s, ("browser", "median", s), ("browser", "median", "one-sprite"),
                  "ms", "16.7 ms", lambda o, p, k: o <= REFRESH_MET_MS, peer_name="one sprite")
    # Game frames are 1/60 s whatever the refresh: on a 60 Hz refresh each should run one, and a
    # late one the frames it missed.
    for s in SCENES:
        ran = m.get(("browser", "gameframes", s), [])
        if ran:
            share = lambda f: 100.0 * sum(1 for n in ran if f(n)) / len(ran)
            rows.append(("browser: game frames per display frame (%s)" % s, "%.3f mean" % statistics.mean(ran),
                         "none %.1f%%, one %.1f%%, more %.1f%%" % (share(lambda n: n == 0), share(lambda n: n == 1),
                                                                   share(lambda n: n > 1)), "-", "-", "-"))
    for s in SCENES:
        ratio_row("browser: frame interval, p95 (%s)" % s, ("browser", "p95", s), ("browser", "p95", "one-sprite"),
                  "ms", "<= %.0f ms" % BROWSER_P95_MS, lambda o, p, k: o <= BROWSER_P95_MS, peer_name="one sprite")
    for s in SCENES:
        ratio_row("browser: first frame (%s)" % s, ("browser", "first", s), ("browser", "first", "one-sprite"),
                  "ms", "<= %.0fx" % BROWSER_FIRST_RATIO, lambda o, p, k: k <= BROWSER_FIRST_RATIO, peer_name="one sprite")
    ratio_row("browser: the phone app's first visit (menu)", ("browser", "first", "menu"), ("browser", "first", "one-sprite"),
              "ms", "<= %.0fx" % BROWSER_VISIT_RATIO, lambda o, p, k: k <= BROWSER_VISIT_RATIO, peer_name="one sprite")
    ratio_row("browser: the phone app's second start (menu)", ("browser", "first", "menu-second"),
              ("browser", "first", "one-sprite"), "ms", "<= %.0fx" % BROWSER_SECOND_RATIO,
              lambda o, p, k: k <= BROWSER_SECOND_RATIO, peer_name="one sprite")
    for s in ("menu", "menu-second"):
        ratio_row("browser: longest main-thread task after the files are in (%s)" % s, ("browser", "task", s),
                  ("browser", "task", "one-sprite"), "ms", "<= %.0f ms" % BROWSER_TASK_MS,
                  lambda o, p, k: o <= BROWSER_TASK_MS, peer_name="one sprite")
        if rows and rows[-1][0].startswith("browser: longest main-thread task"):
            rows[-1] = rows[-1][:3] + ("-",) + rows[-1][4:]  # a goal in ms, not against the peer
    for s in SCENES:
        ratio_row("browser: GPU process CPU per frame (%s)" % s, ("browser", "gpu", s), ("browser", "gpu", "one-sprite"),
                  "ms", "-", lambda o, p, k: True, peer_name="one sprite")
        if rows and rows[-1][0] == "browser: GPU process CPU per frame (%s)" % s:
            rows[-1] = rows[-1][:4] + ("-", "-")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(ROOT, "build"), type=os.path.abspath)
    ap.add_argument("--runs", type=int, default=int(os.environ.get("PERF_RUNS", "5")))
    ap.add_argument("--core", type=int, default=int(os.environ.get("PERF_CORE", "2")))
    ap.add_argument("--write-doc", action="store_true")
    ap.add_argument("--assets", default=os.path.join(ROOT, "assets"), type=os.path.abspath,
                    help="the asset folder both programs read (another build's, to measure it)")
    ap.add_argument("--no-window", action="store_true")
    ap.add_argument("--only", default="", help="comma-separated groups: start,cpu,window,longest,logic,browser,lighthouse")
    ap.add_argument("--web", default=os.path.join(ROOT, "build-web"), type=os.path.abspath, help="the web build")
    ap.add_argument("--browser-cores", default=os.environ.get("PERF_BROWSER_CORES", "2-4"),
                    help="the cores the browser runs on (taskset list; three, as a phone gives a page)")
    ap.add_argument("--browser-seconds", type=float, default=3)
    ap.add_argument("--lighthouse-runs", type=int, default=3)
    args = ap.parse_args()

    game = os.path.join(args.build, "wrenchy")
    bare = os.path.join(args.build, "wrenchy_bare")
    logic = os.path.join(args.build, "wrenchy_logic")
    assets = args.assets
    groups = set(filter(None, args.only.split(","))) or {"start", "cpu", "window", "longest", "logic", "browser", "lighthouse"}
    for exe in (game, bare, logic) if groups - {"browser", "lighthouse"} else ():
        if not os.access(exe, os.X_OK):
            sys.exit("perf: %s is not built (make perf builds it)" % exe)
    r = Runner(args)
    os.chdir(r.work)
    window = "window" in groups and not args.no_window and bool(os.environ.get("DISPLAY"))

    # The draw records: the first frame of each scene (start-up), and two seconds (frame cost).
    native = groups - {"browser", "lighthouse"}
    for s in SCENES if native else []:
        r.run([game, "--assets", assets, "--headless", "--scene", s, "--seconds", "0", "--screenshot", "0=ours-%s.png" % s],
              env={"WRENCHY_DRAW_TRACE": os.path.join(r.work, s + "-first.trace")})
        r.run([game, "--assets", assets, "--headless", "--scene", s, "--seconds", "2"],
              env={"WRENCHY_DRAW_TRACE": os.path.join(r.work, s + ".trace")})
        # The window rows play 4 s of the scene, and a screen's first frames draw less (the menu's
        # banner and tractor come in within 0.6 s): the bare program replays those same 4 s, not
        # the first 2 s twice.
        if window:
            r.run([game, "--assets", assets, "--headless", "--scene", s, "--seconds", str(WINDOW_SECONDS)],
                  env={"WRENCHY_DRAW_TRACE": os.path.join(r.work, s + "-window.trace")})
        r.run([bare, "--trace", s + "-first.trace", "--assets", assets, "--screenshot", "bare-%s.png" % s])
    same = {}
    for s in SCENES if native else []:
        cmp = subprocess.run([bare, "--diff", "ours-%s.png" % s, "bare-%s.png" % s], cwd=r.work, capture_output=True,
                             text=True)
        same[s] = cmp.stdout.strip() if cmp.returncode == 0 else "not compared (%s)" % cmp.stderr.strip()

    m = {}  # measure -> list of values

    def add(key, value):
        m.setdefault(key, []).append(value)

    browser_note = browser_measure(args, m) if "browser" in groups else None
    lighthouse_note = lighthouse_measure(args, m) if "lighthouse" in groups else None
    for run in range(args.runs if native else 0):
        # Cold: the game's first start (after an update, and every start in the browser), each run
        # with an empty raster folder of its own. Warm: the shared folder, filled by the recording
        # runs above, as a player's second start is.
        for s in SCENES:
            if "start" in groups:
                # No picture written on either side: a PNG encoder's cost is neither program's start.
                first_ours = ["--headless", "--scene", s, "--seconds", "0"]
                for temp in ("cold", "warm"):
                    env = {"WRENCHY_CACHE_DIR": r.fresh_cache()} if temp == "cold" else None
                    o = rusage_run(r, [game, "--assets", assets] + first_ours, env=env)
                    b = rusage_run(r, [bare, "--trace", s + "-first.trace", "--assets", assets])
                    add(("start", temp, s, "ours"), (o["first"] - o["start"]) / 1e6)
                    add(("start", temp, s, "bare"), (b["first"] - b["start"]) / 1e6)
                    add(("rss", temp, s, "ours"), o["rss"] / 1024)
                    add(("rss", temp, s, "bare"), b["rss"] / 1024)
            if "cpu" in groups:
                o = rusage_run(r, [game, "--assets", assets, "--headless", "--scene", s, "--seconds", "2"])
                b = rusage_run(r, [bare, "--trace", s + ".trace", "--assets", assets, "--frames", str(o["frames"] + 1)])
                add(("cpu", s, "ours"), o["cpu"] / max(1, o["frames"]) / 1e6)
                add(("cpu", s, "bare"), b["cpu"] / max(1, b["frames"]) / 1e6)
            if window:
                for temp in ("cold", "warm"):
                    env = {"WRENCHY_CACHE_DIR": r.fresh_cache()} if temp == "cold" else None
                    o = rusage_run(r, [game, "--assets", assets, "--scene", s, "--seconds", "0"], env=env)
                    b = rusage_run(r, [bare, "--window", "--trace", s + "-first.trace", "--assets", assets])
                    add(("wstart", temp, s, "ours"), (o["first"] - o["start"]) / 1e6)
                    add(("wstart", temp, s, "bare"), (b["first"] - b["start"]) / 1e6)
                o = rusage_run(r, [game, "--assets", assets, "--scene", s, "--seconds", str(WINDOW_SECONDS)])
                b = rusage_run(r, [bare, "--window", "--trace", s + "-window.trace", "--assets", assets, "--seconds",
                                   str(WINDOW_SECONDS)])
                add(("wcpu", s, "ours"), o["cpu"] / max(1, o["frames"]) / 1e6)
                add(("wcpu", s, "bare"), b["cpu"] / max(1, b["frames"]) / 1e6)
        if "longest" in groups:
            # Warm as a player's later plays, cold as the first: every scene's pictures made afresh.
            for temp in ("cold", "warm"):
                env = {"WRENCHY_CACHE_DIR": r.fresh_cache()} if temp == "cold" else None
                o = rusage_run(r, [game, "--assets", assets, "--headless", "--script", os.path.join(assets, "scripts", "playthrough.txt"),
                                   "--seconds", "75"], env=env)
                for name, load_ns, frames, longest in o["loads"]:
                    add(("longest", temp, name), longest / 1e6)
                    add(("load", temp, name), load_ns / 1e6)
        for ls in LOGIC_SCENES if "logic" in groups else []:
            out = subprocess.run(["taskset", "-c", str(args.core), logic, "--assets", assets, "--frames", "120",
                                  "--scene", "scenes/%s.json" % ls], capture_output=True, text=True, check=True).stdout
            for line in out.splitlines():
                f = line.split()
                if f[:2] == ["logic", "copies"]:
                    add(("logic", ls, int(f[2]), "ours"), float(f[8]) / 1e3)
                    add(("logic", ls, int(f[2]), "floor"), float(f[10]) / 1e3)
        print("perf: run %d of %d done" % (run + 1, args.runs), file=sys.stderr)

    rows = []

    def ratio_row(label, key_ours, key_peer, unit, goal_text, limit, peer_name="bare"):
        so, sp = stats(m.get(key_ours, [])), stats(m.get(key_peer, []))
        if so is None or sp is None:
            return
        ratio = so[0] / sp[0] if sp[0] else float("inf")
        met = limit(so[0], sp[0], ratio)
        rows.append((label, fmt(so, unit), "%s: %s" % (peer_name, fmt(sp, unit)), "%.2f" % ratio, goal_text,
                     "met" if met else "missed"))

    for key, where in (("start", "headless"), ("wstart", "window")):
        for temp, goal in (("cold", 0.5), ("warm", 1.0)):
            for s in SCENES:
                ratio_row("start-up to the first frame, %s, %s cache (%s)" % (where, temp, s), (key, temp, s, "ours"),
                          (key, temp, s, "bare"), "ms", "<= %.1fx" % goal, lambda o, p, k, g=goal: k <= g)
    for temp in ("cold", "warm"):
        for s in SCENES:
            ratio_row("peak memory, headless, %s cache (%s)" % (temp, s), ("rss", temp, s, "ours"),
                      ("rss", temp, s, "bare"), "MiB", "<= 1.2x", lambda o, p, k: k <= 1.2)
    for s in SCENES:
        ratio_row("CPU per rendered frame, headless (%s)" % s, ("cpu", s, "ours"), ("cpu", s, "bare"), "ms",
                  "<= 1.1x", lambda o, p, k: k <= 1.1)
    for s in SCENES:
        ratio_row("CPU per frame, window (%s)" % s, ("wcpu", s, "ours"), ("wcpu", s, "bare"), "ms", "<= 1.1x",
                  lambda o, p, k: k <= 1.1)
    for key in sorted(k for k in m if k[0] == "longest"):
        so = stats(m[key])
        rows.append(("longest frame in the first second after loading %s, %s cache" % (key[2], key[1]), fmt(so, "ms"),
                     "budget: %.1f ms" % FRAME_BUDGET_MS, "%.2f" % (so[0] / FRAME_BUDGET_MS), "< 16.7 ms",
                     "met" if so[0] < FRAME_BUDGET_MS else "missed"))
    # The frame that loads a scene is not drawn, but the screen stands still while it runs.
    for key in sorted(k for k in m if k[0] == "load"):
        so = stats(m[key])
        rows.append(("the frame that loads %s, %s cache" % (key[2], key[1]), fmt(so, "ms"),
                     "budget: %.1f ms" % LOAD_BUDGET_MS, "%.2f" % (so[0] / LOAD_BUDGET_MS), "<= 33 ms",
                     "met" if so[0] <= LOAD_BUDGET_MS else "missed"))
    browser_rows(m, rows, ratio_row)
    lighthouse_rows(m, rows)
    for ls in LOGIC_SCENES:
        counts = sorted({k[2] for k in m if k[0] == "logic" and k[1] == ls})
        for n in counts:
            ratio_row("logic per frame, %dx the %s's objects" % (n, ls), ("logic", ls, n, "ours"),
                      ("logic", ls, n, "floor"), "us", "-", lambda o, p, k: True, peer_name="plain arrays")
            rows[-1] = rows[-1][:4] + ("-", "-")
        # Growth: t(n) ~ n^e from 100 to 1000 copies, on the medians; the floor's own for comparison.
        if 100 in counts and 1000 in counts:
            def exponent(side):
                lo, hi = statistics.median(m[("logic", ls, 100, side)]), statistics.median(m[("logic", ls, 1000, side)])
                return math.log(hi / lo) / math.log(10) if lo > 0 and hi > 0 else float("inf")
            e, ef = exponent("ours"), exponent("floor")
            rows.append(("logic growth from 100 to 1000 copies of the %s" % ls, "n^%.2f" % e,
                         "plain arrays: n^%.2f" % ef, "-", "<= n^1.1", "met" if e <= 1.1 else "missed"))

    head = ["Measure", "Ours, median (min..max)", "Peer, median (min..max)", "Ours / peer", "Goal", ""]
    lines = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    lines += ["| " + " | ".join(row) + " |" for row in rows]
    table = "\n".join(lines)
    notes = []
    if native:
        notes.append("%d runs, pinned to core %d; first frames compared pixel by pixel (differing pixels): %s." %
                     (args.runs, args.core, ", ".join("%s %s" % (s, same[s]) for s in SCENES)))
    if browser_note:
        notes.append(browser_note)
    if lighthouse_note:
        notes.append(lighthouse_note)
    if not window and "window" in groups:
        notes.append("No display: the window rows were not measured.")
    print(table)
    for n in notes:
        print(n)
    if args.write_doc:
        doc = os.path.join(ROOT, "docs", "performance.md")
        text = open(doc, encoding="utf-8").read() if os.path.exists(doc) else ""
        begin, end = "<!-- perf table begin -->", "<!-- perf table end -->"
        block = begin + "\n" + table + "\n\n" + "\n".join(notes) + "\n" + end
        if begin in text and end in text:
            text = text[:text.index(begin)] + block + text[text.index(end) + len(end):]
        else:
            text += "\n" + block + "\n"
        with open(doc, "w", encoding="utf-8") as f:
            f.write(text)
    os.chdir(ROOT)
    shutil.rmtree(r.work, ignore_errors=True)


if __name__ == "__main__":
    main()
