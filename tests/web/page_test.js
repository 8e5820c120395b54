// The browser build in a real browser: Debian's headless Chromium, the build
// served from this machine, driven over the DevTools pipe (browser.js).
//   node page_test.js BUILD [LINUX_GAME]
// BUILD is the web build's folder; LINUX_GAME, where given, the Linux build's
// game, which checks a replay recorded in the page. Prints one line a check and
// exits non-zero when one fails.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { execFileSync } = require('child_process');
const { launch } = require('./browser.js');

const build = path.resolve(process.argv[2] || '.');
const linuxGame = process.argv[3] ? path.resolve(process.argv[3]) : null;
const data = path.join(__dirname, '..', 'data');

// The build's folder, and the tests' data under /data/, on 127.0.0.1 only.
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
function serve() {
  const server = http.createServer((request, reply) => {
    const url = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = url.startsWith('/data/') ? path.join(data, url.slice(6))
                                          : path.join(build, url === '/' ? 'index.html' : url.slice(1));
    const inside = file.startsWith(build + path.sep) || file.startsWith(data + path.sep);
    fs.readFile(file, (error, bytes) => {
      if (error || !inside) { reply.writeHead(404); reply.end(); return; }
      reply.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
      reply.end(bytes);
    });
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// A screenshot as rows of RGBA bytes: PNG's chunks, inflated, unfiltered.
function decodePng(png) {
  let offset = 8, width = 0, height = 0, channels = 4;
  const idat = [];
  while (offset < png.length) {
    const length = png.readUInt32BE(offset);
    const type = png.toString('ascii', offset + 4, offset + 8);
    const body = png.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') idat.push(body);
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const pixels = Buffer.alloc(width * height * 4);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0, b = previous[i], c = i >= channels ? previous[i - channels] : 0;
      let add = 0;
      if (filter === 1) add = a;
      else if (filter === 2) add = b;
      else if (filter === 3) add = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + add) & 255;
    }
    for (let x = 0; x < width; ++x)
      for (let k = 0; k < 4; ++k) pixels[(y * width + x) * 4 + k] = k < channels ? line[x * channels + k] : 255;
    previous = line;
  }
  return { width, height, at: (x, y) => pixels.subarray((y * width + x) * 4, (y * width + x) * 4 + 4), pixels };
}

const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));
const results = [];
// VARNOCLE_BROWSER_SKIP=REGEX leaves out the checks it matches, e.g. "test
// program" while working on the page; the others build on one another's page.
const skip = process.env.VARNOCLE_BROWSER_SKIP ? new RegExp(process.env.VARNOCLE_BROWSER_SKIP) : null;
async function check(name, body) {
  if (skip && skip.test(name)) return;
  const started = Date.now();
  let timer;
  try {
    // A check that hangs fails alone, after eight minutes (a start-up on a
    // machine busy with other builds takes minutes).
    const note = await Promise.race([body(), new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error('no answer in eight minutes')), 480000);
    })]);
    results.push(true);
    console.log(`PASS ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)${note ? ': ' + note : ''}`);
  } catch (error) {
    results.push(false);
    console.log(`FAIL ${name}: ${error.message}`);
  } finally {
    clearTimeout(timer);
  }
}
function expect(condition, message) { if (!condition) throw new Error(message); }

// The page's canvas fills the 1024 x 768 viewport, so screen and game pixels agree.
async function shot(page) { return decodePng(await page.screenshot()); }

// The paddle's middle: the mean row of the near-white pixels along its lit
// edge (the player's paddle spans x = 100 to 145, brightest at its right).
function paddleRow(picture) {
  let sum = 0, count = 0;
  for (let y = 0; y < picture.height; ++y) {
    const [r, g, b] = picture.at(140, y);
    if (r > 200 && g > 200 && b > 200) { sum += y; ++count; }
  }
  return count ? sum / count : -1;
}

function samePicture(a, b) {
  let differing = 0;
  for (let i = 0; i < a.pixels.length; ++i) if (a.pixels[i] !== b.pixels[i]) ++differing;
  return differing;
}

