// The web edition's figures in headless chromium (bench/web.py runs it): per reader the bytes
// transferred, the page load to the first complete screen with and without the cache, the
// CPU of all the browser's processes at the main menu, and key to changed canvas.
// Usage: node web_measure.js SITE_URL IDLE_SECONDS LATENCY_KEYS LOADS   (prints one JSON object)
'use strict';
const puppeteer = require('puppeteer-core');
const [url, idleSeconds, latencyKeys, loads] = process.argv.slice(2);
const chromium = process.env.QV_CHROMIUM || '/usr/bin/chromium';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
async function settled(p) {
  await p.waitForFunction(() => window.qvStatus && qvStatus.presents > 0 && qvStatus.idleInputs === qvStatus.inputs,
                          {timeout: 30000, polling: 5});
}
async function cpuSeconds(cdp) {
  const info = await cdp.send('SystemInfo.getProcessInfo');
  return info.processInfo.reduce((sum, p) => sum + p.cpuTime, 0);
}

// Over the idle seconds: the share of a core that the tab's main thread was busy (its task
// time), and that all the browser's processes used together.
async function idleShares(browser, pageCdp, seconds) {
  const browserCdp = await browser.target().createCDPSession();
  await pageCdp.send('Performance.enable');
  const task = async () => (await pageCdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  const t0 = Date.now(), c0 = await cpuSeconds(browserCdp), k0 = await task();
  await sleep(1000 * +seconds);
  const wall = (Date.now() - t0) / 1000;
  return {tab: (await task() - k0) / wall, all: (await cpuSeconds(browserCdp) - c0) / wall};
}

async function reader(browser, program, toMenu) {
  const out = {program};
  const p = await browser.newPage();
  await p.setViewport({width: 1400, height: 1100});
  const cdp = await p.target().createCDPSession();
  await cdp.send('Network.enable');
  const bytes = {};
  const urls = {};
  cdp.on('Network.responseReceived', (e) => { urls[e.requestId] = e.response.url; });
  cdp.on('Network.loadingFinished', (e) => {
    const name = decodeURIComponent((urls[e.requestId] || '').split('/').pop().split('?')[0]) || 'page';
    bytes[name] = (bytes[name] || 0) + e.encodedDataLength;
  });
  // Without the cache: the first load of the page, and a load with the cache turned off.
  const cold = [], warm = [];
  await cdp.send('Network.setCacheDisabled', {cacheDisabled: true});
  for (let i = 0; i < +loads; ++i) {
    for (const k of Object.keys(bytes)) delete bytes[k];
    await p.goto(url + program + '.html', {waitUntil: 'load'});
    await p.waitForFunction(() => qvStatus.firstIdleMs !== null, {timeout: 30000, polling: 5});
    cold.push(await p.evaluate(() => qvStatus.firstIdleMs));
    if (i === 0) out.transfer = {...bytes};
  }
  await cdp.send('Network.setCacheDisabled', {cacheDisabled: false});
  await p.goto(url + program + '.html', {waitUntil: 'load'});  // fills the cache
  await p.waitForFunction(() => qvStatus.firstIdleMs !== null, {timeout: 30000, polling: 5});
  for (let i = 0; i < +loads; ++i) {
    await p.goto(url + program + '.html', {waitUntil: 'load'});
    await p.waitForFunction(() => qvStatus.firstIdleMs !== null, {timeout: 30000, polling: 5});
    warm.push(await p.evaluate(() => qvStatus.firstIdleMs));
  }
  out.coldMs = cold;
  out.warmMs = warm;

  // At the main menu: the CPU of every process of the browser over the idle seconds.
  await settled(p);
  for (let i = 0; i < toMenu; ++i) { await p.keyboard.press('Enter'); await settled(p); }
  await sleep(1000);
  out.idle = await idleShares(browser, cdp, idleSeconds);

  // Key to changed canvas: from the key's event to the picture put on the canvas.
  await p.evaluate(() => {
    window.qvLatency = [];
    let since = null;
    document.getElementById('box').addEventListener('keydown', (e) => { since = e.timeStamp; }, true);
    const present = Module.qvPage.present;
    Module.qvPage.present = (...args) => {
      present(...args);
      if (since !== null) { qvLatency.push(performance.now() - since); since = null; }
    };
  });
  for (let i = 0; i < +latencyKeys; ++i) {
    await p.keyboard.press(i % 2 ? 'ArrowUp' : 'ArrowDown');
    await settled(p);
    await sleep(30);
  }
  out.latencyMs = await p.evaluate(() => qvLatency);
  await p.close();
  return out;
}

(async () => {
  const browser = await puppeteer.launch({executablePath: chromium, headless: 'new',
    args: ['--no-sandbox', '--disable-gpu']});
  try {
    // The reference: the same browser with an empty tab.
    const blank = await browser.newPage();
    await blank.goto('about:blank');
    await sleep(1000);
    const blankIdle = await idleShares(browser, await blank.target().createCDPSession(), idleSeconds);
    await blank.close();
    const results = [await reader(browser, 'gfxread', 2), await reader(browser, 'txtread', 3)];
    console.log(JSON.stringify({blankIdle, readers: results}));
  } finally {
    await browser.close();
  }
})();
