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

// One file of this build, as the table says it is: a server already holding the next build, or a
// half-copied one, fails the whole install and the build in use stays.
async function fetchChecked(name) {
  // no-cache: asked again of the server, which answers "not modified" when the browser has it.
  const response = await fetch(new URL(name, scope), { cache: 'no-cache' });
  if (!response.ok) throw new Error(name + ': HTTP ' + response.status);
  const body = await response.arrayBuffer();
  const got = hex(await crypto.subtle.digest('SHA-256', body));
  if (got !== build.files[name]) throw new Error(name + ' is not the file of build ' + build.version);
  const type = types[name.slice(name.lastIndexOf('.') + 1)] || 'application/octet-stream';
  return new Response(body, { headers: { 'Content-Type': type, 'Content-Length': String(body.byteLength) } });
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

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const key of await caches.keys())
      if (key.startsWith('wrenchy-') && key !== cacheName) await caches.delete(key);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (!url.href.startsWith(scope)) return;
  // The page under any query (?scene=story) is the one page; the rest by path.
  let name = url.pathname.slice(new URL(scope).pathname.length);
  if (request.mode === 'navigate' || name === '') name = 'index.html';
  if (!(name in build.files)) return;
  event.respondWith((async () => {
    const cache = await caches.open(cacheName);
    const hit = await cache.match(new URL(name, scope));
    return hit || fetch(request);
  })());
});
