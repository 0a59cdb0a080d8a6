// The browser's frame rate, for make perf: the page on the same emulated phone as the browser test
// (2340 x 1080 device pixels, touch), started at each screen, beside a page that draws one sprite
// on a canvas of the same size (bench/whole/one_sprite.html), interleaved in one browser. For each
// page: the first frame (ms from navigation, the page's clock) with the page's marks of the start
// before it (wrenchy:fetched, wrenchy:runtime), every interval between the frames the page drew
// over SECONDS after a settling second, the game's own work in each and how many game frames it
// ran, and the GPU process's processor time per frame; the longest main-thread task from the
// files in (wrenchy:fetched) to a second after the first frame. One JSON line per page on stdout.
// Usage: node web/test/frames.mjs BUILD_WEB_DIR [--runs N] [--seconds S] [--scenes a,b] [--cover N,M] [--trace DIR]
//        [--second] [--throttle K]
//   --trace DIR writes Chromium's trace of each measured window (chrome://tracing, Perfetto).
//   --second also starts the title a second time in the profile of its first visit, as an
//   installed app starts again ("menu-second"): the worker's files, the kept rasters.
//   --throttle K slows the processor K times (Chromium's own emulation).
import puppeteer from 'puppeteer-core';
import { mkdirSync, readFileSync, readdirSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from './serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const option = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : fallback;
};
const dir = resolve(process.argv[2] || 'build-web');
const runs = +option('--runs', 1);
const seconds = +option('--seconds', 3);
const scenes = option('--scenes', 'menu,story,workshop,final,bath,garden').split(',').filter(Boolean);
const traceDir = option('--trace', null);
// --cover 1,2: the one-sprite page again with that many screens of drawn pixels over it.
const covers = option('--cover', '').split(',').filter(Boolean);
const settleMs = 1000;
const second = process.argv.includes('--second');
const throttle = +option('--throttle', 1);
// What the GPU process does with each frame, beside the page's own work.
const traceCategories = ['devtools.timeline', 'toplevel', 'gpu', 'gpu.angle', 'viz', 'cc', 'blink',
  'disabled-by-default-gpu.decoder', 'disabled-by-default-gpu.service', 'disabled-by-default-devtools.timeline'];

// The browser test's phone, and its way of starting Chromium.
const phone = {
  userAgent: 'Mozilla/5.0 (Linux; Android 14; Phone) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0 Mobile Safari/537.36',
  viewport: { width: 780, height: 360, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true },
};
const args = ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--ignore-gpu-blocklist',
  '--autoplay-policy=user-gesture-required', '--mute-audio', '--hide-scrollbars'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');

const game = await serve(dir, 0);
const bench = await serve(resolve(here, '../../bench/whole'), 0);
const gameBase = `http://127.0.0.1:${game.address().port}/`;
const spriteUrl = `http://127.0.0.1:${bench.address().port}/one_sprite.html`;
const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args });
if (traceDir) mkdirSync(traceDir, { recursive: true });

// The processor time of Chromium's GPU process (where SwiftShader draws the canvas and the page),
// in ms, from /proc: less swayed by a busy machine than the intervals are. null where unreadable.
function gpuProcess() {
  const browserPid = browser.process()?.pid;
  for (const pid of readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const cmd = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      if (!cmd.includes('--type=gpu-process')) continue;
      // Debian's chromium is a script that starts the browser: its pid is an ancestor.
      for (let up = parent(pid), n = 0; up > 1 && n < 4; up = parent(up), ++n) if (up === browserPid) return pid;
    } catch { /* gone meanwhile */ }
  }
  return null;
}
function parent(pid) {
  return +readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ')[1];
}
const ticksMs = 10;  // USER_HZ 100
function cpuMs(pid) {
  try {
    const f = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
    return (+f[11] + +f[12]) * ticksMs;
  } catch {
    return null;
  }
}

// Every main-thread task of 50 ms or more, from the page's first script on.
function watchLongTasks() {
  window.longTasks = [];
  try {
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) window.longTasks.push({ start: e.startTime, ms: e.duration });
    }).observe({ type: 'longtask', buffered: true });
  } catch { window.longTasks = null; }
}

// One page in a fresh profile (no kept files, no worker from an earlier visit).
async function measure(name, url, run) {
  const context = await browser.createBrowserContext();
  try {
    return await measureIn(context, name, url, run);
  } finally {
    await context.close();
  }
}

