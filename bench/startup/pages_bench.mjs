// Memory over a session of pages: the app beside a bare WebKitGTK window
// (startup_reference with an address), both loading a chain of installation
// pages in which each page moves on to the next by itself, a moment after it
// has loaded. The shipped app opens the chain at start as its last
// installation; the bare window loads the chain's first page directly. Both
// run at the same time in one private display and bus session, each on a
// chain of its own on the same loopback server.
//
// Every checkpoint-th page (every 200th) and the last page of each chain hold
// when they have loaded (their script asks the server, which answers only
// when told). Once both sides hold there, the benchmark waits until the
// memory of both trees has stopped moving, at least four seconds, and reads
// it at the same moment: PSS of the main (UI) process, of the web processes,
// of the network process and of the whole tree, and the tree's PSS in
// anonymous and shared memory. Then both go on, or end after the last page.
// Reading both at once splits the library pages the two trees share evenly
// between them. The table shows the first reading (page 200) and the last.
//
// Growth is the line fitted through all readings of a side, from page 200
// to the last page, judged on the anonymous and shared memory of each
// process against the same process of the bare window: between two readings
// other programs on the machine start and end, and with them the trees' PSS
// of the libraries they share moves by tens of MiB; and a garbage
// collection, or the bare window's untrimmed heap, moves a single reading
// by a few MiB either way.
//
// Navigation cost: per page, the time between the server receiving the
// page's request and receiving the next page's, less the page's pause
// (--pace), so it holds the response, the page's load, whatever runs when it
// has finished loading, and the next navigation up to its request. The
// pages that hold are left out. Both sides load at the same time, so a
// machine under load slows both; the timings still only mean something on a
// quiet machine.
//
// Prints each pair, then the medians of the pairs side by side with their
// ratios app / reference and the median of the paired ratios, and the
// growth from the first reading to the last.
//
//   TOLVA_BUILD_DIR=build-dir node bench/startup/pages_bench.mjs \
//     [--runs N] [--pages N] [--checkpoint N] [--pace ms]
import fs from 'node:fs';
import path from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';

import { InstallationServer } from '../../tests/e2e/support/installation-server.mjs';
import { Session, testBinary } from '../../tests/e2e/support/session.mjs';
import { end, median, sample, settle, start } from './measure.mjs';

const buildDir = path.resolve(path.dirname(testBinary), '../..');
const shippedBinary = path.join(buildDir, 'src/app/tolva');
const referenceBinary = path.join(buildDir, 'bench/startup/startup_reference');

function option(name, fallback) {
  const index = process.argv.indexOf(name);
  return index >= 0 ? Number(process.argv[index + 1]) : fallback;
}

const runs = option('--runs', 3);
const pages = option('--pages', 2000);
const checkpoint = option('--checkpoint', Math.min(200, pages - 1));
const pace = option('--pace', 100);
const goals = { pss: 1.0, navigation: 1.03 };
const GROWTH_LEEWAY_MIB = 1;
const SIDES = ['app', 'reference'];
// A side that has asked for no page for this long has stalled.
const STALL_MS = 30000;

// The address of page `n` (from 1) of a side's chain. The first page is the
// installation's own address.
const pagePath = (side, n) => (n === 1 ? `/${side}` : `/${side}/${n}`);

// Whether page `n` waits for the benchmark to read the memory.
const holds = (n) => n % checkpoint === 0 || n === pages;

// A page of an installation of modest size, with a style sheet, some text and
// a link, whose script moves on to the next page `pace` ms after its load
// event, or, on a page that holds, once the server answers.
function page(side, n) {
  const next = n < pages ? pagePath(side, n + 1) : null;
  const go = next ? `location.href = ${JSON.stringify(next)}` : '';
  const step = holds(n)
    ? `fetch('/hold?' + new URLSearchParams({ side: ${JSON.stringify(side)}, page: ${n} })).then(() => { ${go} })`
    : `setTimeout(() => { ${go} }, ${pace})`;
  const paragraphs = Array.from({ length: 8 }, (_, i) =>
    `<p>Abschnitt ${i + 1} der Seite ${n}: Aufgaben, Termine und Nachrichten des Teams, ` +
      `so wie eine Seite der Installation sie zeigt.</p>`).join('');
  return `<!doctype html><html lang="de"><head><meta charset="utf-8"><title>Seite ${n}</title>` +
    '<style>body { font: 15px/1.5 sans-serif; margin: 2em; } h1 { color: #206bc4; } ' +
    '.card { border: 1px solid #ddd; border-radius: 4px; padding: 1em; }</style></head>' +
    `<body><h1>Seite ${n}</h1><div class="card">${paragraphs}</div>` +
    (next ? `<a href="${next}">Weiter</a>` : '') +
    `<script>addEventListener('load', () => { ${step}; });</script></body></html>`;
}

