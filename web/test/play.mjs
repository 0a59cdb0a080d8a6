// The web build on an emulated phone (landscape, 2340 x 1080 pixels at device scale 3, touch) in
// headless Chromium: the page's answers without WebAssembly or WebGL, the loading bar, then the
// whole game by touch from the title to the final screen, following assets/scripts/playthrough.txt
// (game seconds, world units) through the page's read-only hook, each task played until the game
// shows it done; twice, the second time with the processor throttled 4x, so it passes at any frame
// rate. Fails on any error line of the game, any console error or uncaught exception, a page that
// stays blank, a task not done in time, or a screen out of order. Then the settings and the
// stickers earned, each kept over a reload.
// Usage: node web/test/play.mjs BUILD_WEB_DIR [--docs DIR]   (screenshots go to BUILD_WEB_DIR/web-test)
import puppeteer from 'puppeteer-core';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from './serve.mjs';
import { colourCount, decodePng } from './png.mjs';
import * as app from './app.mjs';
import * as rasters from './rasters.mjs';
import * as recovery from './recovery.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const dir = resolve(process.argv[2] || 'build-web');
const docsAt = process.argv.indexOf('--docs');
const docs = docsAt > 0 ? resolve(process.argv[docsAt + 1]) : null;
const shots = join(dir, 'web-test');
rmSync(shots, { recursive: true, force: true });  // no picture or log of an earlier run left to mislead
mkdirSync(shots, { recursive: true });
const script = parseScript(readFileSync(join(here, '../../assets/scripts/playthrough.txt'), 'utf8'));

const phone = {
  userAgent: 'Mozilla/5.0 (Linux; Android 14; Phone) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0 Mobile Safari/537.36',
  viewport: { width: 780, height: 360, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true },
};
const sceneNames = { 0: 'menu', 1: 'story', 2: 'workshop', 3: 'final' };

// Each task of the playthrough begins with the tap that opens it and is done when the game shows
// it: the scene changes, the next task's button takes taps, the weld's trigger line is logged. A
// task that counts while the finger is held ("hold") keeps its finger down and plays its moves
// again until then, as a child on a slow phone rubs on until the tractor shines. The script's
// times are kept within a task; a task that took longer shifts the rest.
const tasks = {
  Play_Button: { done: (g) => g.scene === 1 },
  Next_Buttton: { done: (g) => g.scene === 2 },
  Washbutton: { done: (g) => g.enabled('Weldingbutton'), hold: true },
  Weldingbutton: { done: (g) => g.logged('Trigger '), hold: true },
  AirpumpButton: { done: (g) => g.enabled('EngineOilbutton') },
  EngineOilbutton: { done: (g) => g.enabled('Next_button') },
  Next_button: { done: (g) => g.scene === 3 },
};
// Game seconds a task may take past its script, enough for 10 frames a second (the wash counts a
// step a frame: 202 frames), and the wall-clock bound of any one wait.
const taskDeadline = 60;
const wallDeadlineMs = 180000;

let last = { x: 0, y: 0 };  // the finger's world point, where a move starts from
const problems = [];
function problem(text) {
  problems.push(text);
  console.error('web-test: ' + text);
}
function check(ok, text) {
  if (!ok) problem(text);
  return ok;
}

const server = await serve(dir, 0);
const base = `http://127.0.0.1:${server.address().port}/`;
const args = ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--ignore-gpu-blocklist',
  '--autoplay-policy=user-gesture-required', '--mute-audio', '--hide-scrollbars'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // Chromium refuses root otherwise
const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, args });
let report = {};
try {
  await missingFeatures();
  await loadingBar();
  // Once as the machine runs, once with the processor four times slower: both must pass.
  report = { normal: await playThrough(), throttled: await playThrough({ throttle: 4, name: 'throttled', pictures: false }) };
  await settingsKept();
  await stickersKept();
  // As an app on a phone: the download, installable, offline, a new build, held upright.
  const on = { browser, base, dir, shots, check };
  report.firstVisits = await app.firstVisits(on);
  report.offline = await app.installAndOffline(on);
  report.keptRasters = await rasters.keptRasters(on);
  report.newBuild = await app.newBuild(on);
  await app.turnThePhone(on);
  // What goes wrong with the kept copy, and a program that stops as it starts.
  report.recovery = {
    damaged: await recovery.damagedKeptFile(on),
    missing: await recovery.missingKeptFile(on),
    stopped: await recovery.stopsAtStart(on),
    damagedPage: await recovery.damagedKeptPage(on),
  };
  await gateHook();
} catch (e) {
  problem(e.stack || String(e));
} finally {
  await browser.close();
  server.close();
}
writeFileSync(join(shots, 'report.json'), JSON.stringify({ ...report, problems }, null, 2) + '\n');
if (problems.length) {
  console.error(`web-test: FAILED (${problems.length} problem${problems.length > 1 ? 's' : ''}); screenshots in ${shots}`);
  process.exit(1);
}
console.log(`web-test: passed; screenshots and report.json in ${shots}`);

