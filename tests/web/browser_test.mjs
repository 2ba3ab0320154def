// Opens the browser build in headless Chromium and checks what a player on a phone would notice:
// the page starts and draws, touches reach the game, what the game stored survives a reload, it
// installs and starts again offline, sound waits for the first tap, a CJK language has its font
// from the start, and a browser without WebGL2 gets a page saying so. Usage: node browser_test.mjs <folder of the built page> [screenshot.png]
import { chromium } from 'playwright-core';
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { gzipSync, inflateSync } from 'node:zlib';
import { execSync } from 'node:child_process';
import path from 'node:path';
import { touchControlsOnPhone } from './touch_controls.mjs';

const root = path.resolve(process.argv[2] || '../../build-web/web');
const shot = process.argv[3] || path.join(root, '..', 'browser_test.png');
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.ttc': 'font/collection',
                '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.jpg': 'image/jpeg' };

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
  // The precompressed copy when the browser takes its encoding, as scripts/web-serve does.
  const accepts = req.headers['accept-encoding'] || '';
  const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                    'Vary': 'Accept-Encoding', 'Cache-Control': 'no-cache' };
  for (const [enc, ext] of [['br', '.br'], ['gzip', '.gz']]) {
    if (!accepts.includes(enc)) continue;
    try {
      const body = await readFile(file + ext);
      res.writeHead(200, { ...headers, 'Content-Encoding': enc });
      res.end(body);
      return;
    } catch {}
  }
  try {
    const body = await readFile(file);
    res.writeHead(200, headers);
    res.end(body);
  } catch { res.writeHead(404).end(); }
});
await new Promise(r => server.listen(0, '127.0.0.1', r));
const base = `http://127.0.0.1:${server.address().port}/`;

// The raw scanlines of a PNG (filter bytes included): enough to tell how much of two
// screenshots of the same size differs.
function pngScanlines(buf) {
  const parts = [];
  for (let off = 8; off < buf.length;) {
    const len = buf.readUInt32BE(off), type = buf.toString('ascii', off + 4, off + 8);
    if (type === 'IDAT') parts.push(buf.subarray(off + 8, off + 8 + len));
    off += 12 + len;
  }
  return inflateSync(Buffer.concat(parts));
}
function differingFraction(a, b) {
  const x = pngScanlines(a), y = pngScanlines(b);
  if (x.length !== y.length) return 1;
  let d = 0;
  for (let i = 0; i < x.length; i++) if (Math.abs(x[i] - y[i]) > 8) d++;
  return d / x.length;
}

let passed = 0, failed = 0;
function check(name, ok, detail = '') {
  if (ok) passed++; else { failed++; console.log(`FAIL: ${name} ${detail}`); }
}

// What a phone downloads before the menu's first frame, as the server sends it (the build's
// brotli copies); the CJK font is fetched only for the languages that need it.
let download = 0;
for (const f of ['index.html', 'quayside.js', 'quayside.wasm', 'quayside.data']) {
  let size;
  try { size = (await readFile(path.join(root, f + '.br'))).length; }
  catch { size = gzipSync(await readFile(path.join(root, f)), { level: 9 }).length; }
  download += size;
}
let gzipped = 0;
for (const f of ['index.html', 'quayside.js', 'quayside.wasm', 'quayside.data'])
  gzipped += gzipSync(await readFile(path.join(root, f)), { level: 9 }).length;