async function runTestProgram(page, base, filter) {
  await page.open(`${base}/tests.html?gtest_filter=${encodeURIComponent(filter)}`);
  // The program's own status is lost where main was suspended (its waits go
  // through Asyncify): GoogleTest's closing lines say how it went.
  await page.waitFor('typeof varnocle !== "undefined" && varnocle.log.some(l => / tests? from .* ran\\./.test(l))',
                     600, 'the test program');
  await sleep(200);
  const lines = (await page.evaluate('varnocle.log.join("\\n")')).split('\n');
  const failed = lines.some(line => /^\[  FAILED  \]/.test(line));
  const passed = lines.find(line => /^\[  PASSED  \]/.test(line));
  if (failed || !passed) console.log(lines.filter(line => !/^\[ (RUN|      OK) /.test(line)).join('\n'));
  expect(passed && !failed, 'tests failed in the page');
  return [passed].concat(lines.filter(line => /^reference (picture|frame):/.test(line))).join('; ');
}

(async () => {
  const server = await serve();
  const base = `http://127.0.0.1:${server.address().port}`;
  // One profile for the whole run, so that the page's storage lasts from one
  // load to the next as it does for a player.
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'varnocle-browser-'));
  const page = await launch({ profile, flags: ['--autoplay-policy=no-user-gesture-required'] });
  try {
    // The generators, the sound, the game's maths, the reference picture and
    // the scripted game, as the Linux tests hold them. The bank's test wants
    // a process in which nothing has computed the sounds yet.
    await check('the test program in the page', () => runTestProgram(page, base, '-SoundSynthesisTest.*'));
    await check('the sound bank in a page of its own', () => runTestProgram(page, base, 'SoundSynthesisTest.*'));

    await check('the stored replay checks as matched in the page', async () => {
      await page.open(`${base}/index.html?replay=/data/scripted.replay&check`);
      await page.waitFor('typeof varnocle !== "undefined" && varnocle.ready', 60, 'the page');
      await page.key('Enter', 'Enter', 13);
      await page.waitFor('varnocle.exitStatus !== null', 300, 'the check');
      const log = await page.evaluate('varnocle.log.join("\\n")');
      expect(/replay matched: \d+ frames/.test(log), `the page printed: ${log.split('\n').slice(-3).join(' | ')}`);
      return log.match(/replay matched: \d+ frames/)[0];
    });

    await check('the page loads and waits for a click or a key', async () => {
      await page.open(`${base}/index.html`);
      await page.waitFor('typeof varnocle !== "undefined" && varnocle.ready', 60, 'the page');
      const note = await page.evaluate('document.getElementById("note").textContent');
      expect(/Click or press a key/.test(note), `the page says "${note}"`);
    });

    await check('a click starts the game, and start-up shows its progress', async () => {
      // Every frame the page shows, from the click to the first of play: the
      // progress line runs along the middle row, white from the left edge,
      // and play shows the green glass.
      let progressShown = 0, framesShown = 0, playing = false;
      await page.startFrames(png => {
        if (playing) return;
        const picture = decodePng(png);
        const [r, g, b] = picture.at(1, 384);
        ++framesShown;
        if (r > 200 && g > 200 && b > 200 && picture.at(1020, 384)[0] < 50) ++progressShown;
        if (picture.at(1, 700)[1] > 20 || picture.at(512, 700)[1] > 20) playing = true;
      });
      const clicked = Date.now();
      try {
        await page.click(512, 600);
        for (const until = Date.now() + 120000; !playing; await sleep(50))
          expect(Date.now() < until, `no play within two minutes (${framesShown} frames shown)`);
      } finally {
        await page.stopFrames();
      }
      expect(progressShown > 0, `none of the ${framesShown} frames shown before play had the progress line`);
      return `${progressShown} of ${framesShown} frames shown before play had the progress line; play after ${((Date.now() - clicked) / 1000).toFixed(1)} s`;
    });

    await check('the pointer is locked while the game plays, and freed by a pause', async () => {
      await page.waitFor('document.pointerLockElement === canvas', 10, 'the pointer locked');
      await page.key('p', 'KeyP', 80);
      await page.waitFor('document.pointerLockElement === null', 10, 'the pointer freed');
      await page.key('p', 'KeyP', 80);
      // The key that resumes lets the page take the pointer again; where the
      // browser wants more, the next click does.
      await sleep(500);
      await page.click(512, 600);
      await page.waitFor('document.pointerLockElement === canvas', 10, 'the pointer locked again');
    });

    // Holds a key or a button down (press, then release) until the paddle has
    // gone 100 rows its way (the frames come as fast as SwiftShader draws them
    // on a busy machine), a minute at most. The paddle may start at the very
    // top, where its lit edge is out of sight: it is followed from where it is
    // first seen. Seen and then out of sight, it has reached the top between
    // two pictures.
    const steer = async (press, release, further) => {
      let from = paddleRow(await shot(page)), now = from;
      await press();
      for (const until = Date.now() + 60000; Date.now() < until && !(from > 0 && (now < 0 || further(from, now)));) {
        now = paddleRow(await shot(page));
        if (from < 0) from = now;
      }
      await release();
      // Frames may come seldom on a busy machine: the release is seen before the next press.
      await sleep(1000);
      return [from, now];
    };
    const rows = (top, low, middle, high) =>
      `${top.toFixed(0)} to ${low.toFixed(0)}; up: ${middle.toFixed(0)} to ${high < 0 ? 'the top' : high.toFixed(0)}`;

    await check('keys steer the paddle', async () => {
      const hold = (key, keyCode) => [() => page.key(key, key, keyCode, 'down'), () => page.key(key, key, keyCode, 'up')];
      await sleep(500);
      const [top, low] = await steer(...hold('ArrowDown', 40), (from, now) => now > 0 && now - from > 100);
      const [middle, high] = await steer(...hold('ArrowUp', 38), (from, now) => now > 0 && from - now > 100);
      expect(top > 0 && low - top > 100 && middle - high > 100, `the paddle's middle went from row ${top} to ${low}, then from ${middle} to ${high}`);
      return `Down: row ${rows(top, low, middle, high)}`;
    });

    // Whether no byte of the page's picture changes in a second.
    const still = async () => {
      const first = await shot(page);
      await sleep(1000);
      return samePicture(first, await shot(page)) === 0;
    };

    // Escape too: a page cannot quit, and the browser takes Escape to give
    // the pointer back, so in the page Escape pauses as P does.
    for (const [name, key, code, keyCode] of [['P', 'p', 'KeyP', 80], ['Escape', 'Escape', 'Escape', 27]]) {
      await check(`${name} pauses and resumes`, async () => {
        await page.key(key, code, keyCode);
        await sleep(500);
        const first = await shot(page);
        await sleep(1000);
        const paused = samePicture(first, await shot(page));
        await page.key(key, code, keyCode);
        await sleep(300);
        const second = await shot(page);
        await sleep(1000);
        const playing = samePicture(second, await shot(page));
        // Where it fails, what the page knew of the pointer and the focus.
        const seen = paused === 0 && playing > 0 ? '' : await page.evaluate(
          `JSON.stringify({ locked: document.pointerLockElement === canvas, focus: document.hasFocus(),
                            hidden: document.hidden, watch: Module.varnocleWatch })`);
        expect(paused === 0 && playing > 0, `bytes changed in a second: ${paused} paused, ${playing} playing ${seen}`);
      });
    }

    await check('a controller steers the paddle, and its Start pauses', async () => {
      // A standard pad as the browser reports one, plugged in now: SDL takes
      // it up through the page's gamepad events and reads it at each frame.
      await page.evaluate(`(() => {
        const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
        window.testPad = { id: 'Test pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard',
                           axes: [0, 0, 0, 0], buttons, timestamp: 1 };
        navigator.getGamepads = () => [testPad, null, null, null];
        const plugged = new Event('gamepadconnected');
        plugged.gamepad = testPad;
        window.dispatchEvent(plugged);
      })()`);
      const button = (index, down) => page.evaluate(
        `testPad.buttons[${index}] = { pressed: ${down}, touched: ${down}, value: ${down ? 1 : 0} }; ++testPad.timestamp`);
      const [DPAD_UP, DPAD_DOWN, START] = [12, 13, 9];
      const hold = index => [() => button(index, true), () => button(index, false)];
      const [top, low] = await steer(...hold(DPAD_DOWN), (from, now) => now - from > 100);
      const [middle, high] = await steer(...hold(DPAD_UP), (from, now) => from - now > 100);
      expect(top > 0 && low - top > 100 && middle - high > 100,
             `the d-pad took the paddle's middle from row ${top} to ${low}, then from ${middle} to ${high}`);
      const press = async index => { await button(index, true); await sleep(300); await button(index, false); };
      await press(START);
      await sleep(500);
      expect(await still(), 'Start did not pause the game');
      await press(START);
      await sleep(300);
      expect(!(await still()), 'Start did not resume the game');
      return `d-pad down: row ${rows(top, low, middle, high)}`;
    });

    await check('F11 takes the game to full screen and back', async () => {
      // The browser grants full screen only inside a key's or a click's own
      // handler: the game asks when its frame takes the press, and the page
      // passes the request on at the next key event, here the release.
      const f11 = async () => {
        await page.key('F11', 'F11', 122, 'down');
        await sleep(500);
        await page.key('F11', 'F11', 122, 'up');
      };
      const settingsSay = value => page.waitFor(
        `/fullscreen\\s*=\\s*${value}/.test(FS.readFile(HOME + "/varnocle/settings", {encoding: "utf8"}))`, 60,
        `the settings to say fullscreen = ${value}`);
      await f11();
      await page.waitFor('document.fullscreenElement === canvas', 30, 'full screen');
      // The game draws on the whole screen (1280 x 1024 here), its picture
      // fitted inside with black bars, as on the desktop.
      await page.waitFor('canvas.width === screen.width && canvas.height === screen.height', 30,
                         'the canvas to cover the screen');
      const size = await page.evaluate('canvas.width + " x " + canvas.height');
      await settingsSay('on');
      await f11();
      await page.waitFor('document.fullscreenElement === null && canvas.width === 1024 && canvas.height === 768', 30,
                         'the page again');
      await settingsSay('off');
      return `${size} in full screen`;
    });

    await check('settings survive a reload', async () => {
      await page.key('m', 'KeyM', 77);
      // The game writes the settings at its next checkpoint, and the page
      // stores its files every two seconds: both wait for the frames, which a
      // busy machine slows.
      const settingsFile = 'HOME + "/varnocle/settings"';
      await page.waitFor(`FS.analyzePath(${settingsFile}).exists && /muted\\s*=\\s*(yes|on|true|1)/.test(FS.readFile(${settingsFile}, {encoding: "utf8"}))`,
                         120, 'the settings written');
      const written = await page.evaluate('Date.now()');
      await page.waitFor(`varnocle.storedSince > ${written}`, 120, 'the files stored');
      await page.open(`${base}/index.html`);
      await page.waitFor('typeof varnocle !== "undefined" && varnocle.ready', 60, 'the page');
      const settings = await page.evaluate('FS.readFile(HOME + "/varnocle/settings", {encoding: "utf8"})');
      expect(/muted\s*=\s*(yes|on|true|1)/.test(settings), `the settings read: ${JSON.stringify(settings)}`);
    });

    // From here on the game runs in the reloaded page, as a player finds it.
    const key = (name, code, keyCode) => page.key(name, code, keyCode);
    const pause = () => key('p', 'KeyP', 80);
    const logSince = (from, pattern) => `varnocle.log.slice(${from}).find(l => ${pattern}.test(l))`;

    await check('a hidden tab pauses the game, and P resumes it', async () => {
      await page.click(512, 600);
      for (const until = Date.now() + 60000; ;) {
        const picture = await shot(page);
        if (picture.at(1, 700)[1] > 20 || picture.at(512, 700)[1] > 20) break;
        expect(Date.now() < until, 'no play within a minute');
        await sleep(200);
      }
      await page.waitFor('document.pointerLockElement === canvas', 10, 'the pointer locked');
      // Hidden and shown again between two of the game's frames, as a tab is:
      // its frames stop meanwhile.
      await page.evaluate(`(() => {
        Object.defineProperty(document, 'hidden', { value: true, configurable: true });
        document.dispatchEvent(new Event('visibilitychange'));
        delete document.hidden;
        document.dispatchEvent(new Event('visibilitychange'));
      })()`);
      await sleep(500);
      expect(await still(), 'the game went on');
      await pause();
      await sleep(300);
      expect(!(await still()), 'P did not resume the game');
    });

    await check("the page's menu has no Quit: its last row opens the controls", async () => {
      await pause();
      await sleep(300);
      await key('ArrowUp', 'ArrowUp', 38);
      await sleep(300);
      const last = await shot(page);
      await key('Enter', 'Enter', 13);
      await sleep(500);
      const opened = samePicture(last, await shot(page));
      await key('Backspace', 'Backspace', 8);
      await sleep(500);
      const back = samePicture(last, await shot(page));
      expect(opened > 0 && back === 0, `bytes changed: ${opened} by Enter on the last row, ${back} on coming back`);
    });

    await check('a kept replay downloads from the menu, and matches on Linux', async () => {
      const downloads = fs.mkdtempSync(path.join(profile, 'downloads-'));
      await page.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads }, null);
      // Out of the menu and into it afresh, on Resume; then Records, Replays.
      // Each step waits for the game to show it: on a busy machine frames are
      // seconds apart, and presses that share a frame are taken together.
      const until = async (what, condition) => {
        for (const end = Date.now() + 90000; !(await condition());)
          expect(Date.now() < end, `no ${what} in a minute and a half`);
      };
      await key('Backspace', 'Backspace', 8);
      await until('play', async () => !(await still()));
      await pause();
      await until('pause', still);
      const menu = await shot(page);
      for (const _ of [1, 2]) await key('ArrowDown', 'ArrowDown', 40);
      await key('Enter', 'Enter', 13);
      await until('Replays screen', async () => samePicture(menu, await shot(page)) > 0 && await still());
      await key('d', 'KeyD', 68);
      let names = [];
      for (const until = Date.now() + 60000; !names.length; await sleep(200)) {
        names = fs.readdirSync(downloads).filter(name => name.endsWith('.replay'));
        expect(names.length || Date.now() < until, 'nothing was downloaded in a minute');
      }
      const file = path.join(downloads, names[0]);
      if (!linuxGame) return `downloaded ${names[0]}; no Linux game given to check it`;
      const home = fs.mkdtempSync(path.join(os.tmpdir(), 'varnocle-home-'));
      let out;
      try {
        out = execFileSync(linuxGame, ['--replay', file, '--check'], {
          env: { ...process.env, HOME: home, XDG_CONFIG_HOME: home, XDG_STATE_HOME: home }, encoding: 'utf8' });
      } finally { fs.rmSync(home, { recursive: true, force: true }); }
      expect(/replay matched/.test(out), `Linux said: ${out}`);
      return `${names[0]} (${fs.statSync(file).size} bytes): ${out.trim()}`;
    });

    await check('a damaged replay dropped on the page says so in one line', async () => {
      const from = await page.evaluate('varnocle.log.length');
      await page.evaluate(`(() => {
        const data = new DataTransfer();
        data.items.add(new File(['not a replay at all'], 'damaged.replay'));
        window.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
      })()`);
      const line = await page.waitFor(logSince(from, '/damaged\\.replay/'), 20, 'the line');
      expect(/cannot play .*damaged\.replay.*: it is no replay$/.test(line), line);
      return line;
    });

    await check('a replay opened through the file picker plays, and Backspace stops it', async () => {
      await page.send('Page.setInterceptFileChooserDialog', { enabled: true });
      const seen = page.events.length;
      // The Replays screen's last rows: the file picker, then Back.
      for (const _ of [1, 2]) await key('ArrowUp', 'ArrowUp', 38);
      await key('Enter', 'Enter', 13);
      let chooser;
      for (const until = Date.now() + 60000; !chooser; await sleep(100)) {
        chooser = page.events.slice(seen).find(event => event.method === 'Page.fileChooserOpened');
        expect(chooser || Date.now() < until, 'no file chooser opened');
      }
      const from = await page.evaluate('varnocle.log.length');
      await page.send('DOM.setFileInputFiles',
                      { files: [path.join(data, 'scripted.replay')], backendNodeId: chooser.params.backendNodeId });
      // The replay's landscape is computed first; then its frames play.
      for (const until = Date.now() + 120000; await still();)
        expect(Date.now() < until, 'the replay did not play within two minutes');
      await key('Backspace', 'Backspace', 8);
      const line = await page.waitFor(logSince(from, '/^replay /'), 120, 'the replay to stop');
      expect(/^replay stopped after [1-9]\d* of 1500 frames, all of them as recorded$/.test(line), line);
      return line;
    });
  } finally {
    await page.close();
  }
  try {
    await check('without WebGL 2 the page says so in one line', async () => {
      const bare = await launch({ flags: ['--disable-webgl'] });
      try {
        await bare.open(`${base}/index.html`);
        await bare.waitFor('document.readyState === "complete"', 30, 'the page');
        const note = await bare.evaluate('document.getElementById("note").textContent');
        expect(/needs WebGL 2/.test(note), `the page says "${note}"`);
        return note;
      } finally {
        await bare.close();
      }
    });
  } finally {
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  const failed = results.filter(ok => !ok).length;
  console.log(`${results.length - failed} of ${results.length} browser checks passed`);
  process.exit(failed ? 1 : 0);
})();
