// The web edition in a real browser (Debian's chromium through puppeteer-core): both readers
// driven by real key and pointer events, their canvas compared pixel for pixel with the
// headless host's shots of the same steps; the screensaver, a save and a PCX export as
// downloads, the DOS shell's messages, the farewell text, and a data file that fails to load.
// Usage: node web_test.js SITE NATIVE_BIN WORK TEXT_SHOT_TOOL
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const {spawn, spawnSync} = require('child_process');
const puppeteer = require('puppeteer-core');

const [site, nativeBin, work, textShot] = process.argv.slice(2);
const chromium = process.env.QV_CHROMIUM || '/usr/bin/chromium';
const kClock = '12:00:00';
// Pillow is Debian's python3-pil: Debian's python3.
const python = process.env.QV_PYTHON || (fs.existsSync('/usr/bin/python3') ? '/usr/bin/python3' : 'python3');
let failures = 0;
function check(ok, what, detail) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what + (ok || !detail ? '' : ': ' + detail));
  if (!ok) failures++;
  return ok;
}

// ---- PNG files (8-bit RGB or RGBA, not interlaced: what libpng and the browser write)
function readPng(file) {
  const b = fs.readFileSync(file);
  let at = 8, width = 0, height = 0, type = 0;
  const idat = [];
  while (at < b.length) {
    const len = b.readUInt32BE(at), kind = b.toString('latin1', at + 4, at + 8), data = b.subarray(at + 8, at + 8 + len);
    if (kind === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0) throw new Error(file + ': not 8-bit, or interlaced');
      type = data[9];
    } else if (kind === 'IDAT') idat.push(data);
    at += 12 + len;
  }
  const bpp = type === 6 ? 4 : type === 2 ? 3 : 0;
  if (!bpp) throw new Error(file + ': colour type ' + type);
  const raw = zlib.inflateSync(Buffer.concat(idat)), stride = width * bpp;
  const out = Buffer.alloc(width * height * 3);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const f = raw[y * (stride + 1)], line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= bpp ? line[i - bpp] : 0, up = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
      let add = 0;
      if (f === 1) add = a;
      else if (f === 2) add = up;
      else if (f === 3) add = (a + up) >> 1;
      else if (f === 4) {
        const p = a + up - c, pa = Math.abs(p - a), pb = Math.abs(p - up), pc = Math.abs(p - c);
        add = pa <= pb && pa <= pc ? a : pb <= pc ? up : c;
      }
      line[i] = (line[i] + add) & 255;
    }
    for (let x = 0; x < width; ++x) line.copy(out, (y * width + x) * 3, x * bpp, x * bpp + 3);
    prev = line;
  }
  return {width, height, rgb: out};
}

// A canvas that differs is written beside the shot, to look at.
function writePng(file, img) {
  const crcTable = Array.from({length: 256}, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (buf) => { let c = 0xFFFFFFFF; for (const b of buf) c = crcTable[(c ^ b) & 255] ^ (c >>> 8); return (c ^ 0xFFFFFFFF) >>> 0; };
  const chunk = (kind, data) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(kind, 4, 'latin1');
    const tail = Buffer.alloc(4);
    tail.writeUInt32BE(crc(Buffer.concat([head.subarray(4), data])), 0);
    return Buffer.concat([head, data, tail]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(img.width, 0);
  ihdr.writeUInt32BE(img.height, 4);
  ihdr[8] = 8;
  ihdr[9] = 2;
  const raw = Buffer.alloc((img.width * 3 + 1) * img.height);
  for (let y = 0; y < img.height; ++y) img.rgb.copy(raw, y * (img.width * 3 + 1) + 1, y * img.width * 3, (y + 1) * img.width * 3);
  fs.writeFileSync(file, Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', ihdr),
    chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]));
}

