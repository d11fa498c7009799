// Differential test: every input of the corpus goes through our parser (the
// url_dump tool named on the command line) and through node's URL, and the
// two must agree on failure, and otherwise on href, origin, host, port and
// pathname. Every difference is printed; any difference fails the test.
//
// Usage: node differential.mjs path/to/url_dump

import { spawnSync } from 'node:child_process';
import { corpus } from './corpus.mjs';

const FIELDS = ['href', 'origin', 'host', 'port', 'pathname'];
const ALL_FIELDS = [...FIELDS, 'protocol', 'search', 'hash'];

function nodeAnswer(input, base) {
  try {
    const parsed = base === null ? new URL(input) : new URL(input, base);
    return Object.fromEntries(ALL_FIELDS.map((field) => [field, parsed[field]]));
  } catch {
    return { failure: true };
  }
}

function differences(ours, theirs) {
  if (Boolean(ours.failure) !== Boolean(theirs.failure)) {
    return [`failure: ours ${Boolean(ours.failure)}, node ${Boolean(theirs.failure)}`];
  }
  if (ours.failure) return [];
  return FIELDS.filter((field) => ours[field] !== theirs[field]).map(
    (field) => `${field}: ours ${JSON.stringify(ours[field])}, node ${JSON.stringify(theirs[field])}`,
  );
}

const agree = (ours, theirs) => differences(ours, theirs).length === 0;
const bothParse = (ours, theirs) => !ours.failure && !theirs.failure;
// The input as the parser reads it: without outer C0 controls and spaces,
// without tabs and newlines.
const cleaned = (input) => input.replace(/^[\u0000-\u0020]+|[\u0000-\u0020]+$/g, '').replace(/[\t\n\r]/g, '');

// Where node 20's URL (ada 2.9) is behind the current standard or departs
// from it. A difference is excused only when one of these explains it
// completely; the standard's own answer for each is checked by the
// conformance test (urltestdata.json) or follows from the parser's steps as
// noted. Everything else is a failure.
const NODE_FAULTS = [
  {
    name: 'node 20 leaves "^" in paths raw; the path percent-encode set now holds it',
    explains: (entry, ours, theirs) =>
      entry.input.includes('^') && bothParse(ours, theirs) &&
      agree({ ...ours, href: ours.href.replaceAll('%5E', '^'), pathname: ours.pathname.replaceAll('%5E', '^') }, theirs),
  },
  {
    name: 'node 20 keeps a space that ends an opaque path before "?" or "#"; it is now "%20"',
    explains: (entry, ours, theirs) => {
      if (!bothParse(ours, theirs) || ours.pathname.startsWith('/') || !ours.pathname.endsWith('%20')) return false;
      const pathname = `${ours.pathname.slice(0, -3)} `;
      const href = ours.href.replace(ours.protocol + ours.pathname, ours.protocol + pathname);
      return agree({ ...ours, href, pathname }, theirs);
    },
  },
  {
    // Path state: after ".." shortens the path, the empty segment is appended
    // unless a "/" follows, so the path is never left empty.
    name: 'node 20 drops the empty segment after a final ".." of a non-special URL with an empty path',
    explains: (entry, ours, theirs) =>
      bothParse(ours, theirs) && ours.pathname === '/' && theirs.pathname === '' &&
      /\.\.|%2e/i.test(entry.input) &&
      agree({ ...ours, href: ours.href.replace(/\/(?=[?#]|$)/, ''), pathname: '' }, theirs),
  },
  {
    // A normalized Windows drive letter is exactly two code points; only such
    // a first segment of a file URL survives shortening.
    name: 'node 20 keeps a first file path segment like "a:b" when ".." shortens the path',
    explains: (entry, ours, theirs) => {
      if (!bothParse(ours, theirs) || ours.protocol !== 'file:' || !/\.\.|%2e/i.test(entry.input)) return false;
      const first = theirs.pathname.split('/')[1];
      if (!/^[A-Za-z][:|]./.test(first)) return false;
      // Node's answer is ours with that segment still in front.
      const prefix = `${ours.protocol}//${ours.host}`;
      const pathname = `/${first}${ours.pathname}`;
      const href = ours.href.startsWith(prefix + ours.pathname)
        ? prefix + pathname + ours.href.slice(prefix.length + ours.pathname.length)
        : ours.href;
      return agree({ ...ours, href, pathname }, theirs);
    },
  },
  {
    // No scheme state: a base with an opaque path only takes a lone fragment.
    name: 'node 20 resolves a relative input with a fragment against a base with an opaque path',
    explains: (entry, ours, theirs) => {
      const input = cleaned(entry.input);
      if (!ours.failure || theirs.failure || entry.base === null || input.startsWith('#')) return false;
      if (!input.includes('#') || new URL(entry.base).pathname.startsWith('/')) return false;
      return nodeAnswer(input.slice(0, input.indexOf('#')), entry.base).failure === true;
    },
  },
];

const dump = process.argv[2];
if (!dump) {
  console.error('usage: node differential.mjs path/to/url_dump');
  process.exit(2);
}
const entries = corpus();
const run = spawnSync(dump, [], {
  input: entries.map((entry) => JSON.stringify(entry)).join('\n') + '\n',
  maxBuffer: 256 * 1024 * 1024,
  encoding: 'utf8',
});
if (run.status !== 0) {
  console.error(`url_dump failed (status ${run.status}, signal ${run.signal}):\n${run.stderr}`);
  process.exit(1);
}
const answers = run.stdout.split('\n').filter((line) => line.length > 0).map((line) => JSON.parse(line));
if (answers.length !== entries.length) {
  console.error(`url_dump answered ${answers.length} of ${entries.length} inputs`);
  process.exit(1);
}

let failed = 0;
let parsed = 0;
const excused = new Map(NODE_FAULTS.map((fault) => [fault, 0]));
entries.forEach((entry, index) => {
  const ours = answers[index];
  const theirs = nodeAnswer(entry.input, entry.base);
  if (!theirs.failure) parsed++;
  const found = differences(ours, theirs);
  if (found.length === 0) return;
  const fault = NODE_FAULTS.find((candidate) => candidate.explains(entry, ours, theirs));
  if (fault) {
    excused.set(fault, excused.get(fault) + 1);
    return;
  }
  failed++;
  console.log(`input ${JSON.stringify(entry.input)} base ${JSON.stringify(entry.base)}`);
  for (const difference of found) console.log(`  ${difference}`);
});
for (const [fault, count] of excused) {
  if (count > 0) console.log(`excused ${count}: ${fault.name}`);
}
console.log(`${entries.length} inputs (${parsed} parse in node), ${failed} differ`);
process.exit(failed === 0 ? 0 : 1);