// The chain's server: every page of both sides, and the holds.
class Chains {
  held = new Map();  // "side page" -> the held response

  async start() {
    this.server = await InstallationServer.start();
    for (const side of SIDES)
      for (let n = 1; n <= pages; n++) this.server.route(pagePath(side, n), page(side, n));
    this.server.handle('/hold', (request, response) => {
      const query = new URL(request.url, this.server.origin).searchParams;
      this.held.set(`${query.get('side')} ${query.get('page')}`, response);
    });
    return this;
  }

  address(side) {
    return `${this.server.origin}${pagePath(side, 1)}`;
  }

  // Resolves once both sides hold at page n.
  bothHold(n, runs) {
    return this.#both((side) => this.held.has(`${side} ${n}`), runs, `hold at page ${n}`);
  }

  // Resolves once both sides have asked for page n.
  bothReach(n, runs) {
    return this.#both((side) => this.server.requestsTo(pagePath(side, n)).length > 0, runs, `reach page ${n}`);
  }

  // Fails when a side stops asking for pages before it gets there.
  async #both(there, runs, what) {
    for (;;) {
      if (SIDES.every(there)) return;
      for (const side of SIDES) {
        const last = this.server.requestsTo(`/${side}`).at(-1)?.received ?? runs[side].started;
        if (Number(process.hrtime.bigint() - last) / 1e6 > STALL_MS)
          throw new Error(`${side} stalled before it could ${what} (output: ${runs[side].output})`);
      }
      await delay(100);
    }
  }

  release(n) {
    for (const side of SIDES) {
      this.held.get(`${side} ${n}`)?.end('go');
      this.held.delete(`${side} ${n}`);
    }
  }

  // The navigation cost of each page of the side that moved on after its
  // pause (ms), from the moments its requests arrived.
  costs(side) {
    const arrived = new Map();
    for (const request of this.server.requestsTo(`/${side}`))
      if (!arrived.has(request.path)) arrived.set(request.path, request.received);
    const costs = [];
    for (let n = 1; n < pages; n++) {
      if (holds(n)) continue;
      const from = arrived.get(pagePath(side, n));
      const to = arrived.get(pagePath(side, n + 1));
      if (from !== undefined && to !== undefined) costs.push(Number(to - from) / 1e6 - pace);
    }
    return costs;
  }

  reset() {
    this.server.requests.length = 0;
    this.held.clear();
  }

  async stop() {
    for (const response of this.held.values()) response.end('go');
    await this.server?.stop();
  }
}

// PSS and its part in anonymous and shared memory (kB), and processor time
// so far (ms), of a side's tree by role.
function roles(root) {
  const { processes } = sample(root);
  const sum = (key, which) => processes.filter(which).reduce((total, p) => total + p[key], 0);
  const byRole = (key) => ({
    main: sum(key, (p) => p.pid === root),
    web: sum(key, (p) => p.name === 'WebKitWebProces'),
    network: sum(key, (p) => p.name === 'WebKitNetworkPr'),
    tree: sum(key, () => true),
  });
  return { ...byRole('pss'), anonymous: byRole('anonymous'), cpu: byRole('cpu'), processes };
}

// Reads both sides at the same moment once their memory has settled.
async function readBoth(runs) {
  const settled = await Promise.all(SIDES.map((side) => settle(runs[side].child.pid, { minimum: 4000 })));
  const result = { settled: settled.every(Boolean) };
  for (const side of SIDES) result[side] = roles(runs[side].child.pid);
  return result;
}