// --- the parts -----------------------------------------------------------------------------

async function phonePage() {
  const page = await browser.newPage();
  await page.emulate(phone);
  const seen = { errors: [], requests: [] };
  page.on('console', (m) => { if (m.type() === 'error') seen.errors.push('console: ' + m.text()); });
  page.on('pageerror', (e) => seen.errors.push('uncaught: ' + (e.message || e)));
  page.on('requestfailed', (r) => seen.errors.push('request failed: ' + r.url() + ' ' + (r.failure()?.errorText || '')));
  page.on('request', (r) => seen.requests.push(new URL(r.url()).pathname));
  return { page, seen };
}

// Without WebAssembly, and without WebGL, the page says so and fetches none of the game.
async function missingFeatures() {
  const cases = [
    { lacks: 'WebAssembly', setup: () => { delete window.WebAssembly; } },
    {
      lacks: 'WebGL',
      setup: () => {
        const real = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
          return /webgl/i.test(kind) ? null : real.call(this, kind, ...rest);
        };
      },
    },
  ];
  for (const c of cases) {
    const { page, seen } = await phonePage();
    await page.evaluateOnNewDocument(c.setup);
    await page.goto(base, { waitUntil: 'load' });
    const shown = await page.evaluate(() => ({
      phase: window.wrenchy.phase(),
      visible: !document.getElementById('problem').hidden,
      text: document.getElementById('problem').innerText,
    }));
    check(shown.phase === 'missing' && shown.visible, `without ${c.lacks} the page is in phase "${shown.phase}", not showing its message`);
    check(shown.text.includes(c.lacks), `without ${c.lacks} the message does not name it: "${shown.text}"`);
    check(!seen.requests.some((p) => p.endsWith('.wasm') || p.endsWith('.data')), `without ${c.lacks} the page still fetched the game`);
    check(seen.errors.length === 0, `without ${c.lacks}: ${seen.errors.join('; ')}`);
    await page.screenshot({ path: join(shots, `missing-${c.lacks.toLowerCase()}.png`) });
    await page.close();
  }
}

// On a slow line the bar fills from empty to full while the files arrive.
async function loadingBar() {
  const { page, seen } = await phonePage();
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 20, downloadThroughput: 4e6, uploadThroughput: 1e6 });
  // Every value the bar takes, as the page sets it: the files now arrive in a fraction of a second
  // and the start that follows holds the page, so sampling from outside can miss the end.
  await page.evaluateOnNewDocument(() => {
    window.barValues = [];
    document.addEventListener('DOMContentLoaded', () => {
      const bar = document.getElementById('loading');
      new MutationObserver(() => window.barValues.push(+bar.getAttribute('aria-valuenow')))
        .observe(bar, { attributes: true, attributeFilter: ['aria-valuenow'] });
    });
  });
  await page.goto(base, { waitUntil: 'domcontentloaded' });
  let shot = false;
  for (let i = 0; i < 400; ++i) {
    const v = await page.evaluate(() => ({ phase: window.wrenchy.phase(), now: +document.getElementById('loading').getAttribute('aria-valuenow') }));
    if (v.phase !== 'loading') break;
    if (!shot && v.now >= 40) {
      shot = true;
      await page.screenshot({ path: join(shots, 'loading.png') });
      if (docs) await page.screenshot({ path: join(docs, 'web-loading.jpg'), type: 'jpeg', quality: 82, clip: { x: 0, y: 0, width: 780, height: 360, scale: 0.5 } });
    }
    await sleep(25);
  }
  await page.waitForFunction(() => window.wrenchy.phase() === 'running', { timeout: 60000 });
  const values = await page.evaluate(() => window.barValues);
  check(values.length > 3, `the loading screen showed for only ${values.length} samples`);
  check(values.every((v, i) => i === 0 || v >= values[i - 1]), `the loading bar went backwards: ${values.join(' ')}`);
  check(values.some((v) => v > 0 && v < 100), `the loading bar never showed a part loaded: ${values.slice(0, 20).join(' ')}`);
  check(Math.max(...values) >= 99, `the loading bar stopped at ${Math.max(...values)}%`);
  check(seen.errors.length === 0, `loading: ${seen.errors.join('; ')}`);
  await page.close();
}