// ---- the headless host's runs
const issueDir = path.join(work, 'issue');
// The page's reader has no command interpreter: the headless one gets none either.
function headlessEnv(more) {
  const env = {...process.env, QV_HOST: 'headless', QV_SCRIPT: 'script.txt', QV_CLOCK: kClock, ...more};
  delete env.COMSPEC;
  delete env.SHELL;
  return env;
}
function runHeadless(program, name, lines, args = []) {
  const dir = path.join(work, 'headless-' + program + '-' + name);
  fs.rmSync(dir, {recursive: true, force: true});
  fs.mkdirSync(dir, {recursive: true});
  for (const f of ['qv#10.txt', 'qv#10.pic']) fs.copyFileSync(path.join(site, f), path.join(dir, f));
  fs.writeFileSync(path.join(dir, 'script.txt'), lines.join('\n') + '\n');
  const r = spawnSync(path.join(nativeBin, program), args, {
    cwd: dir,
    env: headlessEnv({QV_SHOTS: dir}),
    encoding: 'latin1',
  });
  return {dir, status: r.status};
}

// The page's key for a script's key name.
const pageKeys = {Enter: 'Enter', Esc: 'Escape', Up: 'ArrowUp', Down: 'ArrowDown', Left: 'ArrowLeft', Right: 'ArrowRight',
  Home: 'Home', End: 'End', PgUp: 'PageUp', PgDn: 'PageDown', F1: 'F1', F2: 'F2', F10: 'F10', Space: ' '};

// Steps: input (script lines) and the shot after it. For txtread the clock's separator
// blinks with every second of the headless host's virtual clock, while the page's fixed
// clock shows it in the colour of its first second (11): a wait of one second more before
// a shot whose separator differs makes the two agree.
function headlessShots(program, steps, args) {
  const waits = steps.map(() => 0);
  for (let round = 0; round <= steps.length; ++round) {
    const lines = [];
    steps.forEach((s, i) => {
      lines.push(...s.input);
      // The page is looked at once the reader has nothing to do; the headless host's shot
      // comes a little after the input too, so that the reader has had its first idle steps.
      lines.push('wait ' + (100 + waits[i]));
      lines.push('shot ' + s.name);
    });
    const run = runHeadless(program, 'shots' + args.join(''), lines, args);
    if (program !== 'txtread') return run.dir;
    const late = steps.findIndex((s, i) => {
      if (waits[i]) return false;
      const text = fs.readFileSync(path.join(run.dir, s.name + '.txt'), 'utf8').split('\n')[22];
      const attr = fs.readFileSync(path.join(run.dir, s.name + '.attr'), 'latin1').split('\n')[22];
      // The clock's digits are drawn in the separator's first colour.
      return [...text][67] === '\u2580' && attr.substr(67 * 2, 2) !== attr.substr(60 * 2, 2);
    });
    if (late < 0) return run.dir;
    waits[late] = 1000;
  }
  throw new Error('the separator does not settle');
}

function expectedPng(program, dir, name) {
  if (program === 'gfxread') return readPng(path.join(dir, name + '.png'));
  const out = path.join(dir, name + '.expected.png');
  const r = spawnSync(textShot, [path.join(dir, name + '.txt'), path.join(dir, name + '.attr'), out], {encoding: 'utf8'});
  if (r.status !== 0) throw new Error('web_text_shot: ' + r.stderr);
  return readPng(out);
}

// ---- the browser
let server, baseUrl;
function startServer() {
  return new Promise((resolve, reject) => {
    server = spawn(python, ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', site],
                   {stdio: ['ignore', 'pipe', 'ignore']});
    server.stdout.on('data', (d) => {
      const m = /port (\d+)/.exec(String(d));
      if (m && !baseUrl) { baseUrl = 'http://127.0.0.1:' + m[1] + '/'; resolve(); }
    });
    server.on('exit', () => reject(new Error('http.server ended')));
  });
}

async function openPage(browser, page, downloads, intercept) {
  const p = await browser.newPage();
  await p.setViewport({width: 1400, height: 1100});
  const cdp = await p.target().createCDPSession();
  fs.mkdirSync(downloads, {recursive: true});
  await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
  if (intercept) {
    await p.setRequestInterception(true);
    p.on('request', intercept);
  }
  // The program's exit unwinds its stack with Emscripten's ExitStatus: not an error.
  p.on('pageerror', (e) => { if (!/ExitStatus/.test(e.message)) console.log('page error: ' + e.message); });
  await p.goto(baseUrl + page, {waitUntil: 'load'});
  return p;
}