// Both sides started on their chains, the app with its chain as the last
// installation.
function startBoth(chains, session) {
  chains.reset();
  const record = { list: [chains.address('app')], last: chains.address('app'), standard: null };
  session.writeInstallations(record);
  return {
    app: start(session, shippedBinary),
    reference: start(session, referenceBinary, [chains.address('reference')]),
  };
}

// The first program in a fresh home to draw its window has Mesa's software
// renderer compile GTK's shaders, which keeps about 30 MiB more in its main
// process for its whole life than a program that finds them in the on-disk
// shader cache, as every later start on a person's machine does. So both
// sides run a few pages first, and the pairs find the caches warm.
async function warmUp(chains, session) {
  const runs = startBoth(chains, session);
  try {
    await chains.bothReach(Math.min(10, checkpoint), runs);
    await Promise.all(SIDES.map((side) => settle(runs[side].child.pid)));
  } finally {
    await Promise.all(SIDES.map((side) => end(runs[side])));
  }
}

async function pair(chains, session) {
  const runs = startBoth(chains, session);
  try {
    const readings = [];
    for (let n = checkpoint; n <= pages; n = Math.min(n + checkpoint, pages)) {
      await chains.bothHold(n, runs);
      readings.push({ page: n, ...(await readBoth(runs)) });
      if (n === pages) break;
      chains.release(n);
    }
    const costs = Object.fromEntries(SIDES.map((side) => [side, chains.costs(side)]));
    return { readings, early: readings[0], late: readings.at(-1), costs };
  } finally {
    chains.release(pages);
    await Promise.all(SIDES.map((side) => end(runs[side])));
  }
}

const mib = (kb) => kb / 1024;
const mean = (values) => values.reduce((a, b) => a + b, 0) / values.length;

// How a value of the readings changes from the first to the last along the
// line fitted through all of them (least squares over the pages read): the
// change, and the line's value at the first reading.
function fittedChange(readings, value) {
  const pagesRead = readings.map((reading) => reading.page);
  const values = readings.map((reading) => value(reading));
  const [pageMean, valueMean] = [mean(pagesRead), mean(values)];
  const spread = pagesRead.reduce((total, page) => total + (page - pageMean) ** 2, 0);
  const slope = pagesRead.reduce((total, page, i) => total + (page - pageMean) * (values[i] - valueMean), 0) / spread;
  return {
    change: slope * (pagesRead.at(-1) - pagesRead[0]),
    first: valueMean + slope * (pagesRead[0] - pageMean),
  };
}