// The hook says that the grown-ups' gate is up, never what it asks. Only a page started with
// ?test-hooks, which only tests set, also hands out its answer: typed, it leaves the game for the
// store page (the tab's opening is caught here). Without it the cross closes the gate.
async function gateHook() {
  for (const testHooks of [false, true]) {
    const name = testHooks ? 'the gate with ?test-hooks' : 'the gate';
    const { page, seen } = await phonePage();
    await page.evaluateOnNewDocument(() => {
      window.openedTabs = [];
      window.open = (url) => { window.openedTabs.push(String(url)); return null; };
    });
    await page.goto(base + (testHooks ? '?test-hooks' : ''), { waitUntil: 'load' });
    await page.waitForFunction(() => window.wrenchy.phase() === 'running', { timeout: 60000, polling: 50 });
    const tapKey = async (key) => {
      const p = await page.evaluate((k) => window.wrenchy.pressPoint(k), key);
      if (!check(p, `${name}: no "${key}" to tap`)) throw new Error(`no ${key}`);
      await page.touchscreen.tap(p.x, p.y);
      await sleep(120);
    };
    // The title's buttons have come in by 9 s (its entry takes 8.5).
    await page.waitForFunction(() => window.wrenchy.state().time >= 9, { timeout: 60000, polling: 50 });
    await tapKey('More_Button');
    const up = await page.waitForFunction(() => window.wrenchy.state().gate, { timeout: 20000, polling: 50 }).then(() => true, () => false);
    if (!check(up, `${name}: More did not open the gate`)) { await page.close(); continue; }
    const gate = await page.evaluate(() => window.wrenchy.state().gate);
    const keys = Object.keys(gate).sort().join(',');
    if (!testHooks) {
      check(keys === 'open' && gate.open === true, `${name}: the hook hands out ${JSON.stringify(gate)}, not only that it is open`);
      const told = await page.evaluate(() => window.wrenchy.log().filter((l) => /gate.*Type /.test(l.text)).map((l) => l.text));
      check(told.length === 0, `${name}: the page's log says what the gate asks: ${told.join('; ')}`);
      await tapKey('Gate/Close');
    } else {
      check(keys === 'answer,open' && /^[0-9]{3}$/.test(gate.answer), `${name}: the hook hands out ${JSON.stringify(gate)}`);
      for (const digit of String(gate.answer)) await tapKey('Gate/' + digit);
      const tabs = await page.waitForFunction(() => window.openedTabs.length > 0 && window.openedTabs, { timeout: 10000, polling: 50 })
        .then((h) => h.jsonValue(), () => []);
      check(tabs.length === 1 && tabs[0].includes('/store/apps/'), `${name}: the right answer opened ${JSON.stringify(tabs)}, not the store page`);
    }
    const closed = await page.waitForFunction(() => !window.wrenchy.state().gate && !window.wrenchy.state().paused, { timeout: 10000, polling: 50 })
      .then(() => true, () => false);
    check(closed, `${name}: the gate is still up`);
    if (!testHooks) check(await page.evaluate(() => window.openedTabs.length) === 0, `${name}: the cross opened a tab`);
    const errors = await page.evaluate(() => window.wrenchy.log().filter((l) => l.level === 'error').map((l) => l.text));
    check(errors.length === 0, `${name}: the game logged ${errors.join('; ')}`);
    check(seen.errors.length === 0, `${name}: ${seen.errors.join('; ')}`);
    await page.close();
  }
}