// Until the reader waits for input with all input given so far taken and its screen shown.
async function settled(p) {
  await p.waitForFunction(() => window.qvStatus && (qvStatus.ended || qvStatus.failed ||
      (qvStatus.presents > 0 && qvStatus.idleInputs === qvStatus.inputs)), {timeout: 20000, polling: 20});
}

async function canvasRgb(p) {
  const got = await p.evaluate(() => {
    const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
    return {width: c.width, height: c.height, rgb: btoa(s)};
  });
  return {width: got.width, height: got.height, rgb: Buffer.from(got.rgb, 'base64')};
}

function samePixels(got, want) {
  if (got.width !== want.width || got.height !== want.height)
    return got.width + 'x' + got.height + ' against ' + want.width + 'x' + want.height;
  let differ = 0, first = -1;
  for (let i = 0; i < want.rgb.length; i += 3) {
    if (got.rgb[i] !== want.rgb[i] || got.rgb[i + 1] !== want.rgb[i + 1] || got.rgb[i + 2] !== want.rgb[i + 2]) {
      if (first < 0) first = i / 3;
      differ++;
    }
  }
  return differ ? differ + ' pixels differ, the first at (' + first % want.width + ', ' + Math.floor(first / want.width) + ')' : '';
}

// The box point of driver position (x, y) in the graphics mode (the unit under the point's centre).
async function boxPoint(p, x, y) {
  return p.evaluate((x, y) => {
    const r = document.getElementById('box').getBoundingClientRect();
    return {x: r.left + (x + 0.5) * r.width / 640, y: r.top + (y + 0.5) * r.height / 480};
  }, x, y);
}

async function give(p, line) {
  const [word, a, b] = line.split(' ');
  if (word === 'key') {
    await p.keyboard.press(pageKeys[a] || a);
  } else if (word === 'move') {
    const at = await boxPoint(p, +a, +b);
    await p.mouse.move(at.x, at.y);
  } else if (word === 'click') {
    await p.mouse.down({button: a});
    await p.mouse.up({button: a});
  } else if (word !== 'wait') {
    throw new Error('no page input for ' + line);
  }
}

async function compareSteps(browser, program, steps, args = []) {
  const dir = headlessShots(program, steps, args);
  const p = await openPage(browser, program + '.html?' + args.concat(['clock=' + kClock]).join('&'),
                           path.join(work, 'dl-' + program));
  for (const s of steps) {
    for (const line of s.input) {
      await give(p, line);
      if (line.startsWith('key') || line.startsWith('click')) await settled(p);
    }
    await settled(p);
    const got = await canvasRgb(p), diff = samePixels(got, expectedPng(program, dir, s.name));
    if (diff) writePng(path.join(dir, s.name + '.canvas.png'), got);
    check(!diff, [program, ...args].join(' ') + ': ' + s.name + ' as the headless shot', diff + (diff ? ' (' + dir + ')' : ''));
  }
  // F12: the screen as it is, unscaled, as a PNG download.
  if (!args.length) {
    const dl = path.join(work, 'dl-' + program);
    fs.rmSync(path.join(dl, program + '-001.png'), {force: true});
    await p.keyboard.press('F12');
    const png = await downloaded(dl, program + '-001.png');
    const diff = png ? samePixels(readPng(path.join(dl, program + '-001.png')), await canvasRgb(p)) : 'no download';
    check(!diff, program + ': F12 downloads the unscaled screen as ' + program + '-001.png', diff);
  }
  return p;
}

const gfxSteps = [
  {name: 'intro1', input: []},
  {name: 'intro2', input: ['key Enter']},
  {name: 'menu', input: ['key Enter']},
  {name: 'list', input: ['key Enter']},
  {name: 'article_picture', input: ['key Enter']},
  {name: 'help', input: ['key F1']},
  {name: 'article_again', input: ['key Esc']},
  {name: 'centred_picture', input: ['key Esc', 'key Down', 'key Enter']},
  {name: 'list_after_click', input: ['move 320 240', 'wait 50', 'click left', 'wait 50']},
];
const txtSteps = [
  {name: 'start1', input: []},
  {name: 'start2', input: ['key Enter']},
  {name: 'start3', input: ['key Enter']},
  {name: 'menu', input: ['key Enter']},
  {name: 'list', input: ['key Enter']},
  {name: 'article', input: ['key Enter']},
  {name: 'help', input: ['key F1']},
  {name: 'notice', input: ['key Esc', 'key Esc', 'key Down', 'key Enter']},
  {name: 'list_again', input: ['key Esc']},
];

