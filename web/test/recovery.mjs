// A page that recovers from what goes wrong with the copy kept for offline, each on a copy of the
// page on a server of its own, in a fresh profile: a kept file damaged on the device is dropped and
// fetched again; a kept file gone missing is taken from the server only when it is this build's,
// and otherwise the start fails on the problem screen, whose Start again brings the server's build;
// a program that stops as it starts shows that screen too, not the loading bar for good.
import { execFileSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from './serve.mjs';
import { openPage, untilKept } from './app.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const source = resolve(here, '../..');
const otherScript = '\n;window.otherBuildRan = true;\n';

// The worker's table: the version and each file's SHA-256.
function tableOf(dir) {
  const worker = readFileSync(join(dir, 'sw.js'), 'utf8');
  return JSON.parse(worker.match(/const build = (\{[\s\S]*?\n\});/)[1]);
}

function repack(dir) {
  execFileSync('python3', [join(source, 'tools/web/pack_page.py'), join(source, 'web'), join(source, 'assets/images'), dir]);
}

// The bytes of the build list inside the packed assets, as the script's package table places them.
function buildListSpan(dir) {
  const script = readFileSync(join(dir, 'wrenchy.js'), 'utf8');
  const m = script.match(/"filename":"\/assets\/scenes\/build\.json","start":(\d+),"end":(\d+)/);
  if (!m) throw new Error('wrenchy.js names no /assets/scenes/build.json in its package');
  return { start: +m[1], end: +m[2] };
}

// The phase the page reaches within the time, or "loading" still.
async function phaseWithin(page, ms) {
  await page.waitForFunction(() => window.wrenchy && window.wrenchy.phase() !== 'loading', { timeout: ms, polling: 100 }).catch(() => {});
  return page.evaluate(() => window.wrenchy ? window.wrenchy.phase() : 'no page');
}

async function problemShown(page) {
  return page.evaluate(() => {
    const p = document.getElementById('problem'), b = document.getElementById('problem-restart');
    const r = b ? b.getBoundingClientRect() : { width: 0, height: 0 };
    return { visible: !!p && !p.hidden, restart: !!b && !b.hidden && r.width > 0 && r.height > 0,
      text: p ? p.innerText.replace(/\s+/g, ' ').trim() : '' };
  });
}

// The kept file's SHA-256, or null when the cache does not hold it.
async function keptHash(page, cacheName, name) {
  return page.evaluate(async (cacheName, name) => {
    const hit = await (await caches.open(cacheName)).match(name);
    if (!hit) return null;
    const digest = await crypto.subtle.digest('SHA-256', await hit.arrayBuffer());
    return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
  }, cacheName, name);
}

// Taps Start again on the problem screen and waits for the page it brings to run.
async function startAgain(v) {
  v.seen.errors.length = 0;
  const box = await v.page.evaluate(() => {
    const r = document.getElementById('problem-restart').getBoundingClientRect();
    return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
  });
  await Promise.all([v.page.waitForNavigation({ waitUntil: 'domcontentloaded', timeout: 60000 }), v.page.touchscreen.tap(box.x, box.y)]);
  return phaseWithin(v.page, 60000);
}

// One scenario: a copy of the page served apart, a fresh profile, cleaned up whatever happens.
async function onCopy(browser, dir, body) {
  const copy = mkdtempSync(join(tmpdir(), 'wrenchy-recover-'));
  const server = await serve(copy, 0);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const context = await browser.createBrowserContext();
  try {
    cpSync(dir, copy, { recursive: true, preserveTimestamps: true, filter: (f) => !f.includes('web-test') && !f.includes('/cmake') && !f.includes('/deps') });
    const visit = async () => {
      const v = await openPage(context);
      await v.page.goto(base, { waitUntil: 'domcontentloaded' });
      return v;
    };
    return await body({ copy, base, visit });
  } finally {
    await context.close();
    server.close();
    rmSync(copy, { recursive: true, force: true });
  }
}

// A kept file that the device's storage damaged (the packed assets, with a build list that no
// longer parses): the next start drops it, fetches it again and plays; the kept copy is whole.
export async function damagedKeptFile({ browser, dir, check }) {
  return onCopy(browser, dir, async ({ copy, visit }) => {
    const table = tableOf(copy);
    const cacheName = 'wrenchy-' + table.version;
    const first = await visit();
    check(await phaseWithin(first.page, 60000) === 'running', 'damaged kept file: the first visit does not run');
    await untilKept(first.page);
    const span = buildListSpan(copy);
    await first.page.evaluate(async (cacheName, at) => {
      const cache = await caches.open(cacheName);
      const hit = await cache.match('wrenchy.data');
      const bytes = new Uint8Array(await hit.arrayBuffer());
      bytes.set(new TextEncoder().encode('}}}} not a build list'), at);
      await cache.put('wrenchy.data', new Response(bytes, { headers: hit.headers }));
    }, cacheName, span.start);
    check(await keptHash(first.page, cacheName, 'wrenchy.data') !== table.files['wrenchy.data'], 'damaged kept file: the damage did not reach the cache');
    await first.page.close();

    const second = await visit();
    const phase = await phaseWithin(second.page, 60000);
    check(phase === 'running', `a damaged kept file left the next start in phase "${phase}" (${(await problemShown(second.page)).text})`);
    check(await keptHash(second.page, cacheName, 'wrenchy.data') === table.files['wrenchy.data'], 'after a damaged kept file the cache does not hold the build\'s own again');
    const errors = await second.page.evaluate(() => window.wrenchy.log().filter((l) => l.level === 'error').map((l) => l.text));
    check(errors.length === 0, `after a damaged kept file the game logged: ${errors.join('; ')}`);
    check(second.seen.errors.length === 0, `after a damaged kept file: ${second.seen.errors.join('; ')}`);
    return { version: table.version };
  });
}

// A kept file gone missing: fetched again when the server's is this build's; when the server
// already holds another build's, the start fails on the problem screen and never runs it, and
// Start again brings the server's whole build.
export async function missingKeptFile({ browser, dir, check }) {
  return onCopy(browser, dir, async ({ copy, visit }) => {
    const before = tableOf(copy).version;
    const cacheName = 'wrenchy-' + before;
    const drop = (page, name) => page.evaluate(async (cacheName, name) => (await caches.open(cacheName)).delete(name), cacheName, name);
    const first = await visit();
    check(await phaseWithin(first.page, 60000) === 'running', 'missing kept file: the first visit does not run');
    await untilKept(first.page);
    check(await drop(first.page, 'wrenchy.js'), 'missing kept file: the cache held no wrenchy.js to drop');
    await first.page.close();

    // The server still has this build: the file comes again, and is kept again.
    const second = await visit();
    const phase = await phaseWithin(second.page, 60000);
    check(phase === 'running', `a kept file gone missing, with this build on the server, left the start in phase "${phase}"`);
    check(await keptHash(second.page, cacheName, 'wrenchy.js') === tableOf(copy).files['wrenchy.js'], 'a kept file fetched again is not kept again');
    check(second.seen.errors.length === 0, `a kept file gone missing: ${second.seen.errors.join('; ')}`);
    check(await drop(second.page, 'wrenchy.js'), 'missing kept file: the cache held no wrenchy.js to drop the second time');
    await second.page.close();

    // Another build's script on the server, its table not yet written.
    writeFileSync(join(copy, 'wrenchy.js'), readFileSync(join(copy, 'wrenchy.js'), 'utf8') + otherScript);
    const third = await visit();
    const refused = await phaseWithin(third.page, 60000);
    const shown = await problemShown(third.page);
    check(!(await third.page.evaluate(() => !!window.otherBuildRan)), 'a kept file gone missing was taken from another build on the server');
    check(refused === 'failed' && shown.visible && shown.restart,
      `a kept file gone missing, another build on the server: phase "${refused}", ${shown.visible ? '' : 'no '}problem screen, ${shown.restart ? '' : 'no '}Start again`);

    // The server's build finished: Start again takes it whole, and keeps only it.
    repack(copy);
    const after = tableOf(copy).version;
    const again = shown.restart ? await startAgain(third) : 'not offered';
    check(again === 'running', `Start again after a refused file left the page in phase "${again}"`);
    if (again === 'running') {
      check(await third.page.evaluate(() => !!window.otherBuildRan), 'Start again did not bring the server\'s build');
      const kept = await untilKept(third.page);
      check(JSON.stringify(kept.keys) === JSON.stringify(['wrenchy-' + after]), `after Start again the caches are ${JSON.stringify(kept.keys)}, not only wrenchy-${after}`);
    }
    check(third.seen.errors.length === 0, `after Start again: ${third.seen.errors.join('; ')}`);
    return { versions: [before, after] };
  });
}

// A build whose program stops as it starts (its build list does not parse, and the table names
// it so): the problem screen with Start again, not the loading bar for good; once the server has
// a good build again, Start again plays it.
export async function stopsAtStart({ browser, dir, shots, check }) {
  return onCopy(browser, dir, async ({ copy, visit }) => {
    const good = readFileSync(join(copy, 'wrenchy.data'));
    const span = buildListSpan(copy);
    const bad = Buffer.from(good);
    bad.write('}}}} not a build list', span.start, 'latin1');
    writeFileSync(join(copy, 'wrenchy.data'), bad);
    repack(copy);
    const v = await visit();
    const phase = await phaseWithin(v.page, 60000);
    const shown = await problemShown(v.page);
    await v.page.screenshot({ path: join(shots, 'stopped-at-start.png') });
    check(phase === 'failed' && shown.visible && shown.restart,
      `a program that stops at start: phase "${phase}", ${shown.visible ? '' : 'no '}problem screen, ${shown.restart ? '' : 'no '}Start again`);
    check(shown.text.includes('build.json'), `the problem screen does not say what stopped the game: "${shown.text}"`);

    writeFileSync(join(copy, 'wrenchy.data'), good);
    repack(copy);
    const again = shown.restart ? await startAgain(v) : 'not offered';
    check(again === 'running', `Start again after a program that stopped at start: phase "${again}"`);
    check(v.seen.errors.length === 0, `after Start again: ${v.seen.errors.join('; ')}`);
    return { problem: shown.text };
  });
}

// The kept page itself damaged while the server already has another build's page: the worker
// answers with a page of its own that says so, and its Start again plays the server's build.
export async function damagedKeptPage({ browser, dir, check }) {
  return onCopy(browser, dir, async ({ copy, visit }) => {
    const cacheName = 'wrenchy-' + tableOf(copy).version;
    const first = await visit();
    check(await phaseWithin(first.page, 60000) === 'running', 'damaged kept page: the first visit does not run');
    await untilKept(first.page);
    await first.page.evaluate(async (cacheName) => {
      const cache = await caches.open(cacheName);
      const hit = await cache.match('index.html');
      const text = (await hit.text()).replace('<title>Wrenchy</title>', '<title>Wrenchy</title><!-- damaged -->');
      await cache.put('index.html', new Response(text, { headers: { 'Content-Type': 'text/html; charset=utf-8' } }));
    }, cacheName);
    await first.page.close();
    // The next build on its way to the server: its page is there, its table not yet.
    writeFileSync(join(copy, 'index.html'), readFileSync(join(copy, 'index.html'), 'utf8') + '\n<!-- the next build -->\n');
    writeFileSync(join(copy, 'wrenchy.js'), readFileSync(join(copy, 'wrenchy.js'), 'utf8') + otherScript);

    const second = await visit();
    const shown = await second.page.evaluate(() => ({
      title: document.getElementById('problem-title')?.textContent || '',
      restart: !!document.getElementById('problem-restart'),
      game: !!window.wrenchy,
    }));
    check(!shown.game && shown.title === 'Wrenchy could not start' && shown.restart,
      `a damaged kept page, another build's on the server: ${JSON.stringify(shown)}, not the worker's page with Start again`);
    repack(copy);
    const after = tableOf(copy).version;
    check(after !== cacheName.slice('wrenchy-'.length), 'damaged kept page: the next build kept the version');
    if (shown.restart) {
      second.seen.errors.length = 0;
      await Promise.all([second.page.waitForNavigation({ waitUntil: 'domcontentloaded', timeout: 60000 }), second.page.click('#problem-restart')]);
      const phase = await phaseWithin(second.page, 60000);
      check(phase === 'running', `Start again after a damaged kept page: phase "${phase}"`);
      const html = await second.page.evaluate(() => document.documentElement.outerHTML);
      check(html.includes(after), 'Start again after a damaged kept page did not bring the server\'s build');
      check(second.seen.errors.length === 0, `after Start again: ${second.seen.errors.join('; ')}`);
    }
    return { versions: [cacheName.slice('wrenchy-'.length), after] };
  });
}
