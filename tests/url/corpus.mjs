// The URL corpus shared by the differential test and the benchmark: a few
// thousand inputs, generated the same way on every run from a fixed seed,
// that cover schemes, host forms (case, IDN, IPv4 and IPv6 in their
// variants, opaque hosts), ports, user info, dot segments, percent escapes,
// white space, opaque paths, queries and fragments, with and without a base.
//
// As a program it prints the corpus as JSON lines: {"input": ..., "base": ...}.

import { pathToFileURL } from 'node:url';

// A small deterministic generator (mulberry32), so the corpus never changes
// between runs or machines.
function generator(seed) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return {
    pick: (list) => list[Math.floor(next() * list.length)],
    chance: (probability) => next() < probability,
    below: (limit) => Math.floor(next() * limit),
  };
}

const schemes = ['http', 'https', 'HTTP', 'hTtPs', 'ws', 'wss', 'ftp', 'file', 'tolva', 'sc',
  'git+ssh', 'x-y.z', 'data', 'blob', 'about', 'mailto'];
const schemeSeparators = ['://', '://', '://', ':', ':/', ':\\\\', ':///', ':\\/', '://\\'];
const userinfos = ['', '', '', '', 'user@', 'user:pass@', ':pass@', '@', 'us er:p@ss@',
  '\u00fcser:p\u00e4%20ss@', 'a:b:c@', 'u%40x:@', 'x[y]@'];
const domains = ['example.com', 'EXAMPLE.com', 'ExAmPle.CoM', 'sub.example.co.uk', 'localhost',
  'LOCALHOST', 'a', 'a.b.c.d.e', 'example.com.', 'exa_mple.com', 'xn--bcher-kva.de',
  'XN--BCHER-KVA.DE', 'b\u00fccher.de', 'B\u00dcCHER.de', 'fa\u00df.de', '\u4f8b\u3048.\u30c6\u30b9\u30c8',
  '\u043f\u0440\u0438\u043c\u0435\u0440.\u0440\u0444', '\u0645\u062b\u0627\u0644.\u0625\u062e\u062a\u0628\u0627\u0631',
  'a\u200db.com', 'ex%41mple.com', 'ex%2541mple.com', '%C3%BC.de', '%FF.com', 'a%2eb',
  '\uff45\uff58\uff41\uff4d\uff50\uff4c\uff45.com', 'ex\u3002ample.com', '\u00ad.com',
  'a\u00adb.com', '-lead.com', 'trail-.com', 'ab--cd.com', 'a..b', '.', '..', 'a b.com',
  'a<b.com', 'a^b.com', 'a|b.com', 'a%b.com', 'a*b.com', 'a~b.com', 'a$b.com', '1.example',
  'example.1', 'example.0x1', 'example.09', '\u2163.example', '\u24b6.example'];
const ipv4s = ['127.0.0.1', '0x7f.0.0.1', '0X7F.0.0.1', '0177.0.0.1', '2130706433', '127.1',
  '127.0.1', '1.2.3.4.', '1.2.3.4..', '256.0.0.1', '1.2.3.256', '1.2.3.4.5', '0x', '0x.0x.0',
  '09.1', '1.2.3.09', '4294967295', '4294967296', '0xffffffff', '0x100000000', '1.0x100',
  '1.0xffffff', '1.0x1000000', '0', '00', '0.0.0.0', '1.65535', '1.65536', '000000000001',
  '0x0000000000001', '1.2.3.0x4', '1.2.3.4e', '\uff11\uff12\uff17.0.0.1'];
const ipv6s = ['[::1]', '[0:0:0:0:0:0:0:1]', '[2001:DB8::1]', '[2001:db8:0:0:1:0:0:1]',
  '[::ffff:1.2.3.4]', '[::FFFF:192.168.0.1]', '[1::2::3]', '[::1.2.3.4.5]', '[::1.2.3]',
  '[1:2:3:4:5:6:7:8]', '[1:2:3:4:5:6:7:8:9]', '[1:2:3:4:5:6:7::]', '[::]', '[0::0:0]',
  '[ffff::]', '[1:0:0:2::3:0]', '[::1', '[::1]x', '[:1]', '[1:]', '[::01.2.3.4]',
  '[::1.2.3.256]', '[00001::]', '[1:2:3:4:5:6:1.2.3.4]', '[1:2:3:4:5:6:7:1.2.3.4]', '[]',
  '[v1.x]', '[::%31]'];
const opaqueHosts = ['h', 'H%C3%9Cst', '\u00dcst', 'a%zzb', 'a b', 'a!$&\'()*+,;=b', 'x~y'];
const ports = ['', '', '', '', '', ':', ':80', ':443', ':8080', ':21', ':0', ':65535', ':65536',
  ':0080', ':00000000000000443', ':8a', ':-1', ':99999999999999999999', ': 80'];
const paths = ['', '', '/', '/', '/a/b/c', '/a/./b/../c', '/a/%2e/b/%2E%2e/c', '/..', '/../../x',
  '/a/..', '/a/.', '/a/..%2f', '/C:/x', '/C|/x', '/c:', '/a b/c', '/\u00e4/\u00f6',
  '/%zz/%41/%', '/a\\b\\..\\c', '/{}^`|"<>', '//double//slash', '/a%2fb', '/\u0001x\u007f',
  '/\u20ac', '/.%2E/', '/x/%2e%2e', '/;a=b,c', '/@:[]', '/\ud83d\ude00'];