// The VGA's default palette entries 0-15 in 8-bit levels (what the screensaver may use).
const defaultColours = [[0, 0, 0], [0, 0, 170], [0, 170, 0], [0, 170, 170], [170, 0, 0], [170, 0, 170], [170, 85, 0],
  [170, 170, 170], [85, 85, 85], [85, 85, 255], [85, 255, 85], [85, 255, 255], [255, 85, 85], [255, 85, 255],
  [255, 255, 85], [255, 255, 255]];

async function screensaver(browser) {
  const p = await openPage(browser, 'gfxread.html?clock=' + kClock, path.join(work, 'dl-saver'));
  await settled(p);
  for (const k of ['Enter', 'Enter']) { await p.keyboard.press(k); await settled(p); }
  const menu = await canvasRgb(p);
  // Into the top-right corner: past the box's right edge from its last column gives 640.
  const corner = await boxPoint(p, 639, 0);
  await p.mouse.move(corner.x - 4, corner.y + 1);
  await p.mouse.move(corner.x, corner.y);
  await new Promise((r) => setTimeout(r, 1500));
  const stars = await canvasRgb(p);
  let lit = 0, foreign = 0;
  for (let i = 0; i < stars.rgb.length; i += 3) {
    const c = [stars.rgb[i], stars.rgb[i + 1], stars.rgb[i + 2]];
    if (c[0] || c[1] || c[2]) lit++;
    if (!defaultColours.some((d) => d[0] === c[0] && d[1] === c[1] && d[2] === c[2])) foreign++;
  }
  check(lit > 0 && lit < stars.rgb.length / 30, 'gfxread: the screensaver starts in the corner', lit + ' lit pixels');
  check(foreign === 0, 'gfxread: the screensaver uses the default palette', foreign + ' pixels in other colours');
  const away = await boxPoint(p, 320, 240);
  await p.mouse.move(away.x, away.y, {steps: 3});
  await settled(p);
  const after = await canvasRgb(p);
  check(!samePixels(after, menu), 'gfxread: the screensaver ends on a move, back to the menu', samePixels(after, menu));
  await p.close();
}

// Waits for a download to be complete in dir.
async function downloaded(dir, name) {
  const file = path.join(dir, name);
  for (let i = 0; i < 200; ++i) {
    if (fs.existsSync(file) && !fs.existsSync(file + '.crdownload')) return fs.readFileSync(file);
    await new Promise((r) => setTimeout(r, 50));
  }
  return null;
}

