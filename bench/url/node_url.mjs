// Times node's URL over the URL corpus and prints the nanoseconds per input
// as JSON. Inputs that node cannot parse are timed with URL.canParse, so
// that the cost of a thrown exception does not count against node: both
// sides then do the same parsing work. Like `new URL(input, base)` itself,
// each input with a base parses that base again.
//
// Usage: node node_url.mjs [PASSES]

import { corpus } from '../../tests/url/corpus.mjs';

const passes = Number(process.argv[2] ?? 50);
const entries = corpus().map(({ input, base }) => {
  let parses = true;
  try {
    base === null ? new URL(input) : new URL(input, base);
  } catch {
    parses = false;
  }
  return { input, base: base ?? undefined, parses };
});

let keep = 0;
function pass() {
  for (const { input, base, parses } of entries) {
    if (parses) {
      keep += new URL(input, base).href.length;
    } else if (URL.canParse(input, base)) {
      keep += 1;
    }
  }
}

for (let i = 0; i < 10; i++) pass();  // let the JIT settle
const start = process.hrtime.bigint();
for (let i = 0; i < passes; i++) pass();
const elapsed = Number(process.hrtime.bigint() - start);
console.log(JSON.stringify({ ns_per_url: elapsed / (passes * entries.length), inputs: entries.length, keep }));
