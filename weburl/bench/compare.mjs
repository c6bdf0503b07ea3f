// The Node.js side of `compare`: the same inputs as weburl_bench, through Node's built-in URL and
// the urlpattern-polyfill package. Prints JSON: nanoseconds per operation.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const [benchDir, wptDir, polyfillDir] = process.argv.slice(2);
const require = createRequire(polyfillDir + '/');
const { URLPattern } = require('urlpattern-polyfill');

const typical = readFileSync(benchDir + '/typical_urls.txt', 'utf8').split('\n').filter(Boolean);
const wpt = JSON.parse(readFileSync(wptDir + '/url/resources/urltestdata.json', 'utf8'))
  .filter((t) => typeof t === 'object' && t.base === null && !t.failure)
  .map((t) => t.input);
const corpus = typical.concat(wpt);

// Best of three repetitions, as the C++ side reports.
function time(fn) {
  let best = Infinity;
  for (let r = 0; r < 3; r++) best = Math.min(best, timeOnce(fn));
  return best;
}

function timeOnce(fn, minMs = 300) {
  let runs = 0;
  const start = process.hrtime.bigint();
  let elapsed = 0n;
  while (elapsed < BigInt(minMs) * 1000000n) {
    for (let i = 0; i < 100; i++) fn();
    runs += 100;
    elapsed = process.hrtime.bigint() - start;
  }
  return Number(elapsed) / runs;
}

let sink = 0;
const parse = (list) => () => {
  for (const u of list) {
    try { sink += new URL(u).href.length; } catch { sink += 1; }
  }
};
const pattern = new URLPattern({ protocol: 'https', hostname: 'chat.velmoran.com', pathname: '*', search: '*', hash: '*' });
const matching = 'https://chat.velmoran.com/channels/1029384756/5647382910?jump=1#m';
const notMatching = 'https://evil.example.com/channels/1029384756/5647382910?jump=1#m';

const result = {
  parse_corpus_ns_per_url: time(parse(corpus)) / corpus.length,
  parse_typical_ns_per_url: time(parse(typical)) / typical.length,
  pattern_compile_ns: time(() => { sink += new URLPattern({ protocol: 'https', hostname: 'chat.velmoran.com', pathname: '*', search: '*', hash: '*' }).hostname.length; }),
  pattern_test_matching_ns: time(() => { sink += pattern.test(matching) ? 1 : 0; }),
  pattern_test_not_matching_ns: time(() => { sink += pattern.test(notMatching) ? 1 : 0; }),
};
if (sink === -1) console.log('');
console.log(JSON.stringify(result));