async function playThrough({ throttle = 1, name = 'normal', pictures = true } = {}) {
  const { page, seen } = await phonePage();
  if (throttle > 1) {
    // As a slow phone or a small machine: Chromium's own throttling, which taskset cannot give.
    const cdp = await page.createCDPSession();
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: throttle });
  }
  // Headless Chromium lets any page start sound. The web's rule, which phones keep, lets sound
  // start only after a gesture, and a touch counts only when the finger lifts (touchend), not
  // when it lands. The page runs here under that rule.
  await page.evaluateOnNewDocument(() => {
    let gestured = false;
    const counts = (e) => e.type === 'touchend' || e.type === 'keydown' || e.type === 'mousedown' ||
      (e.type === 'pointerup' && e.pointerType !== 'mouse') || (e.type === 'pointerdown' && e.pointerType === 'mouse');
    for (const t of ['touchend', 'keydown', 'mousedown', 'pointerup', 'pointerdown'])
      window.addEventListener(t, (e) => { if (e.isTrusted && counts(e)) gestured = true; }, true);
    const Real = window.AudioContext;
    window.AudioContext = class extends Real {
      constructor(...args) {
        super(...args);
        super.suspend();
      }
      resume() {
        return gestured ? super.resume() : new Promise(() => {});  // as the browser: it waits, silent
      }
    };
  });
  const t0 = Date.now();
  await page.goto(base, { waitUntil: 'load' });
  try {
    await page.waitForFunction(() => window.wrenchy.phase() === 'running', { timeout: 60000, polling: 50 });
  } catch {
    await page.screenshot({ path: join(shots, `stuck-${name}.png`) });
    throw new Error(`${name}: no first frame within 60 s (phase "${await page.evaluate(() => window.wrenchy.phase())}")`);
  }
  const firstFrameMs = await page.evaluate(() => window.wrenchy.firstFrameMs());
  const navToLoadMs = Date.now() - t0;
  check(await page.evaluate(() => window.wrenchy.audioState()) === 'suspended', `${name}: sound runs before the first touch`);

  const hook = () => page.evaluate(() => window.wrenchy.state());
  const scenes = [];
  // A full-screen test ad holds the game (its time stands still) until it is closed by a tap,
  // as a player closes it; the script's game times are unaffected.
  const ads = [];
  const closeAd = async (s) => {
    await sleep(600);  // seen, as a player sees it before the close button
    if (!ads.length && pictures) await page.screenshot({ path: join(shots, 'ad.png') });
    const p = await page.evaluate(() => window.wrenchy.dismissPoint());
    if (!check(p, `${name}: ${s.time.toFixed(2)} s: the game is held but nothing offers to end it`)) throw new Error('stuck under an ad');
    // A finger of its own: one already on a tool stays down (the drag it held is played again).
    const finger = await page.touchscreen.touchStart(p.x, p.y);
    await sleep(50);
    await finger.end();
    ads.push({ scene: s.scene, time: s.time });
    for (let i = 0; i < 100 && (await hook()).paused; ++i) await sleep(20);
  };
  const note = async () => {
    let s = await hook();
    for (let n = 0; s.paused; ++n) {
      if (!check(n < 5, `${name}: ${s.time.toFixed(2)} s: an ad does not close when its button is tapped`)) throw new Error('stuck under an ad');
      await closeAd(s);
      s = await hook();
    }
    if (s && scenes[scenes.length - 1] !== s.scene) scenes.push(s.scene);
    return s;
  };
  const untilTime = async (t) => {
    for (;;) {
      const s = await note();
      if (s.time >= t) return s;
      await sleep(Math.min(15, Math.max(2, (t - s.time) * 1000 - 20)));
    }
  };
  // What the game shows now, for the tasks' conditions.
  const game = async () => {
    const s = await note();
    const g = await page.evaluate((names) => ({
      buttons: Object.fromEntries(names.map((n) => [n, window.wrenchy.button(n)])),
      log: window.wrenchy.log().map((l) => l.text),
    }), Object.keys(tasks));
    return {
      ...s,
      enabled: (n) => !!(g.buttons[n] && g.buttons[n].enabled),
      logged: (text) => g.log.some((l) => l.startsWith(text)),
    };
  };
  // Waits, in game seconds, until cond holds; false at the deadline.
  const until = async (cond, seconds) => {
    const wallEnd = Date.now() + wallDeadlineMs;
    const end = (await note()).time + seconds;
    for (;;) {
      const g = await game();
      if (cond(g)) return true;
      if (g.time >= end || Date.now() >= wallEnd) return false;
      await sleep(15);
    }
  };
  const screens = [];
  const screenshot = async (shot) => {
    const file = join(shots, `${shot}${pictures ? '' : '-' + name}.png`);
    const png = await page.screenshot({ path: file });
    const img = decodePng(Buffer.from(png));
    const colours = colourCount(img);
    check(img.width === 2340 && img.height === 1080, `${name}: ${shot}: the screenshot is ${img.width}x${img.height}, not the phone's 2340x1080`);
    check(colours > 40, `${name}: ${shot}: the screen looks blank (${colours} colours)`);
    if (docs && pictures) await page.screenshot({ path: join(docs, `web-${shot}.jpg`), type: 'jpeg', quality: 82, clip: { x: 0, y: 0, width: 780, height: 360, scale: 0.5 } });
    screens.push({ name: shot, scene: (await hook()).scene, colours });
  };
  // Screenshots just before the taps that leave each screen, when its choreography has settled.
  const shotBefore = { Play_Button: 'menu', Next_Buttton: 'story', Next_button: 'workshop' };

  const touch = async (x, y, how) => {
    const p = await page.evaluate((x, y) => window.wrenchy.worldToScreen(x, y), x, y);
    await (how === 'start' ? page.touchscreen.touchStart(p.x, p.y) : page.touchscreen.touchMove(p.x, p.y));
  };
  const move = async (ev) => {
    const from = last, start = (await note()).time;
    for (;;) {
      const now = (await note()).time;
      const k = ev.seconds > 0 ? Math.min(1, (now - start) / ev.seconds) : 1;
      await touch(from.x + (ev.x - from.x) * k, from.y + (ev.y - from.y) * k, 'move');
      if (k >= 1) break;
      await sleep(8);
    }
    last = { x: ev.x, y: ev.y };
  };

  let offset = 0;  // game seconds the tasks so far took past the script
  let task = null, held = [], firstTouch = true;
  let pressed = null, adsAtPress = 0;  // the drag's press, and the ads seen when it began
  // An ad that came up while a finger held a tool took the drag away: lift it and drag again.
  const dragAgainAfterAd = async () => {
    if (!pressed || ads.length === adsAtPress) return;
    await page.touchscreen.touchEnd();
    await touch(pressed.x, pressed.y, 'start');
    last = { x: pressed.x, y: pressed.y };
    adsAtPress = ads.length;
    for (const m of held) await move(m);
  };
  const taskTimes = [];
  const finish = async () => {
    if (!task) return;
    const ok = await until(task.rule.done, taskDeadline);
    const at = (await note()).time;
    taskTimes.push({ task: task.object, from: task.at, done: ok ? at : null });
    if (!check(ok, `${name}: the task of ${task.object} was not done ${taskDeadline} game seconds after its script ended (scene ${(await note()).scene})`)) {
      await page.screenshot({ path: join(shots, `stuck-${name}.png`) });
      const log = await page.evaluate(() => window.wrenchy.log());
      writeFileSync(join(shots, `log-${name}.txt`), log.map((l) => `${l.time.toFixed(3)}\t${l.level}\t${l.text}`).join('\n') + '\n');
      throw new Error(`${task.object} not done`);
    }
  };
  for (const ev of script) {
    if (ev.verb === 'tap' && tasks[ev.object]) {
      await finish();
      const now = (await note()).time;
      offset = Math.max(offset, now - ev.time);
      if (!check(await until((g) => g.enabled(ev.object), taskDeadline), `${name}: ${ev.object} never took taps`)) throw new Error('stuck');
      task = { object: ev.object, rule: tasks[ev.object] };
      held = [];
    }
    const s = await untilTime(ev.time + offset);
    if (ev.verb === 'tap') {
      if (shotBefore[ev.object]) await screenshot(shotBefore[ev.object]);
      if (task && task.object === ev.object) task.at = s.time;
      // An ad that comes up under the finger takes the tap: tap again while the button still waits.
      for (let tries = 0; tries < 3; ++tries) {
        const p = await page.evaluate((n) => window.wrenchy.pressPoint(n), ev.object);
        if (!check(p, `${name}: ${ev.time} s: no "${ev.object}" to tap in scene ${s.scene}`)) break;
        const before = ads.length;
        await page.touchscreen.touchStart(p.x, p.y);
        await untilTime((await hook()).time + 0.001);  // held for one frame, as the script's tap
        await page.touchscreen.touchEnd();
        await note();
        if (ads.length === before || !tasks[ev.object] || !(await game()).enabled(ev.object)) break;
      }
    } else if (ev.verb === 'press') {
      await touch(ev.x, ev.y, 'start');
      last = { x: ev.x, y: ev.y };
      pressed = { x: ev.x, y: ev.y };
      adsAtPress = ads.length;
    } else if (ev.verb === 'move') {
      await move(ev);
      held.push(ev);
    } else if (ev.verb === 'release') {
      await dragAgainAfterAd();
      if (task && task.rule.hold) {
        const began = (await note()).time;
        const wallEnd = Date.now() + wallDeadlineMs;
        while (!task.rule.done(await game()) && (await note()).time - began < taskDeadline && Date.now() < wallEnd && held.length) {
          for (const m of held) await move(m);
          await dragAgainAfterAd();
        }
        offset += Math.max(0, (await note()).time - began);
      }
      await page.touchscreen.touchEnd();
      pressed = null;
    }
    if (firstTouch) {
      firstTouch = false;
      await sleep(100);
      check(await page.evaluate(() => window.wrenchy.audioState()) === 'running', `${name}: sound is still held back after the first touch`);
    }
  }
  await finish();
  const s = await note();
  if (check(s.scene === 3, `${name}: the run ended in scene ${s.scene}, not on the final screen`)) {
    // The final screen's captions and buttons come 3 s in.
    await untilTime(s.time + 4.5);
    await screenshot('final');
  }
  check(JSON.stringify(scenes) === '[0,1,2,3]', `${name}: screens in the order ${scenes.map((i) => sceneNames[i] ?? i).join(', ')}, not menu, story, workshop, final`);

  const log = await page.evaluate(() => window.wrenchy.log());
  writeFileSync(join(shots, `log-${name}.txt`), log.map((l) => `${l.time.toFixed(3)}\t${l.level}\t${l.text}`).join('\n') + '\n');
  for (const l of log.filter((l) => l.level === 'error')) problem(`${name}: game error at ${l.time.toFixed(3)} s: ${l.text}`);
  const errorCount = await page.evaluate(() => window.wrenchy.errorCount());
  if (errorCount > log.filter((l) => l.level === 'error').length) problem(`${name}: ${errorCount} error lines in the game's log, some before the last lines it keeps`);
  const nowhere = await page.evaluate(() => [window.wrenchy.worldToScreen(NaN, 0), window.wrenchy.worldToScreen(0, Infinity)]);
  check(nowhere[0] === null && nowhere[1] === null, `${name}: worldToScreen of a point that is not finite answers ${JSON.stringify(nowhere)}, not null`);
  for (const e of seen.errors) problem(`${name}: ${e}`);

  // Measured, never judged here: the page's first frame and the story's frame times.
  const frames = await page.evaluate(() => window.wrenchy.frameTimes());
  const story = frames.filter((f) => f.scene === 1);
  // Game frames are 1/60 s at any refresh: how many each refresh ran (none on an early one).
  const ran = {};
  for (const f of frames) ran[f.gameFrames] = (ran[f.gameFrames] || 0) + 1;
  check(frames.every((f) => Number.isInteger(f.gameFrames) && f.gameFrames >= 0 && f.gameFrames <= 4),
    `${name}: a refresh ran a count of game frames outside 0 to 4: ${JSON.stringify(ran)}`);
  const gaps = story.slice(1).map((f, i) => f.at - story[i].at);
  const figures = {
    cpuThrottling: throttle,
    firstFrameMs: Math.round(firstFrameMs),
    navigationToRunningMs: navToLoadMs,
    storyFrames: story.length,
    storyWorkMs: { median: quantile(story.map((f) => f.ms), 0.5), p95: quantile(story.map((f) => f.ms), 0.95) },
    storyFrameIntervalMs: { median: quantile(gaps, 0.5), p95: quantile(gaps, 0.95) },
    gameFramesPerRefresh: ran,
    tasks: taskTimes,
    adsClosed: ads,
    perScene: Object.fromEntries([0, 1, 2, 3].map((i) => {
      const f = frames.filter((x) => x.scene === i);
      const g = f.slice(1).map((x, k) => x.at - f[k].at);
      return [sceneNames[i], { frames: f.length, intervalMedianMs: quantile(g, 0.5), intervalP95Ms: quantile(g, 0.95) }];
    })),
    screens,
  };
  await page.close();
  const wash = taskTimes.find((t) => t.task === 'Washbutton');
  console.log(`web-test (${name}): ${ads.length} test ads closed by touch (${ads.map((a) => sceneNames[a.scene]).join(', ')}); ` +
    `the wash took ${wash && wash.done ? (wash.done - wash.from).toFixed(1) : '?'} game s; ` +
    `workshop frame interval ${figures.perScene.workshop.intervalMedianMs?.toFixed(1)} ms median`);
  console.log(`web-test (${name}): first frame ${figures.firstFrameMs} ms after navigation; story: ${story.length} frames, ` +
    `work ${figures.storyWorkMs.median.toFixed(2)} ms median (p95 ${figures.storyWorkMs.p95.toFixed(2)}), ` +
    `frame interval ${figures.storyFrameIntervalMs.median.toFixed(2)} ms median (p95 ${figures.storyFrameIntervalMs.p95.toFixed(2)})`);
  console.log(`web-test (${name}): game frames per refresh over ${frames.length} refreshes: ` +
    Object.keys(ran).sort((a, b) => a - b).map((k) => `${k}: ${ran[k]} (${(100 * ran[k] / frames.length).toFixed(1)}%)`).join(', '));
  return figures;
}

