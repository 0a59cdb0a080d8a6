// Keeps the whole page on the device after the first visit, so the game starts without a network.
// Each build has its own cache, named by a version made from the files' contents; a new build is
// fetched whole and checked against its table before it takes over, and then the old cache goes,
// so a page never runs one build's script with another's program or data.
'use strict';
const build = /*BUILD*/null;
const cacheName = 'wrenchy-' + build.version;
const scope = new URL('./', self.location).href;
const types = { js: 'text/javascript', wasm: 'application/wasm', data: 'application/octet-stream', html: 'text/html; charset=utf-8',
  svg: 'image/svg+xml', png: 'image/png', webmanifest: 'application/manifest+json' };

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}

async function matchesTable(name, body) {
  return hex(await crypto.subtle.digest('SHA-256', body)) === build.files[name];
}

function keptResponse(name, body) {
  const type = types[name.slice(name.lastIndexOf('.') + 1)] || 'application/octet-stream';
  return new Response(body, { headers: { 'Content-Type': type, 'Content-Length': String(body.byteLength) } });
}

// One file of this build, as the table says it is: a server already holding the next build, or a
// half-copied one, fails the whole install and the build in use stays.
async function fetchChecked(name) {
  // no-cache: asked again of the server, which answers "not modified" when the browser has it.
  const response = await fetch(new URL(name, scope), { cache: 'no-cache' });
  if (!response.ok) throw new Error(name + ': HTTP ' + response.status);
  const body = await response.arrayBuffer();
  if (!(await matchesTable(name, body))) throw new Error(name + ' is not the file of build ' + build.version);
  return keptResponse(name, body);
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const names = Object.keys(build.files);
    const responses = await Promise.all(names.map(fetchChecked));
    const cache = await caches.open(cacheName);
    await Promise.all(names.map((name, i) => cache.put(new URL(name, scope), responses[i])));
  })().catch(async (e) => {
    await caches.delete(cacheName);  // nothing half-kept
    throw e;
  }));
});

// The page keeps its rasters in a database of its build (index.html): those of other builds go
// with their caches. A browser that cannot list its databases keeps them; no build reads another's.
async function dropOtherRasters() {
  if (!self.indexedDB || !indexedDB.databases) return;
  let names = [];
  try {
    names = (await indexedDB.databases()).map((d) => d.name);
  } catch (e) {
    return;
  }
  const ours = '/rasters-' + build.version;
  await Promise.all(names.filter((n) => n && n.startsWith('/rasters-') && n !== ours).map((n) => new Promise((done) => {
    const request = indexedDB.deleteDatabase(n);
    // Blocked by a page of the old build still open: the deletion waits for it, the worker does not.
    request.onsuccess = request.onerror = request.onblocked = () => done();
  })));
}

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const key of await caches.keys())
      if (key.startsWith('wrenchy-') && key !== cacheName) await caches.delete(key);
    await dropOtherRasters();
    await self.clients.claim();
  })());
});

// What the page is told when a file of this build can be had neither from the cache nor from the
// server: the page shows its problem screen, which offers to start over.
function reason(why) {
  return why.replace(/[^\x20-\x7e]/g, '?').slice(0, 200);
}
function refused(why) {
  return new Response(why, { status: 503, statusText: reason(why), headers: { 'Content-Type': 'text/plain; charset=utf-8' } });
}

// The page itself cannot be had: one of its own says so and starts over, since the problem screen
// is part of the page that is missing.
function refusedPage(why) {
  const text = (s) => s.replace(/[&<>"]/g, (c) => '&#' + c.charCodeAt(0) + ';');
  const page = '<!doctype html><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">' +
    '<title>Wrenchy</title><link rel="icon" href="data:,"><body style="margin: 0; min-height: 100vh; display: flex; ' +
    'flex-direction: column; align-items: center; justify-content: center; padding: 0 6vw; box-sizing: border-box; ' +
    'font-family: \'DejaVu Sans\', Verdana, sans-serif; text-align: center; color: #3b2a1a; ' +
    'background: linear-gradient(#8fd0f5 0 62%, #7cc45a 62% 100%)">' +
    '<h1 id="problem-title">Wrenchy could not start</h1><p id="problem-text">The copy of the game kept on this device ' +
    'is damaged, and a good one did not arrive (' + text(why) + ').</p>' +
    '<button id="problem-restart" style="font: inherit; font-weight: bold; font-size: 1.4em; color: #fff; ' +
    'padding: 0.5em 1.6em; border-radius: 999px; border: 4px solid #5a3a1e; background: linear-gradient(#ff6a4d, #d8321c)">' +
    'Start again</button>' +
    '<script>document.getElementById("problem-restart").onclick = async function () {' +
    'for (const k of await caches.keys()) if (k.startsWith("wrenchy-")) await caches.delete(k);' +
    'const r = await navigator.serviceWorker.getRegistration(); if (r) await r.unregister(); location.reload(); };</script>';
  return new Response(page, { status: 503, statusText: reason(why), headers: { 'Content-Type': 'text/html; charset=utf-8' } });
}

// A kept file is served only as the table names it. One that differs (the device's storage damaged
// it) or is missing is fetched again from the server and kept, if the server's is this build's;
// otherwise the start fails, and never runs another build's file.
async function serve(name) {
  const cache = await caches.open(cacheName);
  const key = new URL(name, scope);
  const hit = await cache.match(key);
  if (hit) {
    const body = await hit.arrayBuffer();
    if (await matchesTable(name, body)) return keptResponse(name, body);
    await cache.delete(key);
  }
  const fresh = await fetchChecked(name);
  await cache.put(key, fresh.clone());
  return fresh;
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (!url.href.startsWith(scope)) return;
  // The page under any query (?scene=story) is the one page; the rest by path.
  let name = url.pathname.slice(new URL(scope).pathname.length);
  if (request.mode === 'navigate' || name === '') name = 'index.html';
  if (!(name in build.files)) return;
  event.respondWith(serve(name).catch((e) => {
    const why = String(e && e.message || e);
    return name === 'index.html' ? refusedPage(why) : refused(why);
  }));
});
