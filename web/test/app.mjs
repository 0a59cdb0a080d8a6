// The web build as an app on a phone, in headless Chromium: what the first visit downloads and
// how long the title takes on loopback and on an 8 Mbit/s line, Chromium's own installability
// check, a second visit with the network cut that plays to the story, a new build taking over
// from the old one whole, kept rasters included (and a half-copied one not at all), and the
// picture asking to turn a phone held upright. Each part takes the browser, the page's address and the test's check().
import { execFileSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync, statSync, unlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from './serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const source = resolve(here, '../..');
// The whole page, gzipped as sent, at most this: twice as fast to the title as the 4.06 MB before.
export const pageLimit = 2.0e6;
// 8 Mbit/s down, 2 up, 40 ms each way: a middling mobile line.
const slowLine = { offline: false, latency: 40, downloadThroughput: 1e6, uploadThroughput: 0.25e6 };
const offline = { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 };
const landscape = { width: 780, height: 360, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true };
const portrait = { width: 360, height: 780, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: false };
const desktopUpright = { width: 600, height: 900, deviceScaleFactor: 1, isMobile: false, hasTouch: false, isLandscape: false };
const userAgent = 'Mozilla/5.0 (Linux; Android 14; Phone) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0 Mobile Safari/537.36';
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

// A page of its own in the context, watched for errors and for the bytes it received.
export async function openPage(context, viewport = landscape, line = null) {
  const page = await context.newPage();
  await page.setUserAgent(userAgent);
  await page.setViewport(viewport);
  const seen = { errors: [], bytes: 0, fromWorker: 0, requests: 0 };
  page.on('console', (m) => { if (m.type() === 'error') seen.errors.push('console: ' + m.text()); });
  page.on('pageerror', (e) => seen.errors.push('uncaught: ' + (e.message || e)));
  page.on('requestfailed', (r) => seen.errors.push('request failed: ' + r.url() + ' ' + (r.failure()?.errorText || '')));
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: false });
  cdp.on('Network.responseReceived', (e) => { if (e.response.fromServiceWorker) seen.fromWorker++; });
  cdp.on('Network.loadingFinished', (e) => { seen.bytes += e.encodedDataLength; seen.requests++; });
  if (line) await cdp.send('Network.emulateNetworkConditions', line);
  return { page, seen, cdp };
}

async function untilRunning(page, timeout = 60000) {
  await page.waitForFunction(() => window.wrenchy.phase() !== 'loading', { timeout });
  return page.evaluate(() => window.wrenchy.phase());
}

async function gameTime(page) {
  return page.evaluate(() => window.wrenchy.state()?.time ?? -1);
}

// The worker of this origin has its build's files in its cache and controls the page.
export async function untilKept(page) {
  await page.waitForFunction(async () => {
    const reg = await navigator.serviceWorker.getRegistration();
    return !!(reg && reg.active && reg.active.state === 'activated' && navigator.serviceWorker.controller);
  }, { timeout: 60000, polling: 100 });
  return page.evaluate(async () => {
    const keys = await caches.keys();
    const files = [];
    for (const k of keys) for (const r of await (await caches.open(k)).keys()) files.push(new URL(r.url).pathname);
    return { keys, files };
  });
}

// The bytes the server sends for each file the worker keeps: its gzipped copy where there is one.
export function sentSizes(dir) {
  const worker = readFileSync(join(dir, 'sw.js'), 'utf8');
  const table = JSON.parse(worker.match(/const build = (\{[\s\S]*?\n\});/)[1]);
  const sizes = {};
  for (const f of [...Object.keys(table.files), 'sw.js']) {
    let size = statSync(join(dir, f)).size;
    try { size = statSync(join(dir, f + '.gz')).size; } catch { /* sent as it is */ }
    sizes[f] = size;
  }
  return { version: table.version, sizes, total: Object.values(sizes).reduce((a, b) => a + b, 0) };
}

