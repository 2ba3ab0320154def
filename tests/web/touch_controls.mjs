// The on-screen controls of level 1 on a phone held in landscape (844 x 390 CSS pixels at a
// device pixel ratio of 3), by touch alone: the fly-over skipped with a double tap, the machine
// driven with two thumbs at once (pedal and steering), the view swung with a one-finger drag
// over the yard, and the turn-your-phone screen over the paused game when the phone is held
// upright.
//
// For browser_test.mjs: `await touchControlsOnPhone(browser, base, check, shotPrefix)`; on its
// own: node touch_controls.mjs <folder of the built page> (serves it like browser_test.mjs).
import { chromium } from 'playwright-core';
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { inflateSync } from 'node:zlib';
import { execSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import path from 'node:path';

// How much of two same-sized screenshots differs (raw scanlines, filter bytes included).
function scanlines(buf) {
  const parts = [];
  for (let off = 8; off < buf.length;) {
    const len = buf.readUInt32BE(off), type = buf.toString('ascii', off + 4, off + 8);
    if (type === 'IDAT') parts.push(buf.subarray(off + 8, off + 8 + len));
    off += 12 + len;
  }
  return inflateSync(Buffer.concat(parts));
}
// Over the middle band of the picture only (between the banner and the thumbs), where the
// yard is: the HUD's own motion (the scrolling banner, the knobs) is left out.
function differing(a, b) {
  const x = scanlines(a), y = scanlines(b);
  if (x.length !== y.length) return 1;
  const width = a.readUInt32BE(16), height = a.readUInt32BE(20);
  const stride = 1 + width * (a[25] === 6 ? 4 : 3);
  const from = Math.floor(height * 0.3) * stride, to = Math.floor(height * 0.6) * stride;
  let d = 0;
  for (let i = from; i < to; i++) if (Math.abs(x[i] - y[i]) > 8) d++;
  return d / (to - from);
}
// The share of dark bytes in a screenshot (the turn-your-phone screen is almost all dark).
function darkShare(buf) {
  const x = scanlines(buf);
  let dark = 0;
  for (let i = 0; i < x.length; i++) if (x[i] < 40) dark++;
  return dark / x.length;
}

export async function touchControlsOnPhone(browser, base, check, shotPrefix) {
  const context = await browser.newContext({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 3,
                                             hasTouch: true, isMobile: true, locale: 'en-GB' });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', e => errors.push(e.message));
  const cdp = await context.newCDPSession(page);
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  const centre = name => page.evaluate(n => JSON.parse(UTF8ToString(
      Module.ccall('qs_widget_center', 'number', ['string'], [n]))), name);
  const running = () => page.evaluate(() => Module.ccall('qs_level_running', 'number', [], []));
  // Headless Chromium draws the level in software at a few frames a second, so the waits are
  // counted in frames and the holds in seconds.
  const frames = async n => {
    const start = await page.evaluate(() => Module.qsFrames || 0);
    await page.waitForFunction(s => (Module.qsFrames || 0) >= s, start + n, { timeout: 120000 });
  };
  try {
    await page.goto(base + '?level=1');
    await page.waitForEvent('console', { predicate: m => m.text() === 'Quayside: scene 1stScene drawn',
                                         timeout: 60000 });
    // A double tap over the yard ends the fly-over and hands the machine over (two taps in
    // consecutive frames).
    for (let i = 0; i < 2; i++) {
      await touch('touchStart', [{ x: 422, y: 150, id: 1 }]);
      await touch('touchEnd', []);
      await frames(1);
    }
    // The thumbs show once the machine is handed over (a slow software-drawn frame may let the
    // two taps fall too far apart, and then the fly-over ends on its own).
    const handed = () => page.evaluate(() => JSON.parse(UTF8ToString(
        Module.ccall('qs_widget_center', 'number', ['string'], ['WsThumb'])))[0] > 0);
    await frames(4);
    console.log(`touch: fly-over ${await handed() ? 'skipped by the double tap' : 'not skipped; waiting for its end'}`);
    await page.waitForFunction(() => JSON.parse(UTF8ToString(
        Module.ccall('qs_widget_center', 'number', ['string'], ['WsThumb'])))[0] > 0, null,
        { timeout: 180000, polling: 500 });
    await frames(4);  // the engine starts
    // The fly-over's end may bring an interstitial: a player closes it with the cross once it
    // may be closed.
    if (await page.evaluate(() => Module._qs_ad_card()) > 0) {
      await page.waitForFunction(() => Module._qs_ad_card() === 2, null, { timeout: 60000, polling: 200 });
      const cross = await centre('Close');
      await touch('touchStart', [{ x: cross[0], y: cross[1], id: 4 }]);
      await frames(1);
      await touch('touchEnd', []);
      await page.waitForFunction(() => Module._qs_ad_card() === 0, null, { timeout: 20000, polling: 200 });
      console.log('touch: the interstitial after the fly-over closed with its cross');
      await frames(2);
    }
    check('touch: the level runs with the thumbs shown', await running() === 1);

    // Both thumbs at once: the pedal pushed up and the steering pulled right, held 3 s.
    const pedal = await centre('WsThumb'), steer = await centre('AdThumb2Way');
    check('touch: both driving thumbs are on screen', pedal[0] > 0 && steer[0] > 0,
          JSON.stringify({ pedal, steer }));
    // What the view does on its own (idling machine, swaying light) is the yardstick.
    const idle = await page.screenshot();
    await page.waitForTimeout(4000);
    await frames(1);
    const before = await page.screenshot();
    const baseline = differing(idle, before);
    const p = { x: pedal[0], y: pedal[1], id: 2 }, s = { x: steer[0], y: steer[1], id: 3 };
    await touch('touchStart', [p]);
    await touch('touchStart', [p, s]);
    for (let i = 1; i <= 3; i++) {
      await touch('touchMove', [{ ...p, y: pedal[1] - 8 * i }, { ...s, x: steer[0] + 6 * i }]);
      await frames(1);
    }
    for (let i = 0; i < 16; i++) {
      await touch('touchMove', [{ ...p, y: pedal[1] - 24 + (i % 2) }, { ...s, x: steer[0] + 18 }]);
      await page.waitForTimeout(500);
    }
    await frames(1);
    const driven = await page.screenshot();
    await touch('touchEnd', [{ ...s, x: steer[0] + 18 }]);
    await touch('touchEnd', []);
    check('touch: two thumbs drive the machine (the view moves on)',
          differing(before, driven) > baseline + 0.15,
          `${differing(before, driven).toFixed(3)} against ${baseline.toFixed(3)} idle`);
    if (shotPrefix) await page.screenshot({ path: shotPrefix + '_driven.png' });

    // One finger dragged over the yard swings the view; the level keeps running. The machine
    // coasts to a stop first, so that only the drag moves the view.
    await page.waitForTimeout(8000);
    await frames(2);
    const still = await page.screenshot();
    await touch('touchStart', [{ x: 300, y: 150, id: 4 }]);
    for (let i = 1; i <= 12; i++) {
      await touch('touchMove', [{ x: 300 + 15 * i, y: 150, id: 4 }]);
      await frames(1);
    }
    await touch('touchEnd', []);
    await frames(2);
    const swung = differing(still, await page.screenshot());
    check('touch: a drag over the yard turns the view', swung > baseline + 0.15,
          `${swung.toFixed(3)} against ${baseline.toFixed(3)} idle`);
    check('touch: still running after the drag', await running() === 1);

    // Held upright: the turn-your-phone screen covers the game, which pauses.
    await page.setViewportSize({ width: 390, height: 844 });
    await frames(4);
    const upright = await page.screenshot();
    if (shotPrefix) await page.screenshot({ path: shotPrefix + '_portrait.png' });
    check('touch: upright, the game pauses', await running() === 0);
    check('touch: upright, the turn-your-phone screen covers it', darkShare(upright) > 0.8,
          darkShare(upright).toFixed(3));
    check('touch: no page errors', errors.length === 0, errors.join('\n'));
  } finally {
    await context.close();
  }
}

// On its own: serve the built page and run the checks above.
if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const root = path.resolve(process.argv[2] || '../../build-web/web');
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                  '.data': 'application/octet-stream', '.ttc': 'font/collection',
                  '.webmanifest': 'application/manifest+json', '.png': 'image/png' };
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
  const exe = process.env.CHROMIUM || execSync('command -v chromium', { encoding: 'utf8' }).trim();
  const browser = await chromium.launch({ executablePath: exe,
                                          args: ['--no-first-run', '--use-gl=angle', '--use-angle=swiftshader',
                                                 '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'] });
  let passed = 0, failed = 0;
  const check = (name, ok, detail = '') => {
    if (ok) passed++; else { failed++; console.log(`FAIL: ${name} ${detail}`); }
  };
  try {
    await touchControlsOnPhone(browser, `http://127.0.0.1:${server.address().port}/`, check,
                               path.join(root, '..', 'touch_controls'));
  } finally {
    await browser.close();
    server.close();
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}