const queries = ['', '', '', '?', '?a=b&c=d', '?q=a b', "?q='x'", '?\u00fc', '?%zz', '?a?b',
  '?"<>`{}', '?\u0001', '?url=https%3A%2F%2Fexample.com&code=ab'];
const fragments = ['', '', '', '#', '#frag', '#a b', '#\u00fc', '#`x`', '#%41', '#a#b',
  '#"<>{}', '#\u0001'];
const whitespace = ['', '', '', '', ' ', '\t', '\n ', ' \u0001', '\u001f', '\r\n'];
const opaqueInputs = ['data:text/plain,hello world', 'data:,a  ?b', 'data:,a #b', 'DATA:x',
  'about:blank', 'about:srcdoc', 'mailto:x@y.z?subject=hi there', 'mailto:A@B.C',
  'javascript:alert(1)', 'blob:https://example.com/uuid', 'blob:https://example.com:443/u',
  'blob:http://127.0.0.1:8080/u', 'blob:null/x', 'blob:ftp://h/x', 'blob:ws://h/', 'blob:',
  'blob:blob:https://h/', 'sc:opaque path', 'sc:\u00fc', 'sc:a\u0001b', 'sc:a b ?c',
  'tolva://pair?url=https%3A%2F%2Fexample.com&code=abc', 'tolva://switch', 'tolva://Pair',
  'tolva:pair?x', 'urn:isbn:0451450523', 'tel:+1-555', 'news:comp.lang', 'a:', 'a:/', 'a://',
  'file:', 'file:/', 'file://', 'file:///', 'file://localhost/x', 'file://LOCALHOST/x',
  'file://h/C:/x', 'file:///C|/x', 'file:C:/x', 'file:\\\\h\\x', 'http:', 'https://', 'http:/x',
  'http:\\\\x', 'ftp:x', ':x', '//x', 'x', '1http://x', '+x://y', 'ht tp://x'];
const relatives = ['', 'a', '../b', './c/..', '/abs', '//host/x', '?q', '#f', '\\\\host\\x',
  'C:/x', 'C|', '/C:', '..\\..', 'https:rel', 'http:rel', 'file:rel', 'sc:rel', '%2e%2e/x',
  'a/%2E./b', ':', ':foo', '//', '///x', '.', '..', 'a/b/../../..', '/..', '?', '#',
  'tolva:x', '  x  ', 'x\ty', '\u00e4', '//[::1]:8080', '//user@h', 'D|/e', '/D:/e', 'C:'];
const bases = ['https://example.com/a/b?c#d', 'http://user:pw@h:8080/dir/file',
  'file:///C:/dir/file', 'file://host/share/x', 'file:///', 'sc://h/p/q', 'sc:opaque',
  'data:text/plain,x', 'about:blank', 'tolva://pair/x', 'blob:https://example.com/u',
  'https://[::1]/', 'ftp://h/a/', 'sc:/a/b', 'sc://h'];

function sprinkleWhitespace(random, text) {
  let result = random.pick(whitespace) + text + random.pick(whitespace);
  if (random.chance(0.1) && text.length > 0) {
    const at = random.below(text.length);
    result = result.slice(0, at) + random.pick(['\t', '\n', '\r']) + result.slice(at);
  }
  return result;
}

function host(random) {
  const kind = random.below(10);
  if (kind < 5) return random.pick(domains);
  if (kind < 8) return random.pick(ipv4s);
  return random.pick(ipv6s);
}

function absoluteInput(random) {
  const scheme = random.pick(schemes);
  const special = /^(https?|wss?|ftp|file)$/i.test(scheme);
  const separator = random.pick(schemeSeparators);
  const authority = special || random.chance(0.7)
    ? random.pick(userinfos) + (special || random.chance(0.5) ? host(random) : random.pick(opaqueHosts)) + random.pick(ports)
    : '';
  return scheme + separator + authority + random.pick(paths) + random.pick(queries) +
    random.pick(fragments);
}

export function corpus() {
  const random = generator(20240501);
  const entries = [];
  for (const input of opaqueInputs) entries.push({ input, base: null });
  for (const input of relatives) {
    for (const base of bases) entries.push({ input, base });
  }
  // Every host form once in a plain https and a plain non-special URL.
  for (const form of [...domains, ...ipv4s, ...ipv6s]) {
    entries.push({ input: `https://${form}/`, base: null });
    entries.push({ input: `sc://${form}/`, base: null });
  }
  for (let i = 0; i < 4500; i++) {
    entries.push({ input: sprinkleWhitespace(random, absoluteInput(random)), base: null });
  }
  for (let i = 0; i < 1500; i++) {
    const input = random.chance(0.3)
      ? absoluteInput(random)
      : random.pick(relatives) + random.pick(paths) + random.pick(queries) + random.pick(fragments);
    entries.push({ input: sprinkleWhitespace(random, input), base: random.pick(bases) });
  }
  return entries;
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const lines = corpus().map((entry) => JSON.stringify(entry));
  process.stdout.write(lines.join('\n') + '\n');
}
