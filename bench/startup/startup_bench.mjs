// Start-up time and idle memory of the app beside a bare WebKitGTK window
// (startup_reference), in one private display and bus session, in two
// scenarios:
//
//   installation: what a person waits for at a plain start. The last
//                 installation is remembered beforehand; the shipped app
//                 starts on its start page, which opens that installation.
//                 The bare window loads the same address directly. Timed
//                 from just before the spawn to the installation server
//                 receiving the request for the page.
//   start-page:   the app's test build on its packaged start page (no
//                 installations) beside the bare window on the same page with
//                 three fixed answers. Timed from just before the spawn to
//                 the first answered command (each program reports its time).
//
// All times are CLOCK_MONOTONIC (node's hrtime is that clock on Linux).
// Memory is PSS (and RSS) summed over the program and all its descendants
// (WebKitWebProcess, WebKitNetworkProcess, ...).
//
// Each run is a pair: one side starts and is timed, and once its memory has
// stopped moving the other side starts and is timed; then the memory of both
// trees is read at the same moment and both end. The sides take turns in
// going first. Reading both at once splits the library pages the two trees
// share evenly between them, and other programs on the machine (which also
// share those pages and so lower PSS) weigh on both alike. One pair runs
// first to warm the caches; then --runs pairs (default 7).
//
// Prints the medians side by side, their ratios app / reference against the
// goals, the fastest start-up of each side and the median of the paired
// ratios.
//
//   TOLVA_BUILD_DIR=build-dir node bench/startup/startup_bench.mjs \
//     [--runs N] [--scenario installation|start-page]
import fs from 'node:fs';
import path from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';

import { InstallationServer } from '../../tests/e2e/support/installation-server.mjs';
import { Session, testBinary, waitFor } from '../../tests/e2e/support/session.mjs';
import { end, median, sample, settle, start } from './measure.mjs';

const buildDir = path.resolve(path.dirname(testBinary), '../..');
const shippedBinary = path.join(buildDir, 'src/app/tolva');
const referenceBinary = path.join(buildDir, 'bench/startup/startup_reference');

function option(name, fallback) {
  const index = process.argv.indexOf(name);
  return index >= 0 ? process.argv[index + 1] : fallback;
}

// A started side of a pair: its time to the measured moment, and how it
// ends. SIGTERM ends the app as it ends the bare window.
function running(run, reached, stop = async () => run.child.kill('SIGTERM')) {
  return {
    startup: Number(BigInt(reached) - run.started) / 1e6,
    pid: run.child.pid,
    end: () => end(run, stop),
  };
}

// The moment the installation server first received the page's request.
function firstRequest(server, pagePath, run) {
  return waitFor(() => server.requestsTo(pagePath)[0]?.received, {
    interval: 10,
    what: `the installation's first request (output: ${run.output})`,
  });
}

// What the person waits for: a plain start with the installation remembered
// as the last one used, against the bare window loading it directly.
const installationScenario = {
  name: 'installation',
  title: "exec to the installation's first request",
  goals: { startup: 1.1, pss: 1.05 },
  binaries: [shippedBinary, referenceBinary],
  async prepare() {
    this.server = await InstallationServer.start();
    this.address = `${this.server.origin}/team`;
    this.server.route('/team', '<!doctype html><title>Team</title><h1>Team</h1>');
  },
  async finish() {
    await this.server?.stop();
  },
  async app(session) {
    const record = { list: [this.address], last: this.address, standard: null };
    session.writeInstallations(record);
    this.server.requests.length = 0;
    const run = start(session, shippedBinary);
    return running(run, await firstRequest(this.server, '/team', run));
  },
  async reference(session) {
    this.server.requests.length = 0;
    const run = start(session, referenceBinary, [this.address]);
    return running(run, await firstRequest(this.server, '/team', run));
  },
};

// The app's test build on its start page with no installations, against
// the bare window on the same page with fixed answers.
const startPageScenario = {
  name: 'start-page',
  title: "exec to the start page's first answered command",
  goals: { startup: 1.1, pss: 1.1 },
  binaries: [testBinary, referenceBinary],
  async prepare(session) {
    fs.rmSync(session.installationsFile(), { force: true });
  },
  async finish() {},
  async app(session) {
    const started = process.hrtime.bigint();
    const app = await session.launch([], { waitForWindow: false });
    await app.connect();
    const answered = await waitFor(async () => (await app.request({ op: 'first_answer' })).value, {
      interval: 50,
      what: 'the app to answer its first command',
    });
    await waitFor(
      async () => (await app.eval("return document.getElementById('version')?.textContent")) === 'Version 0.1.0',
      { what: 'the start page to show its version' },
    );
    const run = { child: app.child, started, exited: app.exited };
    return running(run, answered, async () => {
      await app.request({ op: 'quit' });
      await Promise.race([app.exited, delay(5000)]);
      await app.stop();
    });
  },
  async reference(session) {
    const run = start(session, referenceBinary);
    const answered = await waitFor(() => run.output.match(/^first-answer (\d+)$/m)?.[1], {
      interval: 50,
      what: `the reference to answer its first command (output: ${run.output})`,
    });
    return running(run, answered);
  },
};