async function saves(browser) {
  // gfxread: F2 on the second intro picture exports it as a PCX file.
  const dl = path.join(work, 'dl-saves');
  fs.rmSync(dl, {recursive: true, force: true});
  const p = await openPage(browser, 'gfxread.html?clock=' + kClock, dl);
  await settled(p);
  await p.keyboard.press('Enter');
  await settled(p);
  await p.keyboard.press('F2');
  await settled(p);
  const run = runHeadless('gfxread', 'export', ['key Enter', 'key F2', 'shot done']);
  const pcxName = fs.readdirSync(run.dir).find((f) => f.endsWith('.pcx'));
  const pcx = pcxName && await downloaded(dl, pcxName);
  check(!!pcx, 'gfxread: F2 on a picture downloads ' + pcxName, 'no download');
  if (pcx) {
    const check2 = spawnSync(python, ['-c', `
import sys
from PIL import Image
a = Image.open(sys.argv[1]); b = Image.open(sys.argv[2])
assert a.size == b.size, (a.size, b.size)
assert list(a.convert('RGB').getdata()) == list(b.convert('RGB').getdata())
print(a.size)`, path.join(dl, pcxName), path.join(run.dir, pcxName)], {encoding: 'utf8'});
    check(check2.status === 0, 'gfxread: the downloaded PCX opens in Pillow with the picture\'s pixels', check2.stderr.trim());
    // The companion tool writes the same export from the issue's files.
    const own = path.join(run.dir, 'qvtool.pcx');
    spawnSync(path.join(nativeBin, 'qvtool'), ['-C', run.dir, 'picture', String(+pcxName.slice(5, 8)), own]);
    check(fs.existsSync(own) && pcx.equals(fs.readFileSync(own)), 'gfxread: the downloaded PCX is qvtool\'s export of picture ' +
          +pcxName.slice(5, 8), fs.existsSync(own) ? 'bytes differ' : 'qvtool wrote nothing');
  }
  await p.close();

  // gfxread: an article with a picture saves as several files, offered in turn.
  const g = await openPage(browser, 'gfxread.html?clock=' + kClock, dl);
  const gKeys = ['Enter', 'Enter', 'Enter', 'F2', 'Enter'];
  await settled(g);
  for (const k of gKeys) { await g.keyboard.press(k); await settled(g); }
  const gSaved = runHeadless('gfxread', 'save', gKeys.map((k) => 'key ' + k).concat(['wait 100', 'shot done']));
  const gNames = fs.readdirSync(gSaved.dir).filter((f) => /^qv10cikk\.|\.pcx$/.test(f));
  check(gNames.length > 1, 'gfxread: the headless save of an article with a picture writes several files', gNames.join(' '));
  for (const n of gNames) {
    const got = await downloaded(dl, n);
    check(got && got.equals(fs.readFileSync(path.join(gSaved.dir, n))), 'gfxread: the save downloads ' + n + ' as written',
          got ? got.length + ' bytes' : 'no download');
  }
  const noteText = await g.evaluate(() => document.getElementById('note').textContent);
  check(/several files/.test(noteText), 'gfxread: the page says why it downloads several files', noteText);
  await g.close();

  // txtread: F2 turns the save button on, Enter on an article saves it.
  const q = await openPage(browser, 'txtread.html?clock=' + kClock, dl);
  const keys = ['Enter', 'Enter', 'Enter', 'Enter', 'F2', 'Enter'];
  await settled(q);
  for (const k of keys) { await q.keyboard.press(k); await settled(q); }
  const saved = runHeadless('txtread', 'save', keys.map((k) => 'key ' + (k === 'Enter' ? 'Enter' : k)).concat(['shot done']));
  const names = fs.readdirSync(saved.dir).filter((f) => /^qv10cikk\./.test(f));
  check(names.length === 1, 'txtread: the headless save writes one file', names.join(' '));
  for (const n of names) {
    const got = await downloaded(dl, n);
    check(got && got.equals(fs.readFileSync(path.join(saved.dir, n))), 'txtread: the save downloads ' + n + ' with the chunk\'s bytes',
          got ? got.length + ' bytes' : 'no download');
  }
  await q.close();
}

async function shellAndQuit(browser) {
  const p = await openPage(browser, 'txtread.html?clock=' + kClock, path.join(work, 'dl-shell'));
  await settled(p);
  for (const k of ['Enter', 'Enter', 'Enter', 'F10']) { await p.keyboard.press(k); await settled(p); }
  const lines = runHeadless('txtread', 'shell', ['key Enter', 'key Enter', 'key Enter', 'key F10', 'shot shell']);
  const want = expectedPng('txtread', lines.dir, 'shell');
  const text = fs.readFileSync(path.join(lines.dir, 'shell.txt'), 'utf8');
  check(text.includes('Obi van, Kenobi!') && text.includes('De az is lehet, hogy nincs COMMAND.COM...'),
        'txtread: the headless F10 shows the two messages', text.slice(0, 200));
  const diff = samePixels(await canvasRgb(p), want);
  check(!diff, 'txtread: F10 in the browser shows the two messages and waits', diff);
  await p.keyboard.press('x');
  await settled(p);
  await p.keyboard.press('Escape');  // quit from the main menu
  await p.waitForFunction(() => qvStatus.ended || qvStatus.failed, {timeout: 20000});
  const staying = await p.evaluate(() => ({text: document.getElementById('staying').textContent,
                                            shown: !document.getElementById('farewell').hidden}));
  const quit = runHeadless('txtread', 'quit', ['key Enter', 'key Enter', 'key Enter', 'key Esc']);
  const stdout = spawnSync(path.join(nativeBin, 'txtread'), [], {cwd: quit.dir, encoding: 'utf8',
    env: headlessEnv({})}).stdout;
  check(staying.shown && staying.text.length > 0 && staying.text.trim() === stdout.trim(),
        'txtread: quitting leaves the farewell text on the page', JSON.stringify(staying.text.slice(0, 80)));
  await p.close();
}