// The parents' corner in the page: past the gate both switches go off, and after a reload the
// game starts with them off, read back from the browser's own storage. A profile of its own, so
// that no other part meets the switches off.
async function settingsKept() {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const { errors, running, tap } = await asPhone(page, 'settings');
  const settings = async () => (await page.evaluate(() => window.wrenchy.state())).settings;
  try {
    await page.goto(base + '?test-hooks', { waitUntil: 'load' });
    await running();
    const first = await settings();
    check(first && first.music && first.sounds, `settings: a first visit starts with ${JSON.stringify(first)}, not both on`);
    await tap('Parents_Button');
    await answerGate(page, tap);
    const inCorner = await page.waitForFunction(() => window.wrenchy.state().sceneName === 'parents', { timeout: 30000 })
      .then(() => true, () => false);
    if (!check(inCorner, 'settings: the gate did not lead to the parents\' corner')) throw new Error('no corner');
    await page.screenshot({ path: join(shots, 'parents.png') });
    await tap('Music_Switch');
    await tap('Sounds_Switch');
    await page.waitForFunction(() => !window.wrenchy.state().settings.music && !window.wrenchy.state().settings.sounds, { timeout: 10000 })
      .catch(() => {});
    const off = await settings();
    check(off && !off.music && !off.sounds, `settings: after both switches the game has ${JSON.stringify(off)}`);

    await page.reload({ waitUntil: 'load' });
    await running();
    const kept = await settings();
    check(kept && !kept.music && !kept.sounds, `settings: after a reload the game has ${JSON.stringify(kept)}, not both off`);
    const odd = await page.evaluate(() => window.wrenchy.log().filter((l) => l.level !== 'info').map((l) => l.text));
    check(odd.length === 0, `settings: after the reload the game logged: ${odd.join('; ')}`);
    for (const e of errors) problem(`settings: ${e}`);
    console.log(`web-test: the switches were kept over a reload (${JSON.stringify(kept)})`);
  } finally {
    await context.close();
  }
}