function report(pairs) {
  const rows = [];
  const memoryRow = (label, moment, value, goal) => rows.push({
    label,
    values: SIDES.map((side) => mib(median(pairs.map((p) => value(p[moment][side]))))),
    paired: median(pairs.map((p) => value(p[moment].app) / value(p[moment].reference))),
    goal,
  });
  for (const [moment, label] of [['early', `page ${checkpoint}`], ['late', `page ${pages}`]]) {
    memoryRow(`${label}: main`, moment, (side) => side.main);
    memoryRow(`${label}: web`, moment, (side) => side.web);
    memoryRow(`${label}: network`, moment, (side) => side.network);
    memoryRow(`${label}: tree`, moment, (side) => side.tree, moment === 'late' ? goals.pss : undefined);
    memoryRow('  anonymous', moment, (side) => side.anonymous.tree);
  }
  const costRow = (label, summary, goal) => rows.push({
    label,
    values: SIDES.map((side) => median(pairs.map((p) => summary(p.costs[side])))),
    paired: median(pairs.map((p) => summary(p.costs.app) / summary(p.costs.reference))),
    goal,
  });
  costRow('navigation (ms)', mean, goals.navigation);
  costRow('  median page', median);
  // Processor time a page from the checkpoint to the last page: unlike the
  // navigation's duration, a busy machine hardly changes it.
  const loads = pages - checkpoint;
  for (const role of ['main', 'web', 'network', 'tree']) {
    const perPage = (p, side) => (p.late[side].cpu[role] - p.early[side].cpu[role]) / loads;
    rows.push({
      label: `CPU a page: ${role}`,
      values: SIDES.map((side) => median(pairs.map((p) => perPage(p, side)))),
      paired: median(pairs.map((p) => perPage(p, 'app') / perPage(p, 'reference'))),
    });
  }

  console.log(`\n${pages} pages, ${pace} ms pause each: medians of ${pairs.length} pairs (PSS in MiB)`);
  console.log(`${''.padEnd(22)}${'app'.padStart(9)}${'reference'.padStart(11)}${'ratio'.padStart(8)}${'paired'.padStart(8)}`);
  for (const { label, values: [ours, theirs], paired, goal } of rows) {
    const ratio = ours / theirs;
    const mark = goal === undefined ? '' : ratio <= goal ? `  ok (goal <= ${goal})` : `  above goal (<= ${goal})`;
    console.log(`${label.padEnd(22)}${ours.toFixed(1).padStart(9)}${theirs.toFixed(1).padStart(11)}` +
      `${ratio.toFixed(3).padStart(8)}${paired.toFixed(3).padStart(8)}${mark}`);
  }
  // Each side's median over the pairs of the fitted change of a value.
  const change = (value, unit) => SIDES.map((side) => median(pairs.map((p) => {
    const fitted = fittedChange(p.readings, (reading) => value(reading[side]));
    return unit === '%' ? (fitted.change / fitted.first) * 100 : mib(fitted.change);
  })));
  const percent = (value) => change(value, '%').map((each) => `${each.toFixed(1)} %`).join(' / ');
  console.log(`growth from page ${checkpoint} to ${pages}, app / reference: tree PSS ` +
    `${percent((side) => side.tree)}, anonymous ${percent((side) => side.anonymous.tree)}`);
  // Judged process by process: the bare window's main process never trims
  // its heap, which moves it by a few MiB either way from one reading to the
  // next, so the sum of the tree would compare the app's growth with that.
  // Shrinking counts as none; a garbage collection moves a web process's
  // reading by about a MiB, hence the leeway.
  const more = [];
  const byProcess = ['main', 'web', 'network'].map((role) => {
    const [ours, theirs] = change((side) => side.anonymous[role], 'MiB');
    if (ours > Math.max(theirs, 0) + GROWTH_LEEWAY_MIB) more.push(role);
    return `${role} ${ours.toFixed(1)} / ${theirs.toFixed(1)}`;
  });
  const mark = more.length ? `more than the reference: ${more.join(', ')}` :
    `ok (goal: no more than the reference's, ${GROWTH_LEEWAY_MIB} MiB leeway)`;
  console.log(`  anonymous growth (MiB), app / reference: ${byProcess.join(', ')}  ${mark}`);
  const names = (side) => pairs.at(-1).late[side].processes
    .map((p) => `${p.name} ${mib(p.pss).toFixed(1)}`).join(', ');
  for (const side of SIDES) console.log(`${side} processes at page ${pages} (last pair): ${names(side)}`);
  if (pairs.some((p) => p.readings.some((reading) => !reading.settled)))
    console.log('note: in some pairs the memory had not settled after 20 s');
}

async function main() {
  if (!(pages >= 2 && checkpoint >= 1 && checkpoint < pages && runs >= 1 && pace >= 0)) {
    console.error('--pages needs at least 2, --checkpoint between 1 and pages - 1');
    process.exit(2);
  }
  const missing = [shippedBinary, referenceBinary].filter((binary) => !fs.existsSync(binary));
  if (missing.length) {
    console.error(`build ${missing.join(' and ')} first (set TOLVA_BUILD_DIR)`);
    process.exit(2);
  }
  const session = await Session.start();
  const chains = await new Chains().start();
  const pairs = [];
  try {
    await warmUp(chains, session);
    for (let run = 1; run <= runs; run++) {
      const each = await pair(chains, session);
      pairs.push(each);
      const side = (name) => `${name} ${mib(each.early[name].tree).toFixed(1)} → ` +
        `${mib(each.late[name].tree).toFixed(1)} MiB (main ${mib(each.late[name].main).toFixed(1)}), ` +
        `${mean(each.costs[name]).toFixed(1)} ms a page`;
      console.log(`pair ${run}: ${side('app')}; ${side('reference')}`);
    }
  } finally {
    await chains.stop();
    await session.stop();
  }
  report(pairs);
}

await main();
