// Lighthouse's mobile scores of the web build, for make perf: the page served as make serve does,
// audited in headless Chromium with Lighthouse's own phone and throttling (its defaults), once a
// run in a fresh profile. One JSON line a run on stdout: the three scores (0-100), the largest
// contentful paint and the total blocking time in ms, and what was found to be the largest paint.
// Usage: node bench/whole/lighthouse/scores.mjs BUILD_WEB_DIR [--runs N]
import lighthouse from 'lighthouse';
import * as chromeLauncher from 'chrome-launcher';
import { resolve } from 'node:path';
import { serve } from '../../../web/test/serve.mjs';

const dir = resolve(process.argv[2] || 'build-web');
const at = process.argv.indexOf('--runs');
const runs = at > 0 ? +process.argv[at + 1] : 1;
const server = await serve(dir, 0);
const url = `http://127.0.0.1:${server.address().port}/`;
const flags = ['--headless=new', '--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--ignore-gpu-blocklist',
  '--mute-audio'];
if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
try {
  for (let run = 0; run < runs; ++run) {
    const chrome = await chromeLauncher.launch({ chromePath: '/usr/bin/chromium', chromeFlags: flags });
    try {
      const result = await lighthouse(url, {
        port: chrome.port, output: 'json', logLevel: 'error',
        onlyCategories: ['performance', 'accessibility', 'best-practices'],
      });
      const lhr = result.lhr;
      const score = (c) => (lhr.categories[c].score === null ? null : Math.round(lhr.categories[c].score * 100));
      const audit = (a) => lhr.audits[a] || {};
      const element = audit('largest-contentful-paint-element').details?.items?.[0]?.items?.[0]?.node?.snippet ?? null;
      const failed = Object.values(lhr.audits)
        .filter((a) => a.score !== null && a.score < 1 && ['binary', 'numeric'].includes(a.scoreDisplayMode) && a.details?.type !== 'opportunity')
        .map((a) => a.id);
      console.log(JSON.stringify({
        run, version: lhr.lighthouseVersion, performance: score('performance'), accessibility: score('accessibility'),
        bestPractices: score('best-practices'), lcpMs: audit('largest-contentful-paint').numericValue ?? null,
        tbtMs: audit('total-blocking-time').numericValue ?? null, lcpElement: element,
        runtimeError: lhr.runtimeError?.code ?? audit('largest-contentful-paint').errorMessage ?? null, below: failed,
      }));
    } finally {
      await chrome.kill();
    }
  }
} finally {
  server.close();
}
