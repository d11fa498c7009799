// Times node's URL over the URL corpus and prints the nanoseconds per input
// as JSON. Inputs that node cannot parse are timed with URL.canParse, so
// that the cost of a thrown exception does not count against node: both
// sides then do the same parsing work. Like `new URL(input, base)` itself,
// each input with a base parses that base again.
//
// The median of several timed rounds is reported, since the machine may be
// busy with other work.
//
// Usage: node node_url.mjs [PASSES_PER_ROUND] [ROUNDS]

import { corpus } from '../../tests/url/corpus.mjs';

const passes = Number(process.argv[2] ?? 20);
const rounds = Number(process.argv[3] ?? 7);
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
const perUrl = [];
for (let round = 0; round < rounds; round++) {
  const start = process.hrtime.bigint();
  for (let i = 0; i < passes; i++) pass();
  perUrl.push(Number(process.hrtime.bigint() - start) / (passes * entries.length));
}
perUrl.sort((a, b) => a - b);
const median = perUrl[Math.floor(perUrl.length / 2)];
console.log(JSON.stringify({ ns_per_url: median, inputs: entries.length, keep }));