async function gfxShellAndQuit(browser) {
  const p = await openPage(browser, 'gfxread.html?clock=' + kClock, path.join(work, 'dl-gshell'));
  await settled(p);
  for (const k of ['Enter', 'Enter', 'F10']) { await p.keyboard.press(k); await settled(p); }
  const shell = runHeadless('gfxread', 'shell', ['key Enter', 'key Enter', 'key F10', 'wait 100', 'shot shell']);
  const diff = samePixels(await canvasRgb(p), expectedPng('txtread', shell.dir, 'shell'));
  check(!diff && fs.readFileSync(path.join(shell.dir, 'shell.txt'), 'utf8').includes('Obi van, Kenobi!'),
        'gfxread: F10 in the browser shows the two messages on the text screen', diff);
  await p.keyboard.press('x');
  await settled(p);
  // The page is given each key once the reader waits again: so is the headless reader.
  const menu = runHeadless('gfxread', 'back', ['key Enter', 'wait 100', 'key Enter', 'wait 100', 'key F10', 'wait 100',
                                               'key x', 'wait 100', 'shot menu']);
  const backCanvas = await canvasRgb(p), back = samePixels(backCanvas, expectedPng('gfxread', menu.dir, 'menu'));
  if (back) writePng(path.join(menu.dir, 'menu.canvas.png'), backCanvas);
  check(!back, 'gfxread: a key after F10 goes back to the main menu', back);
  await p.keyboard.press('Escape');
  await p.waitForFunction(() => qvStatus.ended || qvStatus.failed, {timeout: 30000});
  const staying = await p.evaluate(() => document.getElementById('staying').textContent);
  const quit = runHeadless('gfxread', 'quit', ['key Enter', 'key Enter', 'key Esc']);
  const stdout = spawnSync(path.join(nativeBin, 'gfxread'), [], {cwd: quit.dir, encoding: 'utf8', env: headlessEnv({})}).stdout;
  check(staying.trim().length > 0 && staying.trim() === stdout.trim(), 'gfxread: quitting leaves the farewell text on the page',
        JSON.stringify(staying.slice(0, 80)));
  await p.close();
}

async function failingFile(browser) {
  const p = await openPage(browser, 'gfxread.html', path.join(work, 'dl-fail'), (r) => {
    if (r.url().endsWith('qv%2310.pic')) r.respond({status: 404, body: 'missing'});
    else r.continue();
  });
  await p.waitForFunction(() => qvStatus.failed, {timeout: 20000});
  const shown = await p.evaluate(() => ({message: document.getElementById('message').textContent,
    visible: !document.getElementById('message').hidden, box: !document.getElementById('box').hidden}));
  check(shown.visible && !shown.box && shown.message.includes('qv#10.pic'), 'a data file that fails to load gives the page\'s message',
        JSON.stringify(shown));
  await p.close();
}

(async () => {
  fs.mkdirSync(work, {recursive: true});
  await startServer();
  const browser = await puppeteer.launch({executablePath: chromium, headless: 'new',
    args: ['--no-sandbox', '--disable-gpu', '--force-color-profile=srgb']});
  try {
    await (await compareSteps(browser, 'gfxread', gfxSteps)).close();
    await (await compareSteps(browser, 'txtread', txtSteps)).close();
    await (await compareSteps(browser, 'txtread', txtSteps.slice(0, 5), ['MONO'])).close();
    await screensaver(browser);
    await saves(browser);
    await shellAndQuit(browser);
    await gfxShellAndQuit(browser);
    await failingFile(browser);
  } catch (err) {
    check(false, 'the browser run', err.stack);
  } finally {
    await browser.close();
    server.kill();
  }
  console.log(failures ? failures + ' check(s) failed' : 'all checks passed');
  process.exit(failures ? 1 : 0);
})();