// The stickers the playthroughs earned (every task of the workshop and the whole repair) are in
// the browser's storage: a new page of the same profile has them, each once, and so does a
// reload; the parents' corner clears them, and they stay cleared over a reload.
async function stickersKept() {
  const page = await browser.newPage();
  const { errors, running, tap } = await asPhone(page, 'stickers');
  const kept = async () => (await page.evaluate(() => window.wrenchy.state())).stickers;
  const repair = ['wash', 'weld', 'pump', 'oil', 'repair'];
  try {
    await page.goto(base + '?test-hooks', { waitUntil: 'load' });
    await running();
    const opened = await kept();
    check(JSON.stringify(opened) === JSON.stringify(repair), `stickers: a new page has ${JSON.stringify(opened)}, not ${JSON.stringify(repair)}`);
    await page.reload({ waitUntil: 'load' });
    await running();
    const reloaded = await kept();
    check(JSON.stringify(reloaded) === JSON.stringify(repair), `stickers: after a reload the game has ${JSON.stringify(reloaded)}`);
    await tap('Stickers_Button');
    const onBoard = await page.waitForFunction(() => window.wrenchy.state().sceneName === 'stickers', { timeout: 30000 })
      .then(() => true, () => false);
    if (check(onBoard, 'stickers: the title\'s board button did not lead to the board')) {
      await new Promise((r) => setTimeout(r, 1500));
      await page.screenshot({ path: join(shots, 'stickers.png') });
      await tap('Home_button');
      await page.waitForFunction(() => window.wrenchy.state().scene === 0, { timeout: 30000 }).catch(() => {});
    }
    await tap('Parents_Button');
    await answerGate(page, tap);
    const inCorner = await page.waitForFunction(() => window.wrenchy.state().sceneName === 'parents', { timeout: 30000 })
      .then(() => true, () => false);
    if (!check(inCorner, 'stickers: the gate did not lead to the parents\' corner')) throw new Error('no corner');
    await tap('Stickers_Clear');
    await page.waitForFunction(() => window.wrenchy.state().stickers.length === 0, { timeout: 10000 }).catch(() => {});
    await page.reload({ waitUntil: 'load' });
    await running();
    const cleared = await kept();
    check(cleared && cleared.length === 0, `stickers: cleared, then reloaded, the game has ${JSON.stringify(cleared)}`);
    const odd = await page.evaluate(() => window.wrenchy.log().filter((l) => l.level !== 'info').map((l) => l.text));
    check(odd.length === 0, `stickers: after the reload the game logged: ${odd.join('; ')}`);
    for (const e of errors) problem(`stickers: ${e}`);
    console.log(`web-test: the repair's stickers were kept over a reload (${JSON.stringify(reloaded)}) and cleared`);
  } finally {
    await page.close();
  }
}