// One pair: the sides start one after the other, each once the other's
// memory has settled, and their memory is read at the same moment.
async function pair(scenario, session, appFirst) {
  const sides = appFirst ? ['app', 'reference'] : ['reference', 'app'];
  const started = {};
  const settled = [];
  try {
    for (const side of sides) {
      started[side] = await scenario[side](session);
      settled.push(await settle(started[side].pid));
    }
    const result = {};
    for (const side of sides) {
      result[side] = { startup: started[side].startup, ...sample(started[side].pid) };
    }
    result.settled = settled.every(Boolean);
    return result;
  } finally {
    for (const side of sides) await started[side]?.end();
  }
}

function processNames(run) {
  return run.processes.map((p) => `${p.name} ${(p.pss / 1024).toFixed(1)}`).join(', ');
}

function report(scenario, pairs) {
  const mib = (kb) => kb / 1024;
  const column = (side, key) => pairs.map((each) => each[side][key]);
  const paired = (key) => median(pairs.map((each) => each.app[key] / each.reference[key]));
  const { goals } = scenario;
  const both = (summary, key) => [summary(column('app', key)), summary(column('reference', key))];
  const mibs = (values) => mib(median(values));
  const fastest = (values) => Math.min(...values);
  const rows = [
    ['start-up (ms)', ...both(median, 'startup'), goals.startup],
    ['  fastest run', ...both(fastest, 'startup')],
    ['idle PSS (MiB)', ...both(mibs, 'pss'), goals.pss],
    ['idle RSS (MiB)', ...both(mibs, 'rss')],
  ];
  console.log(`\n${scenario.title}: medians of ${pairs.length} pairs`);
  console.log(`${''.padEnd(16)}${'app'.padStart(10)}${'reference'.padStart(12)}${'ratio'.padStart(8)}`);
  for (const [name, ours, theirs, goal] of rows) {
    const ratio = ours / theirs;
    const mark = !goal ? '' : ratio <= goal ? `  ok (goal <= ${goal})` : `  above goal (<= ${goal})`;
    console.log(
      `${name.padEnd(16)}${ours.toFixed(1).padStart(10)}${theirs.toFixed(1).padStart(12)}` +
        `${ratio.toFixed(3).padStart(8)}${mark}`,
    );
  }
  console.log(
    `median of the paired ratios: start-up ${paired('startup').toFixed(3)}, ` +
      `PSS ${paired('pss').toFixed(3)}, RSS ${paired('rss').toFixed(3)}`,
  );
  console.log(`app processes (PSS MiB, last pair): ${processNames(pairs.at(-1).app)}`);
  console.log(`reference processes (PSS MiB, last pair): ${processNames(pairs.at(-1).reference)}`);
  if (pairs.some((each) => !each.settled)) {
    console.log('note: in some pairs the memory had not settled after 20 s');
  }
}

async function measure(scenario, session, runs) {
  const pairs = [];
  console.log(`\n== ${scenario.title}`);
  await scenario.prepare(session);
  try {
    await pair(scenario, session, true);
    for (let run = 1; run <= runs; run++) {
      const each = await pair(scenario, session, run % 2 === 0);
      pairs.push(each);
      const side = (name) =>
        `${name} ${each[name].startup.toFixed(1)} ms ${(each[name].pss / 1024).toFixed(1)} MiB`;
      console.log(`pair ${run}: ${side('app')}, ${side('reference')}`);
    }
  } finally {
    await scenario.finish();
  }
  report(scenario, pairs);
}

async function main() {
  const runs = Number(option('--runs', 7));
  const chosen = option('--scenario', null);
  const scenarios = [installationScenario, startPageScenario].filter(
    (scenario) => chosen === null || scenario.name === chosen,
  );
  if (scenarios.length === 0) {
    console.error(`unknown scenario ${chosen} (installation or start-page)`);
    process.exit(2);
  }
  const missing = scenarios.flatMap((s) => s.binaries).filter((binary) => !fs.existsSync(binary));
  if (missing.length) {
    console.error(`build ${[...new Set(missing)].join(' and ')} first (set TOLVA_BUILD_DIR)`);
    process.exit(2);
  }
  const session = await Session.start();
  try {
    for (const scenario of scenarios) await measure(scenario, session, runs);
  } finally {
    await session.stop();
  }
}

await main();
