// The rasters the page keeps in the browser's storage: the first visit rasterises and keeps them,
// a reload rasterises nothing and draws the same pixels, a damaged kept raster (cut short, or a
// byte changed) is made again and replaced. (A new build's worker drops the old build's: app.mjs.)
// Each visit stops the game on its first frame, so that two visits' screens can be compared.
import { decodePng } from './png.mjs';
import { openPage, sentSizes } from './app.mjs';

// Holds the game on the frame that ends the loading screen: the page's own onFirstFrame, then a
// pause of the main loop (the emscripten script assigns Module again; it is wrapped once).
function holdFirstFrame() {
  let held = null;
  Object.defineProperty(window, 'Module', {
    configurable: true,
    get() { return held; },
    set(m) {
      if (m && m !== held && typeof m.onFirstFrame === 'function' && !m.heldAtFirst) {
        const first = m.onFirstFrame;
        m.heldAtFirst = true;
        m.onFirstFrame = function () {
          first.apply(this, arguments);
          m.pauseMainLoop();
        };
      }
      held = m;
    },
  });
}

async function visit(context, url) {
  const v = await openPage(context);
  await v.page.evaluateOnNewDocument(holdFirstFrame);
  await v.page.goto(url, { waitUntil: 'domcontentloaded' });
  await v.page.waitForFunction(() => window.wrenchy.phase() !== 'loading', { timeout: 120000 });
  // What the first frame wrote reaches the storage before the next visit opens it.
  await v.page.waitForFunction(() => !window.wrenchy.rasterStorage().busy, { timeout: 30000, polling: 100 });
  const shot = decodePng(Buffer.from(await v.page.screenshot()));
  const at = await v.page.evaluate(() => ({ phase: window.wrenchy.phase(), state: window.wrenchy.state(),
    storage: window.wrenchy.rasterStorage() }));
  return { ...v, shot, ...at };
}

// The kept rasters by name, with their sizes; `change` may alter them in place first.
async function keptEntries(page, folder, change = null) {
  return page.evaluate((folder, change) => new Promise((done, fail) => {
    const open = indexedDB.open(folder);
    open.onerror = () => fail(new Error('cannot open ' + folder));
    open.onsuccess = () => {
      const db = open.result;
      const tx = db.transaction(['FILE_DATA'], 'readwrite');
      const store = tx.objectStore('FILE_DATA');
      const entries = {};
      const cursor = store.openCursor();
      cursor.onsuccess = () => {
        const c = cursor.result;
        if (!c) return;
        const name = String(c.key).split('/').pop();
        if (name.endsWith('.rgba')) {
          entries[name] = c.value.contents.length;
          const how = change && change[name];
          if (how === 'cut') c.update({ ...c.value, contents: c.value.contents.slice(0, c.value.contents.length >> 1) });
          if (how === 'byte') {
            const bytes = c.value.contents.slice();
            bytes[bytes.length >> 1] ^= 0x5a;
            c.update({ ...c.value, contents: bytes });
          }
        }
        c.continue();
      };
      tx.oncomplete = () => { db.close(); done(entries); };
      tx.onerror = () => fail(tx.error);
    };
  }), folder, change);
}

function differing(a, b) {
  if (a.width !== b.width || a.height !== b.height) return Infinity;
  let n = 0;
  for (let i = 0; i < a.rgba.length; i += 4) {
    for (let k = 0; k < 3; ++k) {
      if (a.rgba[i + k] !== b.rgba[i + k]) {
        ++n;
        break;
      }
    }
  }
  return n;
}

export async function keptRasters({ browser, base, dir, check }) {
  const context = await browser.createBrowserContext();
  const url = base + '?seed=3';
  const figures = {};
  try {
    const first = await visit(context, url);
    const folder = '/rasters-' + sentSizes(dir).version;
    check(first.phase === 'running', `kept rasters, first visit: the page is in phase "${first.phase}"`);
    check(first.storage.folder === folder, `kept rasters: the page keeps them in ${first.storage.folder}, not ${folder}`);
    check(first.state.rasters.made > 0 && first.state.rasters.read === 0,
      `kept rasters, first visit: ${JSON.stringify(first.state.rasters)}, not all made`);
    const kept = await keptEntries(first.page, folder);
    const names = Object.keys(kept);
    check(names.length === first.state.rasters.made,
      `kept rasters: ${names.length} kept after the first visit made ${first.state.rasters.made}`);
    await first.page.close();

    const again = await visit(context, url);
    check(again.state.rasters.made === 0 && again.state.rasters.read === names.length,
      `kept rasters, reload: ${JSON.stringify(again.state.rasters)}, not all ${names.length} read back`);
    const moved = differing(first.shot, again.shot);
    check(moved === 0, `kept rasters, reload: ${moved} pixels differ from the first visit's first frame`);
    check(again.seen.errors.length === 0 && first.seen.errors.length === 0, `kept rasters: ${[...first.seen.errors, ...again.seen.errors].join('; ')}`);
    figures.made = first.state.rasters.made;
    figures.bytes = Object.values(kept).reduce((a, b) => a + b, 0);

    // The two largest damaged, each its own way: made again, and kept whole again.
    const largest = names.sort((a, b) => kept[b] - kept[a]).slice(0, 2);
    await keptEntries(again.page, folder, { [largest[0]]: 'cut', [largest[1]]: 'byte' });
    await again.page.close();
    const mended = await visit(context, url);
    check(mended.state.rasters.made === 2 && mended.state.rasters.read === names.length - 2,
      `kept rasters, two damaged: ${JSON.stringify(mended.state.rasters)}, not those two made again`);
    const after = await keptEntries(mended.page, folder);
    for (const n of largest) check(after[n] === kept[n], `kept rasters: the damaged ${n} is kept as ${after[n]} bytes, not ${kept[n]}`);
    check(differing(first.shot, mended.shot) === 0, 'kept rasters: the damaged rasters made again draw other pixels');
    check(mended.seen.errors.length === 0, `kept rasters, damaged: ${mended.seen.errors.join('; ')}`);
    await mended.page.close();
    return figures;
  } finally {
    await context.close();
  }
}

