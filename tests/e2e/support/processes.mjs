// The processes a program started, read from /proc: the benchmarks sum their
// memory, and the end-to-end tests look at which web processes a window uses.
import fs from 'node:fs';

// The process and everything it started, directly or not (WebKit's network
// and web processes run below their bubblewrap sandboxes).
export function processTree(root) {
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

// The kernel keeps 15 characters of a program's name.
export function processName(pid) {
  try {
    return fs.readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
  } catch {
    return null;
  }
}

// The WebKit web processes (the engines of the pages) below the program, in
// ascending order.
export function webProcesses(root) {
  return processTree(root)
    .filter((pid) => processName(pid) === 'WebKitWebProces')
    .sort((a, b) => a - b);
}