// The title as the app starts a second time: the first visit's worker keeps the files and its
// rasters are in the storage before the second start.
async function secondStart(run) {
  const context = await browser.createBrowserContext();
  try {
    const first = await context.newPage();
    await first.emulate(phone);
    await first.goto(gameBase, { waitUntil: 'domcontentloaded' });
    await first.waitForFunction(async () => {
      const s = window.wrenchy.rasterStorage && window.wrenchy.rasterStorage();
      return window.wrenchy.phase() !== 'loading' && !!navigator.serviceWorker.controller && (!s || !s.busy);
    }, { timeout: 120000, polling: 100 });
    await first.close();
    return await measureIn(context, 'menu-second', gameBase, run);
  } finally {
    await context.close();
  }
}

async function measureIn(context, name, url, run) {
  const page = await context.newPage();
  await page.emulate(phone);
  const cdp = await page.createCDPSession();
  if (throttle > 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate: throttle });
  await page.evaluateOnNewDocument(watchLongTasks);
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e.message || e)));
  await page.goto(url, { waitUntil: 'domcontentloaded' });
  await page.waitForFunction(() => window.wrenchy.phase() !== 'loading', { timeout: 120000, polling: 50 });
  const firstFrameMs = await page.evaluate(() => window.wrenchy.firstFrameMs());
  // What the start rasterised and read back from storage, up to about its first frame.
  const rastersAtFirst = await page.evaluate(() => window.wrenchy.state()?.rasters ?? null);
  // The start's steps on the same clock (the game's page marks them; the one-sprite page does not).
  const marks = await page.evaluate(() => Object.fromEntries(performance.getEntriesByType('mark').map((m) => [m.name, m.startTime])));
  const canvas = await page.evaluate(() => {
    const c = document.querySelector('canvas');
    return c ? [c.width, c.height] : null;
  });
  await new Promise((ok) => setTimeout(ok, settleMs));
  // From the files in (the one-sprite page has no such mark: from its start) to now.
  const longestTaskMs = await page.evaluate(() => {
    if (!window.longTasks) return null;
    const fetched = performance.getEntriesByName('wrenchy:fetched')[0];
    const from = fetched ? fetched.startTime : 0;
    return window.longTasks.filter((t) => t.start + t.ms >= from).reduce((a, t) => Math.max(a, t.ms), 0);
  });
  const longTasks = await page.evaluate(() => window.longTasks);
  const gpu = gpuProcess();
  const gpuFrom = gpu && cpuMs(gpu);
  const from = await page.evaluate(() => performance.now());
  if (traceDir) await page.tracing.start({ path: join(traceDir, `${name}-${run}.json`), categories: traceCategories });
  await new Promise((ok) => setTimeout(ok, seconds * 1000));
  if (traceDir) await page.tracing.stop();
  const frames = (await page.evaluate(() => window.wrenchy.frameTimes())).filter((f) => f.at >= from);
  const gpuTo = gpu && cpuMs(gpu);
  const state = await page.evaluate(() => window.wrenchy.state());
  await page.close();
  const intervals = [];
  for (let i = 1; i < frames.length; ++i) intervals.push(frames[i].at - frames[i - 1].at);
  return {
    page: name, run, firstFrameMs, longestTaskMs, longTasks, throttle, rastersAtFirst, marks, canvas, intervals,
    work: frames.map((f) => f.ms),
    // The game's refreshes only: how many game frames each ran (the one-sprite page has none).
    gameFrames: frames.filter((f) => typeof f.gameFrames === 'number').map((f) => f.gameFrames),
    gpuMsPerFrame: gpuFrom !== null && gpuTo !== null && frames.length > 1 ? (gpuTo - gpuFrom) / (frames.length - 1) : null,
    scene: state ? state.scene : null, errors,
  };
}

try {
  await measure('warm-up', spriteUrl, -1);  // the GPU process starts with the first page, not counted
  for (let run = 0; run < runs; ++run) {
    console.log(JSON.stringify(await measure('one-sprite', spriteUrl, run)));
    for (const n of covers) console.log(JSON.stringify(await measure(`one-sprite+${n}`, `${spriteUrl}?cover=${n}`, run)));
    for (const s of scenes) console.log(JSON.stringify(await measure(s, `${gameBase}?scene=${encodeURIComponent(s)}`, run)));
    if (second) console.log(JSON.stringify(await secondStart(run)));
  }
} finally {
  await browser.close();
  game.close();
  bench.close();
}