// First visits in fresh profiles: on loopback, then on the slow line. The first frame is counted
// from navigation (the page's clock) and the bytes are what the browser received until then.
export async function firstVisits({ browser, base, dir, check }) {
  const sent = sentSizes(dir);
  check(sent.total <= pageLimit, `the page sends ${sent.total} bytes gzipped, over the ${pageLimit} limit`);
  const figures = { sentBytes: sent.total, sentPerFile: sent.sizes };
  for (const [name, line] of [['loopback', null], ['8 Mbit/s', slowLine]]) {
    const context = await browser.createBrowserContext();
    const { page, seen } = await openPage(context, landscape, line);
    await page.goto(base, { waitUntil: 'domcontentloaded' });
    const phase = await untilRunning(page, 120000);
    const ms = await page.evaluate(() => window.wrenchy.firstFrameMs());
    const bytes = seen.bytes;
    check(phase === 'running', `first visit (${name}): the page is in phase "${phase}"`);
    check(bytes > 0 && bytes <= pageLimit, `first visit (${name}): ${bytes} bytes received before the title, over the ${pageLimit} limit`);
    check(seen.errors.length === 0, `first visit (${name}): ${seen.errors.join('; ')}`);
    figures[name] = { firstFrameMs: Math.round(ms), bytes };
    console.log(`web-test: first visit on ${name}: first frame after ${(ms / 1000).toFixed(2)} s, ${bytes} bytes`);
    await context.close();
  }
  return figures;
}

// Installable as Chromium judges it, and after that first visit a second one with the network cut
// that plays from the title to the story.
// Chromium judges no page of a private profile installable: this runs in the browser's own, from
// a clean slate for the page's origin.
export async function installAndOffline({ browser, base, shots, check }) {
  const context = browser.defaultBrowserContext();
  {
    const first = await openPage(context);
    await first.cdp.send('Storage.clearDataForOrigin', { origin: new URL(base).origin, storageTypes: 'all' });
    await first.page.goto(base, { waitUntil: 'domcontentloaded' });
    await untilRunning(first.page);
    const kept = await untilKept(first.page);
    check(kept.keys.length === 1 && kept.keys[0].startsWith('wrenchy-'), `the worker keeps the caches ${JSON.stringify(kept.keys)}`);
    for (const f of ['/', '/wrenchy.js', '/wrenchy.wasm', '/wrenchy.data', '/manifest.webmanifest'])
      check(kept.files.includes(f === '/' ? '/index.html' : f), `the worker does not keep ${f}: ${kept.files.join(' ')}`);
    const manifest = await first.cdp.send('Page.getAppManifest');
    check((manifest.errors || []).length === 0, `manifest errors: ${JSON.stringify(manifest.errors)}`);
    const { installabilityErrors } = await first.cdp.send('Page.getInstallabilityErrors');
    check(installabilityErrors.length === 0, `not installable: ${JSON.stringify(installabilityErrors)}`);
    check(first.seen.errors.length === 0, `first visit: ${first.seen.errors.join('; ')}`);
    await first.page.close();

    const second = await openPage(context, landscape, offline);
    await second.page.goto(base, { waitUntil: 'domcontentloaded' });
    const phase = await untilRunning(second.page);
    check(phase === 'running', `offline the page is in phase "${phase}"`);
    if (phase === 'running') {
      await second.page.waitForFunction(() => window.wrenchy.state().time >= 2.0, { timeout: 30000 });
      const p = await second.page.evaluate(() => window.wrenchy.pressPoint('Play_Button'));
      check(p, 'offline: no Play_Button on the title');
      if (p) await second.page.touchscreen.tap(p.x, p.y);
      const story = await second.page.waitForFunction(() => window.wrenchy.state().scene === 1, { timeout: 30000 })
        .then(() => true, () => false);
      check(story, 'offline: Play did not lead to the story');
      // On into the story's first sounds: each clip found, and timed as its WAV.
      await second.page.waitForFunction(() => window.wrenchy.state().time >= 6, { timeout: 60000 }).catch(() => {});
      const odd = await second.page.evaluate(() => window.wrenchy.log().filter((l) => l.level !== 'info').map((l) => l.text));
      check(odd.length === 0, `offline the game logged: ${odd.join('; ')}`);
      await second.page.screenshot({ path: join(shots, 'offline-story.png') });
    }
    check(second.seen.fromWorker >= 4, `offline: only ${second.seen.fromWorker} files came from the worker`);
    check(second.seen.errors.length === 0, `offline: ${second.seen.errors.join('; ')}`);
    const offlineFirstFrameMs = Math.round(await second.page.evaluate(() => window.wrenchy.firstFrameMs()));
    await second.page.close();
    return { offlineFirstFrameMs };
  }
}

