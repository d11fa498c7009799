// The GTK backend's folders include each other one way only: the folder graph
// of its #include lines has no circle, directly or through a third folder,
// and the helpers at the top of the backend include no folder at all.

import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { test } from 'node:test';

const ROOT = new URL('../../../src/shell/gtk/', import.meta.url).pathname;
const TOP = '(top)';

function sources(dir) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return sources(path);
    return /\.(h|cpp)$/.test(entry.name) ? [path] : [];
  });
}

function folderOf(pathInsideBackend) {
  const parts = pathInsideBackend.split('/');
  return parts.length > 1 ? parts[0] : TOP;
}

// folder -> Map(included folder -> the first include line that shows it)
function folderGraph() {
  const graph = new Map();
  for (const file of sources(ROOT)) {
    const from = folderOf(relative(ROOT, file));
    if (!graph.has(from)) graph.set(from, new Map());
    for (const [, target] of readFileSync(file, 'utf8').matchAll(/#include "shell\/gtk\/([^"]+)"/g)) {
      const to = folderOf(target);
      if (to !== from && !graph.get(from).has(to)) graph.get(from).set(to, `${relative(ROOT, file)} includes ${target}`);
    }
  }
  return graph;
}

function findCircle(graph) {
  const state = new Map(); // folder -> 'open' while on the path, 'done' after
  const path = [];
  const visit = (folder) => {
    state.set(folder, 'open');
    path.push(folder);
    for (const next of (graph.get(folder) ?? new Map()).keys()) {
      if (state.get(next) === 'open') return [...path.slice(path.indexOf(next)), next];
      if (!state.has(next)) {
        const circle = visit(next);
        if (circle) return circle;
      }
    }
    path.pop();
    state.set(folder, 'done');
    return null;
  };
  for (const folder of graph.keys()) {
    if (state.has(folder)) continue;
    const circle = visit(folder);
    if (circle) return circle;
  }
  return null;
}

test('no include runs in a circle between the folders of the GTK backend', () => {
  const graph = folderGraph();
  const circle = findCircle(graph);
  const explain = (c) => c.slice(1).map((to, i) => graph.get(c[i]).get(to)).join('\n  ');
  assert.equal(circle, null, circle ? `circle ${circle.join(' -> ')}:\n  ${explain(circle)}` : '');
});

test('the helpers at the top of the GTK backend include no folder', () => {
  const includes = [...(folderGraph().get(TOP) ?? new Map()).values()];
  assert.deepEqual(includes, []);
});