// Browsers take brotli only over https; a plain-http server sends the gzip copies.
console.log(`figure web_download ${(download / 1e6).toFixed(2)} MB (gzip ${(gzipped / 1e6).toFixed(2)} MB)`);
check('menu download at most 2 MB compressed', download <= 2e6, `(${download} bytes)`);
const manifest = JSON.parse(await readFile(path.join(root, 'manifest.webmanifest'), 'utf8'));
check('the manifest names the game, full screen, landscape, with icons',
      manifest.name === 'Quayside' && manifest.display === 'fullscreen' &&
      manifest.orientation === 'landscape' && manifest.icons.some(i => i.sizes === '512x512'));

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

  // A second tab on the same store is told the game is open elsewhere and never starts, so it
  // cannot write over the first one's progress.
  const second = await context.newPage();
  await second.goto(base);
  await second.waitForFunction(() => window.Module && Module.qsSecondTab === true, null, { timeout: 8000 });
  check('a second tab is told the game is open elsewhere', (await second.textContent('#status')).includes('already open'));
  await second.waitForTimeout(500);
  check('a second tab does not start the game', await second.evaluate(() => !Module.qsFrames && !Module.calledRun));
  await second.close();
  // Hiding the page saves the folder at once.
  const syncsBefore = await page.evaluate(() => Module.ccall('qs_idb_syncs', 'number', [], []));
  await page.evaluate(() => window.dispatchEvent(new Event('pagehide')));
  await page.waitForFunction(n => Module.ccall('qs_idb_syncs', 'number', [], []) > n, syncsBefore, { timeout: 5000 });

  // Installed: the service worker keeps the build's files, so the game starts again offline.
  const cached = await page.evaluate(async () => {
    const reg = await navigator.serviceWorker.ready;
    for (let i = 0; i < 100 && !(reg.active && reg.active.state === 'activated'); i++)
      await new Promise(r => setTimeout(r, 100));
    const names = await caches.keys();
    const c = names.length ? await caches.open(names[0]) : null;
    return c ? (await c.keys()).map(r => new URL(r.url).pathname) : [];
  });
  check('the service worker keeps the game\'s files',
        ['/index.html', '/quayside.wasm', '/quayside.data', '/quayside.js'].every(f => cached.includes(f)),
        JSON.stringify(cached));
  await context.setOffline(true);
  await page.reload();
  await waitFrames(10, 15000);
  await context.setOffline(false);
  check('stored values survive a reload (offline, from the cache)', (await pref('Coins')) === 100);
  check('a new start flips AdsChoice (the store was read back)', (await pref('AdsChoice')) === 1 - ads,
        `(before ${ads}, after ${await pref('AdsChoice')})`);
  check('no page errors on the menu', !logs.some(l => l.startsWith('pageerror')), logs.join('\n'));

  // The proving ground, played with two fingers: one holds the gas pedal while the other drags
  // the camera around; then a tap on the reset button.
  const state = () => page.evaluate(() => JSON.parse(UTF8ToString(Module._qs_sandbox_state())));
  const centre = name => page.evaluate(n => JSON.parse(UTF8ToString(
      Module.ccall('qs_widget_center', 'number', ['string'], [n]))), name);
  const t1 = Date.now();
  await page.goto(base + '?scene=sandbox');
  await waitFrames(1, 20000);
  const sandboxFirst = (Date.now() - t1) / 1000;
  console.log(`figure web_sandbox_first_frame ${sandboxFirst.toFixed(2)} s`);
  check('proving ground: first frame within 5 s', sandboxFirst <= 5, `(${sandboxFirst} s)`);
  await waitFrames(5, 20000);
  const before = await page.screenshot();
  const s0 = await state();
  const gas = await centre('GasButton');
  check('the gas pedal is on the page', gas[0] > 400 && gas[1] > 225, JSON.stringify(gas));
  const cdp = await context.newCDPSession(page);
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  const pedal = { x: gas[0], y: gas[1], id: 1 };
  await touch('touchStart', [pedal]);
  await touch('touchStart', [pedal, { x: 380, y: 200, id: 2 }]);
  let held = false;
  for (let i = 1; i <= 20; i++) {
    await touch('touchMove', [pedal, { x: 380 - i * 12, y: 200, id: 2 }]);
    await page.waitForTimeout(60);
    held = held || (await state()).gasHeld;
  }
  await page.waitForTimeout(1500);
  const s1 = await state();
  await touch('touchEnd', [pedal]);
  await touch('touchEnd', []);
  // The last finger up asks for full screen. (Headless, the switch can swallow the next tap's
  // end; the rest of the test runs in the window again.)
  await page.waitForFunction(() => !!document.fullscreenElement, null, { timeout: 3000 }).catch(() => {});
  check('the first tap on a phone asks for full screen', await page.evaluate(() => !!document.fullscreenElement));
  await page.evaluate(() => document.exitFullscreen().catch(() => {}));
  await page.waitForTimeout(500);
  check('two fingers: the pedal is held while the other finger drags', held);
  check('sound runs after the first touch', await page.evaluate(
      () => typeof AL !== 'undefined' && !!AL.currentCtx && AL.currentCtx.audioCtx.state === 'running'));
  check('two fingers: the vehicle moves', s1.speedKmh > 1 && s0.speedKmh < 1,
        `(${s0.speedKmh} -> ${s1.speedKmh} km/h)`);
  check('two fingers: the camera turns', Math.abs(s1.cameraOrbit - s0.cameraOrbit) > 20,
        `(${s0.cameraOrbit} -> ${s1.cameraOrbit} deg)`);
  const reset = await centre('ResetButton');
  await page.touchscreen.tap(reset[0], reset[1]);
  // A loaded machine draws slowly: give the tap a few frames, then make sure it stays at one.
  await page.waitForFunction(() => JSON.parse(UTF8ToString(Module._qs_sandbox_state())).resets > 0,
                             null, { timeout: 5000 }).catch(() => {});
  await page.waitForTimeout(300);
  check('a tap on reset counts once', (await state()).resets === 1, JSON.stringify(await state()));
  const after = await page.screenshot({ path: shot });
  const changed = differingFraction(before, after);
  check('the picture changed', changed > 0.05, `(${(changed * 100).toFixed(1)} % differs)`);
  check('no page errors', !logs.some(l => l.startsWith('pageerror')), logs.join('\n'));
  await context.close();

  // Sound held by the browser (as a phone's autoplay rule holds it until a gesture; headless
  // Chromium does not, so the test holds it) starts again at the end of a tap.
  const quiet = await browser.newContext({ viewport: { width: 800, height: 450 }, hasTouch: true, isMobile: true });
  const ear = await quiet.newPage();
  const heard = [];
  ear.on('console', m => heard.push(m.text()));
  await ear.goto(base);
  await ear.waitForEvent('console', { predicate: m => m.text().startsWith('Quayside: first frame'), timeout: 20000 });
  const quietState = await ear.evaluate(async () => { await AL.currentCtx.audioCtx.suspend(); return AL.currentCtx.audioCtx.state; });
  await ear.waitForTimeout(300);
  check('sound held before the tap', quietState === 'suspended' && !heard.includes('Quayside: sound on'));
  await ear.touchscreen.tap(400, 225);
  await ear.waitForEvent('console', { predicate: m => m.text() === 'Quayside: sound on', timeout: 5000 })
      .catch(() => {});
  check('sound starts with the first tap', heard.includes('Quayside: sound on'));
  await quiet.close();

  // The menu's first frame for a phone on a 9 Mbit/s, 50 ms network, in a Latin language.
  const slow = await browser.newContext({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 2,
                                          hasTouch: true, isMobile: true, locale: 'en-GB' });
  const en = await slow.newPage();
  const enNet = await slow.newCDPSession(en);
  await enNet.send('Network.enable');
  await enNet.send('Network.emulateNetworkConditions', { offline: false, latency: 50,
      downloadThroughput: 9e6 / 8, uploadThroughput: 2e6 / 8 });
  const t3 = Date.now();
  await en.goto(base);
  await en.waitForEvent('console', { predicate: m => m.text().startsWith('Quayside: first frame'), timeout: 60000 });
  const enFirst = (Date.now() - t3) / 1000;
  // Timings are figures against their budgets, not checks: a loaded machine must not fail
  // the suite.
  console.log(`figure web_first_frame_9mbit_en ${enFirst.toFixed(2)} s (budget 3 s)`);
  await slow.close();

  // A level opened from its address on the same network, with nothing cached: its first frame
  // (the fly-over's first point) within 5 s.
  const cold = await browser.newContext({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 2,
                                          hasTouch: true, isMobile: true, locale: 'en-GB' });
  const lv = await cold.newPage();
  const lvNet = await cold.newCDPSession(lv);
  await lvNet.send('Network.enable');
  await lvNet.send('Network.emulateNetworkConditions', { offline: false, latency: 50,
      downloadThroughput: 9e6 / 8, uploadThroughput: 2e6 / 8 });
  const t4 = Date.now();
  await lv.goto(base + '?level=1');
  await lv.waitForEvent('console', { predicate: m => m.text() === 'Quayside: scene 1stScene drawn', timeout: 60000 });
  const levelFirst = (Date.now() - t4) / 1000;
  console.log(`figure web_level_first_frame_9mbit_en ${levelFirst.toFixed(2)} s (budget 5 s)`);
  await cold.close();

  // A phone at a device pixel ratio of 3, in Japanese, on a 9 Mbit/s, 50 ms network: the
  // drawing buffer is capped at twice the CSS pixels, and the CJK font is on its way before the
  // wasm has arrived (never fetched after it).
  const phone = await browser.newContext({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 3,
                                           hasTouch: true, isMobile: true, locale: 'ja-JP' });
  const jp = await phone.newPage();
  const jpLogs = [];
  jp.on('pageerror', e => jpLogs.push('pageerror: ' + e.message));
  const started = {}, finished = {};
  jp.on('request', r => { started[path.basename(new URL(r.url()).pathname)] ??= Date.now(); });
  jp.on('requestfinished', r => { finished[path.basename(new URL(r.url()).pathname)] ??= Date.now(); });
  const net = await phone.newCDPSession(jp);
  await net.send('Network.enable');
  await net.send('Network.emulateNetworkConditions', { offline: false, latency: 50,
      downloadThroughput: 9e6 / 8, uploadThroughput: 2e6 / 8 });
  const t2 = Date.now();
  await jp.goto(base);
  await jp.waitForFunction(() => (window.Module && Module.qsFrames || 0) >= 1, null, { timeout: 60000 });
  console.log(`figure web_first_frame_9mbit_ja ${((Date.now() - t2) / 1000).toFixed(2)} s`);
  check('Japanese: the CJK font is fetched before the wasm has arrived',
        started['wqy-microhei.ttc'] !== undefined && started['wqy-microhei.ttc'] <= finished['quayside.wasm'],
        JSON.stringify({ started, finished }));
  await jp.waitForFunction(() => (Module.qsFrames || 0) >= 3, null, { timeout: 10000 });
  check('the drawing buffer is capped at twice the CSS pixels',
        await jp.evaluate(() => document.getElementById('canvas').width) === 844 * 2);
  check('Japanese: no page errors', jpLogs.length === 0, jpLogs.join('\n'));
  await phone.close();

  // Without WebGL2 the page says what is missing and what to try, in the player's language, and
  // never loads the game.
  const old = await browser.newContext({ viewport: { width: 800, height: 450 }, locale: 'de-DE' });
  await old.addInitScript(() => {
    const get = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === 'webgl2' ? null : get.call(this, kind, ...rest);
    };
  });
  const nogl = await old.newPage();
  let wasmAsked = false;
  nogl.on('request', r => { if (r.url().endsWith('.wasm') || r.url().endsWith('quayside.js')) wasmAsked = true; });
  await nogl.goto(base);
  await nogl.waitForFunction(() => window.Module && Module.qsNoWebGl2 === true, null, { timeout: 5000 });
  const said = await nogl.textContent('#status');
  check('no WebGL2: the page says so, in German', said.includes('WebGL 2') && said.includes('Browser'), said);
  await nogl.waitForTimeout(300);
  check('no WebGL2: the game is not loaded', !wasmAsked);
  await nogl.screenshot({ path: shot.replace(/\.png$/, '_no_webgl2.png') });
  await old.close();

  // Level 1 on a phone by touch alone, through the on-screen controls.
  await touchControlsOnPhone(browser, base, check, shot.replace(/\.png$/, '_touch'));
} finally {
  await browser.close();
  server.close();
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