// A copy of the page on a server of its own: a new build there replaces the kept one whole at the
// next start; a half-copied build (a file that is not the one its table names) is not kept at all.
export async function newBuild({ browser, dir, check }) {
  const copy = mkdtempSync(join(tmpdir(), 'wrenchy-page-'));
  const server = await serve(copy, 0);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const context = await browser.createBrowserContext();
  try {
    cpSync(dir, copy, { recursive: true, preserveTimestamps: true, filter: (f) => !f.includes('web-test') && !f.includes('/cmake') && !f.includes('/deps') });
    const before = sentSizes(copy).version;
    const visit = async () => {
      const v = await openPage(context);
      await v.page.goto(base, { waitUntil: 'domcontentloaded' });
      const phase = await untilRunning(v.page);
      check(phase === 'running', `new build: the page is in phase "${phase}"`);
      return v;
    };
    const first = await visit();
    await untilKept(first.page);
    await first.page.waitForFunction(() => window.wrenchy.rasterStorage().writes > 0 && !window.wrenchy.rasterStorage().busy,
      { timeout: 30000, polling: 100 });

    // The next build: another script, packed anew.
    const marker = '\n// the next build\n';
    writeFileSync(join(copy, 'wrenchy.js'), readFileSync(join(copy, 'wrenchy.js'), 'utf8') + marker);
    execFileSync('python3', [join(source, 'tools/web/pack_page.py'), join(source, 'web'), join(source, 'assets/images'), copy]);
    const after = sentSizes(copy).version;
    check(after !== before, `a changed script kept the version ${before}`);
    const state = await updateOutcome(first.page);
    check(state === 'installed', `the next build's worker ended "${state}", not waiting to take over`);
    const meanwhile = await first.page.evaluate(() => caches.keys());
    check(meanwhile.includes('wrenchy-' + before), `while the old build runs its cache went: ${meanwhile}`);
    check(first.seen.errors.length === 0, `new build, first visit: ${first.seen.errors.join('; ')}`);
    await first.page.close();

    const second = await visit();
    const kept = await untilKept(second.page);
    check(JSON.stringify(kept.keys) === JSON.stringify(['wrenchy-' + after]),
      `after the next build the caches are ${JSON.stringify(kept.keys)}, not only wrenchy-${after}`);
    const script = await second.page.evaluate(async () => (await (await caches.match('wrenchy.js')).text()).slice(-40));
    check(script.endsWith(marker), 'the kept script is not the next build\'s');
    const html = await second.page.evaluate(() => document.documentElement.outerHTML);
    check(html.includes(after), 'the page shown is not the next build\'s');
    // The old build's rasters went with its cache.
    const rasters = await second.page.evaluate(async () => (await indexedDB.databases()).map((d) => d.name).filter((n) => n.startsWith('/rasters-')));
    check(JSON.stringify(rasters) === JSON.stringify(['/rasters-' + after]), `after the next build the kept rasters are ${JSON.stringify(rasters)}`);

    // A build half copied to the server: its table names a data file the server does not have.
    writeFileSync(join(copy, 'wrenchy.js'), readFileSync(join(copy, 'wrenchy.js'), 'utf8') + marker);
    execFileSync('python3', [join(source, 'tools/web/pack_page.py'), join(source, 'web'), join(source, 'assets/images'), copy]);
    writeFileSync(join(copy, 'wrenchy.data'), Buffer.concat([readFileSync(join(copy, 'wrenchy.data')), Buffer.from([0])]));
    unlinkSync(join(copy, 'wrenchy.data.gz'));
    const broken = await updateOutcome(second.page);
    check(broken === 'redundant', `a half-copied build's worker ended "${broken}", not refused`);
    const still = await second.page.evaluate(() => caches.keys());
    check(JSON.stringify(still) === JSON.stringify(['wrenchy-' + after]), `after a half-copied build the caches are ${JSON.stringify(still)}`);
    check(second.seen.errors.length === 0, `new build, second visit: ${second.seen.errors.join('; ')}`);
    return { versions: [before, after] };
  } finally {
    await context.close();
    server.close();
    rmSync(copy, { recursive: true, force: true });
  }
}

