// Serves the built page from one folder (make serve, and the browser test), as a real host would:
// a file's gzipped copy beside it (FILE.gz, written by the build) goes to a browser that takes
// gzip, with Content-Encoding: gzip; every answer carries an ETag, so asking again for a file the
// browser already holds costs a "not modified".
import { createServer } from 'node:http';
import { createReadStream, statSync } from 'node:fs';
import { extname, join, resolve, sep } from 'node:path';
import { pathToFileURL } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
};

// Resolves to the listening server; port 0 picks a free one. host 0.0.0.0 serves the local network.
export function serve(folder, port = 0, host = '127.0.0.1') {
  const root = resolve(folder);
  const server = createServer((req, res) => {
    let path;
    try {
      path = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    } catch {
      res.writeHead(400).end('bad request');
      return;
    }
    if (path.endsWith('/')) path += 'index.html';
    const file = resolve(join(root, path));
    // Only files inside the folder, never a listing or a path that climbs out of it.
    if (!file.startsWith(root + sep)) {
      res.writeHead(403).end('forbidden');
      return;
    }
    let st;
    try {
      st = statSync(file);
      if (!st.isFile()) throw new Error('not a file');
    } catch {
      res.writeHead(404).end('not found');
      return;
    }
    const headers = { 'Content-Type': types[extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache' };
    let sent = file;
    const gz = gzipped(file, st);
    if (gz) {
      headers.Vary = 'Accept-Encoding';
      if (/\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
        sent = file + '.gz';
        st = gz;
        headers['Content-Encoding'] = 'gzip';
      }
    }
    headers.ETag = `"${st.size.toString(36)}-${Math.floor(st.mtimeMs).toString(36)}${sent === file ? '' : '-gz'}"`;
    if (req.headers['if-none-match'] === headers.ETag) {
      res.writeHead(304, headers).end();
      return;
    }
    headers['Content-Length'] = st.size;
    res.writeHead(200, headers);
    if (req.method === 'HEAD') return res.end();
    createReadStream(sent).pipe(res);
  });
  return new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(port, host, () => ok(server));
  });
}

// The gzipped copy's stat when there is one as new as the file itself (a stale one is ignored).
function gzipped(file, st) {
  try {
    const gz = statSync(file + '.gz');
    return gz.isFile() && gz.mtimeMs >= st.mtimeMs ? gz : null;
  } catch {
    return null;
  }
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const folder = process.argv[2] || 'build-web';
  const host = process.argv[4] || '127.0.0.1';
  const server = await serve(folder, Number(process.argv[3] || 8080), host);
  console.log(`serving ${resolve(folder)} at http://${host}:${server.address().port}/ (Ctrl+C stops)`);
}
