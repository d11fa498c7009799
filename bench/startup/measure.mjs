// What the benchmarks of this folder share: the memory of a process tree read
// from /proc, waiting for it to stop moving, starting and ending the programs
// under the private session, and medians.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import { setTimeout as delay } from 'node:timers/promises';

import { processName, processTree } from '../../tests/e2e/support/processes.mjs';
import { waitFor } from '../../tests/e2e/support/session.mjs';

const CLOCK_TICKS = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));

// The processor time (ms, user and system, of all its threads) the process
// has used so far.
function cpuOf(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  // The name in parentheses may hold spaces; utime and stime are the 12th and
  // 13th fields after it.
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return ((Number(fields[11]) + Number(fields[12])) * 1000) / CLOCK_TICKS;
}

// PSS, RSS and the part of PSS in anonymous and shared memory, which no file
// on disk backs (kB), and processor time.
// Other programs that map the same libraries lower a process's PSS of them
// while they run; its anonymous and shared memory they cannot move.
export function memoryOf(pid) {
  try {
    const rollup = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    const field = (name) => Number(rollup.match(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm'))?.[1] ?? 0);
    return {
      pid,
      name: processName(pid),
      pss: field('Pss'),
      rss: field('Rss'),
      anonymous: field('Pss_Anon') + field('Pss_Shmem'),
      cpu: cpuOf(pid),
    };
  } catch {
    return null;
  }
}

// PSS and RSS (kB) summed over the program and all its descendants, and each
// process's own.
export function sample(root) {
  const processes = processTree(root).map(memoryOf).filter(Boolean);
  const sum = (key) => processes.reduce((total, p) => total + p[key], 0);
  return { pss: sum('pss'), rss: sum('rss'), processes };
}

// Waits until the RSS sum of the tree has moved by less than 1 % over two
// seconds, and at least `minimum` milliseconds; at most twenty seconds. RSS
// decides because it counts the tree's own pages only, while PSS also moves
// when unrelated programs map or unmap the same libraries. Answers whether
// it settled.
export async function settle(root, { minimum = 2000 } = {}) {
  const start = Date.now();
  const recent = [];
  for (;;) {
    recent.push(sample(root).rss);
    if (recent.length > 8) recent.shift();
    const low = Math.min(...recent);
    const high = Math.max(...recent);
    const elapsed = Date.now() - start;
    const settled = recent.length === 8 && high - low <= high * 0.01;
    if ((settled && elapsed >= minimum) || elapsed >= Math.max(20000, minimum)) return settled;
    await delay(250);
  }
}

export async function gone(pids) {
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

// Starts a program of the benchmark with the session's environment.
export function start(session, binary, args = []) {
  const started = process.hrtime.bigint();
  const child = spawn(binary, args, { env: session.env, stdio: ['ignore', 'pipe', 'pipe'] });
  const run = { child, started, output: '' };
  child.stdout.on('data', (chunk) => (run.output += chunk));
  child.stderr.on('data', (chunk) => (run.output += chunk));
  run.exited = new Promise((resolve) => child.on('exit', resolve));
  return run;
}

// Ends a started program (SIGTERM ends the app as it ends the bare window)
// and waits for its whole tree to be gone.
export async function end(run, stop = async () => run.child.kill('SIGTERM')) {
  const tree = processTree(run.child.pid);
  await stop();
  await Promise.race([run.exited, delay(5000)]);
  await gone(tree);
}

export const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
