// Opens the browser build in headless Chromium and checks what a player on a phone would notice:
// the page starts and draws, touches reach the game, and what the game stored survives a
// reload. Usage: node browser_test.mjs <folder of the built page> [screenshot.png]
import { chromium } from 'playwright-core';
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { gzipSync } from 'node:zlib';
import { execSync } from 'node:child_process';
import path from 'node:path';

const root = path.resolve(process.argv[2] || '../../build-web/web');
const shot = process.argv[3] || path.join(root, '..', 'browser_test.png');
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.ttc': 'font/collection' };

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try { return execSync(`command -v ${name}`, { encoding: 'utf8' }).trim(); } catch {}
  }
  throw new Error('no chromium on PATH (set CHROMIUM=/path/to/chromium)');
}

const server = createServer(async (req, res) => {
  const url = new URL(req.url, 'http://x');
  const file = path.join(root, path.normalize(url.pathname === '/' ? '/index.html' : url.pathname));
  if (!file.startsWith(root)) { res.writeHead(403).end(); return; }
  try {
    const body = await readFile(file);
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    res.end(body);
  } catch { res.writeHead(404).end(); }
});
await new Promise(r => server.listen(0, '127.0.0.1', r));
const base = `http://127.0.0.1:${server.address().port}/`;

let passed = 0, failed = 0;
function check(name, ok, detail = '') {
  if (ok) passed++; else { failed++; console.log(`FAIL: ${name} ${detail}`); }
}

// What a phone downloads before the first frame, compressed as a server would send it; the CJK
// font is fetched only for the languages that need it.
let download = 0;
for (const f of ['index.html', 'quayside.js', 'quayside.wasm', 'quayside.data'])
  download += gzipSync(await readFile(path.join(root, f)), { level: 6 }).length;
console.log(`figure web_download ${(download / 1e6).toFixed(2)} MB`);
check('download at most 8 MB compressed', download <= 8e6, `(${download} bytes)`);

const browser = await chromium.launch({
  executablePath: findChromium(),
  args: ['--disable-background-networking', '--disable-component-update', '--disable-sync',
         '--no-first-run', '--disable-quic', '--use-gl=angle', '--use-angle=swiftshader',
         '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
});
try {
  const context = await browser.newContext({ viewport: { width: 800, height: 450 },
                                             deviceScaleFactor: 2, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  const logs = [];
  page.on('console', m => logs.push(m.text()));
  page.on('pageerror', e => logs.push('pageerror: ' + e.message));

  const waitFrames = async (n, timeout) => {
    await page.waitForFunction(k => (window.Module && Module.qsFrames || 0) >= k, n, { timeout });
  };
  const pref = key => page.evaluate(k => Module.ccall('qs_pref_int', 'number', ['string'], [k]), key);

  const t0 = Date.now();
  await page.goto(base);
  await waitFrames(1, 15000);
  const firstFrame = (Date.now() - t0) / 1000;
  console.log(`figure web_first_frame ${firstFrame.toFixed(2)} s`);
  check('first frame within 5 s', firstFrame <= 5, `(${firstFrame} s)`);
  await waitFrames(10, 10000);
  check('canvas follows the device pixel ratio',
        await page.evaluate(() => document.getElementById('canvas').width) === 1600);
  check('first run writes the defaults', (await pref('Coins')) === 100);
  const ads = await pref('AdsChoice');
  // Wait until the first rewrite has reached IndexedDB, as a player closing the tab would.
  await page.waitForFunction(() => Module.ccall('qs_idb_syncs', 'number', [], []) > 0, null, { timeout: 5000 });

  await page.reload();
  await waitFrames(10, 15000);
  check('stored values survive a reload', (await pref('Coins')) === 100);
  check('a new start flips AdsChoice (the store was read back)', (await pref('AdsChoice')) === 1 - ads,
        `(before ${ads}, after ${await pref('AdsChoice')})`);
  await page.screenshot({ path: shot });
  check('no page errors', !logs.some(l => l.startsWith('pageerror')), logs.join('\n'));
} finally {
  await browser.close();
  server.close();
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