// As a grown-up answers the gate: the page started with ?test-hooks hands the test its answer,
// and the keys it names are tapped.
async function answerGate(page, tap) {
  const answer = await page.waitForFunction(() => { const g = window.wrenchy.state().gate; return g && g.answer; },
    { timeout: 10000, polling: 50 }).then((h) => h.jsonValue(), () => null);
  if (!check(/^[0-9]{3}$/.test(answer || ''), `the gate did not open, or hands out no answer (${answer})`)) throw new Error('no gate');
  for (const d of answer) await tap(`Gate/${d}`);
}

// A page as the phone the test plays on: its errors kept, a wait for the game to run, and a tap
// on a named thing (`label` names the part of the test in what a failed tap says).
async function asPhone(page, label) {
  await page.emulate(phone);
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push('console: ' + m.text()); });
  page.on('pageerror', (e) => errors.push('uncaught: ' + (e.message || e)));
  const running = () => page.waitForFunction(() => window.wrenchy.phase() === 'running', { timeout: 60000, polling: 50 });
  const tap = async (name) => {
    const p = await page.evaluate((n) => window.wrenchy.pressPoint(n), name);
    if (!check(p, `${label}: no "${name}" to tap`)) throw new Error(`no ${name}`);
    await page.touchscreen.tap(p.x, p.y);
  };
  return { errors, running, tap };
}