// Asks the browser to look for a new worker and waits for how its install ends.
async function updateOutcome(page) {
  return page.evaluate(async () => {
    const reg = await navigator.serviceWorker.getRegistration();
    await reg.update().catch(() => {});
    const w = reg.installing || reg.waiting;
    if (!w) return 'none';
    return new Promise((ok) => {
      const done = () => { if (w.state !== 'installing') ok(w.state); };
      w.addEventListener('statechange', done);
      done();
    });
  });
}

// Held upright a phone shows the picture over the paused game; turned, the game goes on, and the
// first touch asks for the whole screen. A desktop window of the same shape shows nothing of it,
// and a click there leaves the window as it is.
export async function turnThePhone({ browser, base, shots, check }) {
  const context = await browser.createBrowserContext();
  try {
    const { page, seen } = await openPage(context, portrait);
    await page.goto(base, { waitUntil: 'domcontentloaded' });
    await untilRunning(page);
    const shown = () => page.evaluate(() => {
      const t = document.getElementById('turn');
      const r = t.getBoundingClientRect();
      return !t.hidden && r.width > 0 && r.height > 0;
    });
    check(await shown(), 'held upright the phone shows no picture asking to turn it');
    const t0 = await gameTime(page);
    await sleep(600);
    const t1 = await gameTime(page);
    check(t1 === t0, `held upright the game went on from ${t0} to ${t1} s`);
    await page.screenshot({ path: join(shots, 'portrait.png') });
    await page.setViewport(landscape);
    await page.waitForFunction(() => document.getElementById('turn').hidden, { timeout: 5000 }).catch(() => {});
    check(!(await shown()), 'turned on its side the phone still shows the picture');
    await sleep(600);
    const t2 = await gameTime(page);
    check(t2 > t1, `turned on its side the game stays at ${t1} s`);
    // The first touch asks for the whole screen (headless Chromium grants it; the lock it refuses).
    const spot = await page.evaluate(() => window.wrenchy.worldToScreen(0, 3));
    await page.touchscreen.tap(spot.x, spot.y);
    const full = await page.waitForFunction(() => !!document.fullscreenElement, { timeout: 5000 }).then(() => true, () => false);
    check(full, 'the first touch on a phone did not ask for the full screen');
    check(seen.errors.length === 0, `turning the phone: ${seen.errors.join('; ')}`);
    await page.close();

    const desk = await openPage(context, desktopUpright);
    await desk.page.setUserAgent((await browser.userAgent()).replace('Headless', ''));
    await desk.page.goto(base, { waitUntil: 'domcontentloaded' });
    await untilRunning(desk.page);
    const d0 = await gameTime(desk.page);
    await sleep(600);
    const deskShown = await desk.page.evaluate(() => !document.getElementById('turn').hidden);
    check(!deskShown, 'an upright desktop window shows the picture asking to turn the phone');
    const deskSpot = await desk.page.evaluate(() => window.wrenchy.worldToScreen(0, 3));
    await desk.page.mouse.click(deskSpot.x, deskSpot.y);
    await sleep(300);
    check(!(await desk.page.evaluate(() => !!document.fullscreenElement)), 'a click in a desktop window took the full screen');
    check((await gameTime(desk.page)) > d0, 'an upright desktop window holds the game');
    check(desk.seen.errors.length === 0, `desktop window: ${desk.seen.errors.join('; ')}`);
  } finally {
    await context.close();
  }
}
