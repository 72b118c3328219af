// The page around one reader: loads the program and the files with a loading bar,
// puts the files into the program's in-memory file system under their DOS names, and is
// the web host's other side (platform/hosts/web/host_web.cpp calls Module.qvPage): the
// canvas, the keyboard and pointer events, the waits, the files the reader writes (offered
// as downloads), the screenshot, and the screen that stays after quitting.
(function () {
  'use strict';
  const cfg = window.QV_READER;  // {program, files}
  const $ = (id) => document.getElementById(id);
  const box = $('box'), canvas = $('screen'), ctx = canvas.getContext('2d', {alpha: false});

  // Settings in the address: MONO (txtread.html?MONO) for monochrome; clock=HH:MM:SS fixes
  // the time of day for the tests (and holds the blink phases as the headless shots show them).
  const words = location.search.slice(1).split('&').map((w) => decodeURIComponent(w));
  const mono = words.some((w) => w.toUpperCase() === 'MONO');
  let fixedClock = -1;
  for (const w of words) {
    const m = /^clock=(\d\d):(\d\d):(\d\d)$/.exec(w);
    if (m) fixedClock = ((+m[1] * 60 + +m[2]) * 60 + +m[3]) * 1000;
  }

  function fail(text) {
    $('loading').hidden = true;
    box.hidden = true;
    const el = $('message');
    el.textContent = text;
    el.hidden = false;
    status.failed = text;
  }

  // What the tests read: input given, the input the reader had taken when it last waited
  // with nothing to do (and when it first did, from the start of the page's load),
  // downloads offered, and the end.
  const status = {inputs: 0, idleInputs: -1, idles: 0, presents: 0, firstIdleMs: null, downloads: [], ended: false, failed: '', exitCode: null};
  window.qvStatus = status;

  // ---- the screen: a box of 4:3 at a whole-number scale, the canvas in it at the screen's size
  function fit(outW, outH, w, h) {  // as the window host's FitScreen
    const scale = Math.min(Math.floor(outW / w), Math.floor(outH / h));
    let fw, fh;
    if (scale >= 1) { fw = w * scale; fh = h * scale; }
    else if (outW * h <= outH * w) { fw = outW; fh = Math.floor(outW * h / w); }
    else { fh = outH; fw = Math.floor(outH * w / h); }
    return {x: Math.floor((outW - fw) / 2), y: Math.floor((outH - fh) / 2), w: fw, h: fh};
  }
  function layout() {
    const availW = Math.max(160, document.documentElement.clientWidth - 16);
    const availH = Math.max(120, window.innerHeight - box.getBoundingClientRect().top - 48);
    const outer = fit(availW, availH, 640, 480);
    box.style.width = outer.w + 'px';
    box.style.height = outer.h + 'px';
    const inner = fit(outer.w, outer.h, canvas.width, canvas.height);
    Object.assign(canvas.style, {left: inner.x + 'px', top: inner.y + 'px', width: inner.w + 'px', height: inner.h + 'px'});
  }
  window.addEventListener('resize', layout);

  // ---- events into the host's queue (kinds as in host_web.cpp)
  const queue = [];
  let waiter = null;
  function push(v, code) {
    queue.push({v, code});
    status.inputs++;
    if (waiter) { const w = waiter; waiter = null; w(); }
  }
  const named = new Set(['Enter', 'NumpadEnter', 'Escape', 'Backspace', 'Tab', 'ArrowUp', 'ArrowDown', 'ArrowLeft',
    'ArrowRight', 'Home', 'End', 'PageUp', 'PageDown', 'Insert', 'Delete', 'F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7',
    'F8', 'F9', 'F10', 'F11']);
  // The keypad with NumLock off reports the key it stands for.
  const padKeys = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Home', 'End', 'PageUp', 'PageDown',
    'Insert', 'Delete']);
  box.addEventListener('keydown', (e) => {
    if (e.code === 'F12') {
      e.preventDefault();
      if (!e.repeat) screenshot();
      return;
    }
    if ((e.ctrlKey && !e.altKey) || e.metaKey) return;  // the browser's own shortcuts
    let code = e.code;
    if (code.startsWith('Numpad') && padKeys.has(e.key)) code = e.key;
    if (named.has(code)) {
      e.preventDefault();
      push([1, e.shiftKey ? 1 : 0, 0, 0, 0, 0, 0, 0], code);
      return;
    }
    const chars = [...e.key];
    if (chars.length === 1) {
      e.preventDefault();
      push([2, chars[0].codePointAt(0), 0, 0, 0, 0, 0, 0], '');
    }
  });
  function point(e) {
    const r = box.getBoundingClientRect();
    return [Math.floor(e.clientX - r.left), Math.floor(e.clientY - r.top), Math.round(r.width), Math.round(r.height)];
  }
  const buttonBit = (b) => (b === 0 ? 1 : b === 2 ? 2 : 0);
  box.addEventListener('pointermove', (e) => push([3, ...point(e), 0, 0, 0], ''));
  box.addEventListener('pointerdown', (e) => {
    box.focus();
    const bit = buttonBit(e.button);
    if (!bit) return;
    e.preventDefault();
    box.setPointerCapture(e.pointerId);
    push([4, ...point(e), bit, 1, 0], '');
  });
  box.addEventListener('pointerup', (e) => {
    const bit = buttonBit(e.button);
    if (bit) push([4, ...point(e), bit, 0, 0], '');
  });
  box.addEventListener('pointerleave', (e) => push([5, ...point(e), 0, 0, 0], ''));
  box.addEventListener('contextmenu', (e) => e.preventDefault());

  // ---- files the reader wrote: offered as downloads once it waits again
  const known = new Map();
  const dataFiles = new Set(cfg.files);
  const offers = [];
  let offering = false;
  function scanFiles(offer) {
    const FS = Module.FS;
    const found = [];
    for (const name of FS.readdir('/')) {
      if (name.startsWith('.') || dataFiles.has(name)) continue;  // temporary names, the issue
      let st;
      try { st = FS.stat('/' + name); } catch (err) { continue; }
      if (!FS.isFile(st.mode)) continue;
      const stamp = st.size + ':' + st.mtime.getTime();
      if (known.get(name) === stamp) continue;
      known.set(name, stamp);
      found.push(name);
    }
    if (!offer || !found.length) return;
    offers.push(...found);
    if (offers.length > 1)
      note('The article and its pictures are saved as ' + offers.length + ' files, one after another: ' +
           'if the browser asks whether this page may download several files, allow it.');
    if (!offering) nextOffer();
  }
  function download(blob, name) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
    status.downloads.push(name);
  }
  function nextOffer() {
    const name = offers.shift();
    offering = !!name;
    if (!name) return;
    let data;
    try { data = Module.FS.readFile('/' + name); } catch (err) { nextOffer(); return; }
    download(new Blob([data], {type: 'application/octet-stream'}), name);
    setTimeout(nextOffer, 400);
  }
  function note(text) { $('note').textContent = text; }

  // F12 and the button: the screen as it is, unscaled, encoded by the browser.
  let shots = 0;
  function screenshot() {
    canvas.toBlob((blob) => {
      if (blob) download(blob, cfg.program + '-' + String(++shots).padStart(3, '0') + '.png');
    }, 'image/png');
  }
  $('shot').addEventListener('click', () => { screenshot(); box.focus(); });

  // ---- the host's side
  const page = {
    open() {
      $('loading').hidden = true;
      box.hidden = false;
      $('tools').hidden = false;
      layout();
      box.focus();
    },
    present(rgba, width, height) {
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
        layout();
      }
      ctx.putImageData(new ImageData(new Uint8ClampedArray(rgba), width, height), 0, 0);
      status.presents++;
    },
    nextEvent() { return queue.shift(); },
    wait(ms) {
      if (queue.length) return Promise.resolve();
      return new Promise((resolve) => {
        const timer = setTimeout(() => { waiter = null; resolve(); }, ms);
        waiter = () => { clearTimeout(timer); resolve(); };
      });
    },
    yieldNow() {
      return new Promise((resolve) => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve();
        channel.port2.postMessage(0);
      });
    },
    idle() {
      if (!queue.length) status.idleInputs = status.inputs;
      if (status.firstIdleMs === null) status.firstIdleMs = performance.now();
      status.idles++;
      scanFiles(true);
    },
    fixedClock() { return fixedClock; },
    close(staying) {
      scanFiles(true);
      box.hidden = true;
      $('tools').hidden = true;
      $('staying').textContent = staying;
      $('farewell').hidden = false;
      $('again').focus();
      status.ended = true;
    },
  };
  $('again').addEventListener('click', () => location.reload());
  // The program's exit unwinds its stack with an exception of Emscripten's own.
  window.addEventListener('error', (e) => { if (e.error && e.error.name === 'ExitStatus') e.preventDefault(); });

  // ---- loading
  async function fetchBytes(url, progress) {
    const r = await fetch(url);
    if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
    const total = +r.headers.get('Content-Length') || 0;
    progress(0, total);
    if (!r.body || !r.body.getReader) {
      const all = new Uint8Array(await r.arrayBuffer());
      progress(all.length, total);
      return all;
    }
    const reader = r.body.getReader();
    const parts = [];
    let got = 0;
    for (;;) {
      const {done, value} = await reader.read();
      if (done) break;
      parts.push(value);
      got += value.length;
      progress(got, total);
    }
    const all = new Uint8Array(got);
    let at = 0;
    for (const p of parts) { all.set(p, at); at += p.length; }
    return all;
  }

  async function start() {
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
      fail('This browser cannot run WebAssembly, which the reader needs. A current Firefox, Chrome, ' +
           'Edge or Safari can.');
      return;
    }
    // The files have "#" in their names, which starts a fragment in an address.
    const wanted = [cfg.program + '.wasm', ...cfg.files];
    const got = new Array(wanted.length).fill(0), totals = new Array(wanted.length).fill(0);
    const bar = $('bar');
    const show = () => {
      const t = totals.reduce((a, b) => a + b, 0), g = got.reduce((a, b) => a + b, 0);
      bar.style.width = (t ? Math.min(100, 100 * g / t) : 0) + '%';
      $('loadtext').textContent = 'Loading ' + Math.round(g / 1024) + (t ? ' of ' + Math.round(t / 1024) : '') + ' KB';
    };
    let bytes;
    try {
      bytes = await Promise.all(wanted.map((name, i) =>
        fetchBytes(encodeURIComponent(name), (g, t) => { got[i] = g; totals[i] = t; show(); })
            .catch((err) => { throw new Error(name + ': ' + err.message); })));
    } catch (err) {
      fail('A file of the reader could not be loaded (' + err.message + '). The page needs ' + wanted.join(', ') +
           ' in its own folder on the server.');
      return;
    }
    const log = [];
    window.Module = {
      wasmBinary: bytes[0].buffer,
      arguments: mono ? ['MONO'] : [],
      qvPage: page,
      preRun: [() => {
        cfg.files.forEach((name, i) => Module.FS.writeFile('/' + name, bytes[i + 1]));
        scanFiles(false);
      }],
      print: (t) => { log.push(t); console.log(t); },
      printErr: (t) => { log.push(t); console.warn(t); },
      onExit: (code) => {
        status.exitCode = code;
        if (!status.ended) fail('The reader stopped (exit code ' + code + ')' + (log.length ? ': ' + log.join(' ') : '.'));
      },
      onAbort: (what) => fail('The reader stopped: ' + what),
    };
    const script = document.createElement('script');
    script.src = cfg.program + '.js';
    script.onerror = () => fail('A file of the reader could not be loaded (' + script.src + ').');
    document.body.appendChild(script);
  }
  start();
})();
