// Start-up time and idle memory of the app (its test build) beside the bare
// reference window (startup_reference) on the same packaged start page, in
// one private display and bus session. Each program runs once to warm the
// caches, then --runs times (default 7), the two taking turns.
//
//   start-up: from just before the spawn to the first answered command of
//             the start page, both as CLOCK_MONOTONIC (node's hrtime is that
//             clock on Linux; each program reports its own time)
//   memory:   PSS (and RSS) summed over the program and all its descendants
//             (WebKitWebProcess, WebKitNetworkProcess, ...) once the sum has
//             stopped moving
//
// Prints the medians side by side and the ratios app / reference; the goal is
// a ratio of at most 1.10 on both. The machine may be busy with other work, so
// the fastest start-up of each side is printed too.
//
//   TOLVA_BUILD_DIR=build-dir node bench/startup/startup_bench.mjs [--runs N]
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';

import { haveBinary, Session, testBinary, waitFor } from '../../tests/e2e/support/session.mjs';

const buildDir = path.resolve(path.dirname(testBinary), '../..');
const referenceBinary = path.join(buildDir, 'bench/startup/startup_reference');
const GOAL = 1.1;

function option(name, fallback) {
  const index = process.argv.indexOf(name);
  return index >= 0 ? Number(process.argv[index + 1]) : fallback;
}

// The process and everything it started, directly or not.
function processTree(root) {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      // The name in parentheses may hold spaces; the parent follows the state.
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch {
      // The process ended while we looked.
    }
  }
  const tree = [];
  const queue = [root];
  while (queue.length) {
    const pid = queue.shift();
    tree.push(pid);
    queue.push(...(children.get(pid) ?? []));
  }
  return tree;
}

function memoryOf(pid) {
  try {
    const rollup = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    const field = (name) => Number(rollup.match(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm'))?.[1] ?? 0);
    const name = fs.readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
    return { pid, name, pss: field('Pss'), rss: field('Rss') };
  } catch {
    return null;
  }
}

function sample(root) {
  const processes = processTree(root).map(memoryOf).filter(Boolean);
  const sum = (key) => processes.reduce((total, p) => total + p[key], 0);
  return { pss: sum('pss'), rss: sum('rss'), processes };
}

// Samples until the RSS sum has moved by less than 1 % over two seconds,
// and at least two seconds after the first answer; at most twenty. RSS
// decides because it counts the tree's own pages only, while PSS also moves
// when unrelated programs map or unmap the same libraries.
async function idleMemory(root) {
  const start = Date.now();
  const recent = [];
  for (;;) {
    const now = sample(root);
    recent.push(now.rss);
    if (recent.length > 8) recent.shift();
    const low = Math.min(...recent);
    const high = Math.max(...recent);
    const elapsed = Date.now() - start;
    const settled = recent.length === 8 && high - low <= high * 0.01;
    if ((settled && elapsed >= 2000) || elapsed >= 20000) return { ...now, settled };
    await delay(250);
  }
}

async function gone(pids) {
  await waitFor(() => pids.every((pid) => !fs.existsSync(`/proc/${pid}`)), {
    what: `processes ${pids.join(', ')} to end`,
  }).catch(() => {
    for (const pid of pids) {
      try {
        process.kill(pid, 'SIGKILL');
      } catch {
        // Already gone.
      }
    }
  });
}

async function runApp(session) {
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
  const memory = await idleMemory(app.child.pid);
  const tree = processTree(app.child.pid);
  await app.request({ op: 'quit' });
  await Promise.race([app.exited, delay(5000)]);
  await app.stop();
  await gone(tree);
  return { startup: Number(BigInt(answered) - started) / 1e6, ...memory };
}

async function runReference(session) {
  const started = process.hrtime.bigint();
  const child = spawn(referenceBinary, [], { env: session.env, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stdout.on('data', (chunk) => (output += chunk));
  child.stderr.on('data', (chunk) => (output += chunk));
  const exited = new Promise((resolve) => child.on('exit', resolve));
  const answered = await waitFor(() => output.match(/^first-answer (\d+)$/m)?.[1], {
    interval: 50,
    what: `the reference to answer its first command (output: ${output})`,
  });
  const memory = await idleMemory(child.pid);
  const tree = processTree(child.pid);
  child.kill('SIGTERM');
  await Promise.race([exited, delay(5000)]);
  await gone(tree);
  return { startup: Number(BigInt(answered) - started) / 1e6, ...memory };
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

function processNames(run) {
  return run.processes.map((p) => `${p.name} ${(p.pss / 1024).toFixed(1)}`).join(', ');
}

function report(app, reference) {
  const mib = (kb) => kb / 1024;
  const column = (runs, key) => runs.map((run) => run[key]);
  const rows = [
    ['start-up (ms)', median(column(app, 'startup')), median(column(reference, 'startup')), true],
    ['  fastest run', Math.min(...column(app, 'startup')), Math.min(...column(reference, 'startup'))],
    ['idle PSS (MiB)', mib(median(column(app, 'pss'))), mib(median(column(reference, 'pss'))), true],
    ['idle RSS (MiB)', mib(median(column(app, 'rss'))), mib(median(column(reference, 'rss'))), true],
  ];
  console.log(`\nmedians of ${app.length} runs each`);
  console.log(`${''.padEnd(16)}${'app'.padStart(10)}${'reference'.padStart(12)}${'ratio'.padStart(8)}`);
  for (const [name, ours, theirs, goal] of rows) {
    const ratio = ours / theirs;
    const mark = !goal ? '' : ratio <= GOAL ? '  ok' : '  above goal';
    console.log(
      `${name.padEnd(16)}${ours.toFixed(1).padStart(10)}${theirs.toFixed(1).padStart(12)}` +
        `${ratio.toFixed(3).padStart(8)}${mark}`,
    );
  }
  console.log(`goal: within ${Math.round((GOAL - 1) * 100)} % of the bare window (ratio <= ${GOAL})`);
  console.log(`app processes (PSS MiB, last run): ${processNames(app.at(-1))}`);
  console.log(`reference processes (PSS MiB, last run): ${processNames(reference.at(-1))}`);
  console.log(
    'PSS shares library pages with every process that maps them: other WebKit programs running\n' +
      'at the same time lower it, so on a busy machine compare RSS (the two trees map the same\n' +
      'libraries, so RSS counts them alike on both sides).',
  );
  if ([...app, ...reference].some((run) => !run.settled))
    console.log('note: in some runs the memory had not settled after 20 s');
}

async function main() {
  if (!haveBinary || !fs.existsSync(referenceBinary)) {
    console.error(`build ${testBinary} and ${referenceBinary} first (set TOLVA_BUILD_DIR)`);
    process.exit(2);
  }
  const runs = option('--runs', 7);
  const session = await Session.start();
  const app = [];
  const reference = [];
  try {
    await runApp(session);
    await runReference(session);
    for (let run = 1; run <= runs; run++) {
      app.push(await runApp(session));
      reference.push(await runReference(session));
      const [ours, theirs] = [app.at(-1), reference.at(-1)];
      console.log(
        `run ${run}: app ${ours.startup.toFixed(1)} ms ${(ours.pss / 1024).toFixed(1)} MiB, ` +
          `reference ${theirs.startup.toFixed(1)} ms ${(theirs.pss / 1024).toFixed(1)} MiB`,
      );
    }
  } finally {
    await session.stop();
  }
  report(app, reference);
}

await main();
