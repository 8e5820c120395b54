// One run of the browser build for bench/web_vs_linux.sh, in Debian's
// headless Chromium on SwiftShader (tests/web/browser.js), the build served
// from 127.0.0.1:
//   node web_page.js WEB-BUILD-DIR check REPLAY
// checks REPLAY in the page (?replay=...&check) and prints
//   frames N page_ms MS cpu_s S
// where MS is the page's own clock from the game's start (callMain, after the
// replay is fetched) to its verdict line, so the browser's start, the page's
// load and the fetch are left out, and S is the processor time the browser's
// processes took from the key that starts the game to the verdict (the GPU
// process, where SwiftShader draws, included).
//   node web_page.js WEB-BUILD-DIR play SECONDS
// starts the game with a click, lets it play SECONDS after the key, pauses it
// with P (which keeps the replay in the page) and prints
//   frames N page_ms MS cpu_s S
//   frames N page_ms MS cpu_s S play_ms P
// with N the frames the kept replay holds, MS the page's clock from the game's
// start to the pause, S the browser's processor time over the same span, and
// P the page's clock from the first frame of play to the pause.
// Exits non-zero with one line when the page does not do what it should.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const { launch } = require('../tests/web/browser.js');

const [buildArg, mode, what] = process.argv.slice(2);
if (!buildArg || !['check', 'play'].includes(mode) || !what) {
  console.error('usage: node web_page.js WEB-BUILD-DIR check REPLAY | play SECONDS');
  process.exit(2);
}
const build = path.resolve(buildArg);
const replay = mode === 'check' ? path.resolve(what) : null;

// The build's three files, and the replay as /bench.replay, on 127.0.0.1 only.
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
function serve() {
  const server = http.createServer((request, reply) => {
    const url = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = url === '/bench.replay' && replay ? replay
                 : ['/index.html', '/varnocle.js', '/varnocle.wasm'].includes(url) ? path.join(build, url.slice(1)) : null;
    if (!file) { reply.writeHead(404); reply.end(); return; }
    fs.readFile(file, (error, bytes) => {
      if (error) { reply.writeHead(404); reply.end(); return; }
      reply.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
      reply.end(bytes);
    });
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The processor seconds taken so far by every process this one started (the
// browser and its children), read from /proc: this driver's own work, the
// server and the DevTools pipe, is left out.
function browserCpuSeconds() {
  const tick = 100;  // USER_HZ, 100 on Linux
  const parents = new Map(), times = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    let stat;
    try { stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8'); } catch { continue; }
    // The command's name, in brackets, may hold spaces: the fields follow its last ')'.
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    parents.set(Number(name), Number(fields[1]));
    times.set(Number(name), (Number(fields[11]) + Number(fields[12])) / tick);
  }
  let sum = 0;
  for (const [pid, time] of times) {
    for (let up = parents.get(pid); up; up = parents.get(up)) {
      if (up === process.pid) { sum += time; break; }
    }
  }
  return sum;
}

// Marks, on the page's clock, the game's start (the page calls Module.callMain
// once the replay is fetched), every line the game prints and the first frame
// of play.
const MARKS = `(() => {
  window.bench = { start: null, lines: [] };
  const callMain = Module.callMain;
  Module.callMain = function () { bench.start = performance.now(); return callMain.apply(this, arguments); };
  const push = varnocle.log.push;
  varnocle.log.push = function (line) { bench.lines.push([performance.now(), String(line)]); return push.apply(this, arguments); };
  // Start-up's last step hides the pointer (SDL sets the canvas's cursor):
  // from there on every frame is one of play.
  bench.play = null;
  new MutationObserver(() => {
    if (bench.play === null && canvas.style.cursor === 'none') bench.play = performance.now();
  }).observe(canvas, { attributes: true, attributeFilter: ['style'] });
  return true;
})()`;

// A replay's frames, from the header's fields (app/replay_format.h): magic,
// format, header length, the version's length and characters, three i64, the seed.
function replayFrames(bytes) {
  if (bytes.length < 21 || bytes.toString('latin1', 0, 16) !== 'Varnocle replay\n') return -1;
  const at = 16 + 2 + 2 + 1 + bytes[20] + 3 * 8 + 4;
  return at + 4 <= bytes.length ? bytes.readUInt32LE(at) : -1;
}

const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));

async function check(page, base) {
  await page.open(`${base}/index.html?replay=/bench.replay&check`);
  await page.waitFor('typeof varnocle !== "undefined" && varnocle.ready', 60, 'the page');
  await page.evaluate(MARKS);
  const cpu = browserCpuSeconds();
  await page.key('Enter', 'Enter', 13);
  const verdict = await page.waitFor('bench.lines.find(([, line]) => /^replay /.test(line)) || null', 600, 'the verdict');
  const cpuAfter = browserCpuSeconds();
  const start = await page.evaluate('bench.start');
  const matched = /^replay matched: (\d+) frames$/.exec(verdict[1]);
  if (!matched) throw new Error(`the page said: ${verdict[1]}`);
  return `frames ${matched[1]} page_ms ${(verdict[0] - start).toFixed(1)} cpu_s ${(cpuAfter - cpu).toFixed(2)}`;
}

async function play(page, base, seconds) {
  await page.open(`${base}/index.html`);
  await page.waitFor('typeof varnocle !== "undefined" && varnocle.ready', 60, 'the page');
  await page.evaluate(MARKS);
  const cpu = browserCpuSeconds();
  await page.click(512, 600);
  await sleep(seconds * 1000);
  await page.key('p', 'KeyP', 80);
  const cpuAfter = browserCpuSeconds();
  const end = await page.evaluate('performance.now()');
  const start = await page.evaluate('bench.start');
  const playing = await page.evaluate('bench.play');
  if (playing === null) throw new Error(`start-up did not end in ${seconds} s`);
  // The pause writes the run's replay into the page's home: the newest there.
  const folder = '/home/web_user/varnocle/replays';
  const name = await page.waitFor(
    `(() => { try { return FS.readdir("${folder}").filter(n => n.endsWith(".replay")).sort().pop() || null; }
              catch (error) { return null; } })()`, 30, 'the replay kept at the pause');
  const bytes = Buffer.from(await page.evaluate(
    `btoa(Array.from(FS.readFile("${folder}/${name}"), b => String.fromCharCode(b)).join(""))`), 'base64');
  const frames = replayFrames(bytes);
  if (frames < 0) throw new Error(`the kept replay ${name} does not read as one`);
  return `frames ${frames} page_ms ${(end - start).toFixed(1)} cpu_s ${(cpuAfter - cpu).toFixed(2)} ` +
         `play_ms ${(end - playing).toFixed(1)}`;
}

(async () => {
  const server = await serve();
  const base = `http://127.0.0.1:${server.address().port}`;
  let page = null, status = 0;
  try {
    page = await launch({ flags: ['--autoplay-policy=no-user-gesture-required'] });
    console.log(mode === 'check' ? await check(page, base) : await play(page, base, Number(what)));
  } catch (error) {
    console.error(`web_page.js: ${error.message}`);
    status = 1;
  } finally {
    if (page) await page.close();
    server.close();
  }
  process.exit(status);
})();
