// Address, pairing-link and label rules of the start page (ui/links.js), as tables of cases.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { installationUrl, label, pairing, pairingTarget } from '../../../ui/links.js';

const CODE = '0123456789abcdef'.repeat(4);

describe('installationUrl', () => {
  const cases = [
    ['bare host name', 'tolva.example.com', 'https://tolva.example.com'],
    ['blanks and trailing slash', '  https://tolva.example.com/ \n', 'https://tolva.example.com'],
    ['explicit port kept', 'http://tolva.example.com:8080/', 'http://tolva.example.com:8080'],
    ['every trailing slash of the path', 'https://example.com/t///', 'https://example.com/t'],
    ['path keeps its case', 'https://Tolva.EXAMPLE.com/Team', 'https://tolva.example.com/Team'],
    ['user, query and fragment', 'https://me:pw@example.com/a/?q=1#top', 'https://example.com/a'],
    ['default https port', 'https://example.com:443/x', 'https://example.com/x'],
    ['default http port', 'http://example.com:80', 'http://example.com'],
    ['scheme in capitals', 'HTTPS://example.com', 'https://example.com'],
    ['host and port without scheme', 'localhost:8080/', 'https://localhost:8080'],
    ['path without scheme', 'example.com/tolva/', 'https://example.com/tolva'],
    ['IPv4 address', 'http://127.0.0.1:3000/', 'http://127.0.0.1:3000'],
    ['international domain', 'https://bücher.example', 'https://xn--bcher-kva.example'],
    ['empty text', '', null],
    ['blanks only', '   ', null],
    ['null', null, null],
    ['undefined', undefined, null],
    ['javascript address', 'javascript:alert(1)', null],
    ['ftp address', 'ftp://example.com', null],
    ['scheme alone', 'https://', null],
    ['file address', 'file:///etc/passwd', null],
    ['app link', 'tolva://switch', null],
    ['invalid host', 'exa mple.com', null],
  ];
  for (const [name, input, expected] of cases) {
    test(name, () => assert.equal(installationUrl(input), expected));
  }
});

describe('pairing', () => {
  const encoded = encodeURIComponent('https://tolva.example.com/team');
  const valid = { url: 'https://tolva.example.com/team', code: CODE };
  const cases = [
    ['app link', `tolva://pair?url=${encoded}&code=${CODE}`, valid],
    ['route', `pair?url=${encoded}&code=${CODE}`, valid],
    ['free order, other parameters, blanks', ` pair?x=1&code=${CODE}&url=${encoded} `, valid],
    ['first value counts', `pair?url=${encoded}&url=https%3A%2F%2Fother.example&code=${CODE}`,
      valid],
    ['address without scheme', `pair?url=tolva.example.com&code=${CODE}`,
      { url: 'https://tolva.example.com', code: CODE }],
    ['plus read as blank', `pair?url=+tolva.example.com+&code=${CODE}`,
      { url: 'https://tolva.example.com', code: CODE }],
    ['code "xyz"', `pair?url=${encoded}&code=xyz`, null],
    ['code one digit short', `pair?url=${encoded}&code=${CODE.slice(1)}`, null],
    ['code one digit long', `pair?url=${encoded}&code=${CODE}0`, null],
    ['code with a line feed', `pair?url=${encoded}&code=${CODE}%0A`, null],
    ['upper-case code', `pair?url=${encoded}&code=${CODE.toUpperCase()}`, null],
    ['missing code', `pair?url=${encoded}`, null],
    ['missing url', `pair?code=${CODE}`, null],
    ['javascript url', `pair?url=javascript%3Aalert(1)&code=${CODE}`, null],
    ['plain address', 'https://tolva.example.com', null],
    ['prefix in capitals', `TOLVA://PAIR?url=${encoded}&code=${CODE}`, null],
    ['route in capitals', `Pair?url=${encoded}&code=${CODE}`, null],
    ['no query mark', `tolva://pair&url=${encoded}&code=${CODE}`, null],
    ['second query mark is part of the name', `tolva://pair??url=${encoded}&code=${CODE}`, null],
    ['switch route', 'switch', null],
    ['null', null, null],
  ];
  for (const [name, input, expected] of cases) {
    test(name, () => assert.deepEqual(pairing(input), expected));
  }
});

test('pairingTarget puts the code into the fragment of the pairing page', () => {
  const url = encodeURIComponent('http://localhost:8080/t/');
  const link = pairing(`tolva://pair?url=${url}&code=${CODE}`);
  assert.equal(pairingTarget(link), `http://localhost:8080/t/app/pair#${CODE}`);
});

describe('label', () => {
  const cases = [
    ['host alone', 'https://tolva.example.com', 'tolva.example.com'],
    ['host and port', 'http://localhost:8080', 'localhost:8080'],
    ['host and path', 'https://example.com/tolva/team', 'example.com/tolva/team'],
    ['percent-escapes as they are', 'https://example.com/t%C3%BCr', 'example.com/t%C3%BCr'],
    ['entry that is no address', 'kaputt', 'kaputt'],
  ];
  for (const [name, input, expected] of cases) {
    test(name, () => assert.equal(label(input), expected));
  }
});