// --- helpers -------------------------------------------------------------------------------

function parseScript(text) {
  const events = [];
  text.split('\n').forEach((raw, i) => {
    const line = raw.replace(/#.*/, '').trim();
    if (!line) return;
    const [t, verb, ...rest] = line.split(/\s+/);
    const ev = { time: Number(t), verb, line: i + 1 };
    if (verb === 'tap') ev.object = rest.join(' ');
    else if (verb === 'press' || verb === 'move') [ev.x, ev.y, ev.seconds] = rest.map(Number);
    else if (verb !== 'release') throw new Error(`playthrough.txt:${i + 1}: unknown verb "${verb}"`);
    if (!Number.isFinite(ev.time) || ((verb === 'press' || verb === 'move') && !(Number.isFinite(ev.x) && Number.isFinite(ev.y))))
      throw new Error(`playthrough.txt:${i + 1}: bad line "${raw}"`);
    if (verb === 'move' && !Number.isFinite(ev.seconds)) ev.seconds = 0;
    events.push(ev);
  });
  return events;
}

function quantile(values, q) {
  if (!values.length) return NaN;
  const v = [...values].sort((a, b) => a - b);
  return v[Math.min(v.length - 1, Math.floor(q * v.length))];
}

function sleep(ms) {
  return new Promise((ok) => setTimeout(ok, ms));
}
