// Drives Debian's headless Chromium over its DevTools pipe with Node's own
// modules: starts the browser with a profile of its own, opens one page, and
// gives the page's console, evaluation in the page, trusted mouse and key
// input, screenshots, the frames the page shows, and the protocol itself for
// the rest. Used by the browser tests (page_test.js).
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

// Debian's Chromium in its headless mode, which is the browser itself without
// a window. Not its older headless shell: there, a page holding the pointer's
// lock is given an animation frame only when input arrives, so the game, which
// holds the pointer while it plays, would all but stand still.
const BROWSER = process.env.VARNOCLE_BROWSER || 'chromium';

async function launch({ profile, width = 1024, height = 768, flags = [] } = {}) {
  const ownProfile = !profile;
  profile = profile || fs.mkdtempSync(path.join(os.tmpdir(), 'varnocle-browser-'));
  const args = ['--headless=new', '--no-sandbox', '--remote-debugging-pipe', `--user-data-dir=${profile}`,
                // This machine's network is closed: the browser asks it nothing.
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--disable-default-apps', '--no-service-autorun', '--password-store=basic',
                // WebGL on the processor: SwiftShader behind ANGLE.
                '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
                `--window-size=${width},${height}`, '--no-first-run', '--no-default-browser-check',
                ...flags, 'about:blank'];
  const child = spawn(BROWSER, args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
  let browserErrors = '';
  child.stderr.on('data', d => { browserErrors += d; });
  const exited = new Promise(resolve => child.on('exit', resolve));
  const toBrowser = child.stdio[3], fromBrowser = child.stdio[4];
  let nextId = 1;
  const pending = new Map();
  const console_ = [];
  const events = [];
  let buffer = Buffer.alloc(0);
  let sessionId = null;
  let onFrame = null;
  fromBrowser.on('data', chunk => {
    buffer = Buffer.concat([buffer, chunk]);
    for (let end; (end = buffer.indexOf(0)) >= 0;) {
      const message = JSON.parse(buffer.subarray(0, end).toString('utf8'));
      buffer = buffer.subarray(end + 1);
      if (message.id && pending.has(message.id)) {
        const { resolve, reject } = pending.get(message.id);
        pending.delete(message.id);
        if (message.error) reject(new Error(`${message.error.message}`)); else resolve(message.result);
      } else if (message.method === 'Runtime.consoleAPICalled' && message.sessionId === sessionId) {
        console_.push(message.params.args.map(a => (a.value !== undefined ? a.value : a.description)).join(' '));
      } else if (message.method === 'Log.entryAdded' && message.sessionId === sessionId) {
        console_.push(`${message.params.entry.level}: ${message.params.entry.text}`);
      } else if (message.method === 'Runtime.exceptionThrown' && message.sessionId === sessionId) {
        const details = message.params.exceptionDetails;
        console_.push(`exception: ${details.exception ? details.exception.description : details.text}`);
      } else if (message.method === 'Page.screencastFrame' && message.sessionId === sessionId) {
        // Each shown frame is answered at once, or the browser sends no more.
        send('Page.screencastFrameAck', { sessionId: message.params.sessionId }).catch(() => {});
        if (onFrame) onFrame(Buffer.from(message.params.data, 'base64'));
      } else if (message.method) {
        events.push(message);
      }
    }
  });
  const send = (method, params = {}, session = sessionId) => {
    const id = nextId++;
    const message = { id, method, params };
    if (session) message.sessionId = session;
    toBrowser.write(JSON.stringify(message) + '\0');
    return new Promise((resolve, reject) => pending.set(id, { resolve, reject }));
  };
  const { targetId } = await send('Target.createTarget', { url: 'about:blank' }, null);
  sessionId = (await send('Target.attachToTarget', { targetId, flatten: true }, null)).sessionId;
  await send('Runtime.enable');
  await send('Log.enable');
  await send('Page.enable');
  // The page fills the browser's window on a screen larger than it, as the
  // Linux tests' own X screen is (a headless browser's screen is 800 x 600
  // unless told, and the game fits its canvas to the screen).
  await send('Emulation.setDeviceMetricsOverride',
             { width, height, deviceScaleFactor: 1, mobile: false, screenWidth: 1280, screenHeight: 1024 });
  // The page has the focus, as the one a player looks at does: a headless
  // browser has no window for the focus to be in otherwise.
  await send('Emulation.setFocusEmulationEnabled', { enabled: true });

  const page = {
    console: console_,
    // The browser's other news (downloads, the file chooser), oldest first.
    events,
    send,
    browserErrors: () => browserErrors,
    async open(url) { await send('Page.navigate', { url }); },
    async evaluate(expression) {
      const reply = await send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
      if (reply.exceptionDetails) throw new Error(`in the page: ${reply.exceptionDetails.exception?.description || reply.exceptionDetails.text}`);
      return reply.result.value;
    },
    // Polls expression until it is truthy; gives its value, or throws after seconds.
    async waitFor(expression, seconds, what) {
      const deadline = Date.now() + seconds * 1000;
      for (;;) {
        const value = await page.evaluate(expression);
        if (value) return value;
        if (Date.now() > deadline) throw new Error(`timed out after ${seconds} s waiting for ${what || expression}`);
        await new Promise(resolve => setTimeout(resolve, 100));
      }
    },
    async click(x, y) {
      for (const type of ['mousePressed', 'mouseReleased'])
        await send('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 });
    },
    async moveMouse(x, y) { await send('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y }); },
    // A key as the keyboard gives it: key is the DOM key, code the DOM code,
    // keyCode the legacy number SDL reads.
    async key(key, code, keyCode, type = 'press') {
      const event = { key, code, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode };
      if (type !== 'up') await send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...event });
      if (type !== 'down') await send('Input.dispatchKeyEvent', { type: 'keyUp', ...event });
    },
    // Every frame the page shows, as a PNG, to receive(png) until stopFrames.
    async startFrames(receive) {
      onFrame = receive;
      await send('Page.startScreencast', { format: 'png', everyNthFrame: 1 });
    },
    async stopFrames() {
      await send('Page.stopScreencast');
      onFrame = null;
    },
    async screenshot() {
      const { data } = await send('Page.captureScreenshot', { format: 'png' });
      return Buffer.from(data, 'base64');
    },
    async close() {
      await send('Browser.close', {}, null).catch(() => {});
      const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
      await exited;
      clearTimeout(timer);
      if (ownProfile) fs.rmSync(profile, { recursive: true, force: true });
    },
  };
  return page;
}

module.exports = { launch };
