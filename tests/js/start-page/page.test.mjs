// The start page's files fit together and fit the content security policy they are served with:
// nothing inline, every id that app.js looks up exists once, every class in use has a style,
// and every colour variable in use is defined for both schemes.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { afterEach, describe, test } from 'node:test';
import { JSDOM } from 'jsdom';

import { CODE, closePages, deferred, fakeShell, openPage, settle } from './harness.mjs';

const read = (name) => readFileSync(new URL(`../../../ui/${name}`, import.meta.url), 'utf8');
const html = new JSDOM(read('index.html')).window.document;
const css = read('app.css');

afterEach(closePages);

test('the markup holds nothing inline and loads only its own files', () => {
  const all = [...html.querySelectorAll('*')];
  const inlineHandlers = all.flatMap((el) =>
    [...el.attributes].filter((a) => a.name.startsWith('on')).map((a) => `${el.tagName} ${a.name}`),
  );
  assert.deepEqual(inlineHandlers, []);
  assert.deepEqual(all.filter((el) => el.hasAttribute('style')).map((el) => el.tagName), []);
  assert.equal(html.querySelectorAll('style').length, 0);
  const scripts = [...html.scripts].map((s) => ({
    type: s.type,
    src: s.getAttribute('src'),
    text: s.text,
  }));
  assert.deepEqual(scripts, [{ type: 'module', src: 'app.js', text: '' }]);
  const sheets = [...html.querySelectorAll('link')].map((l) => [l.rel, l.getAttribute('href')]);
  assert.deepEqual(sheets, [['stylesheet', 'app.css']]);
  const images = [...html.images].map((i) => [i.getAttribute('src'), i.alt]);
  assert.deepEqual(images, [['logo.png', '']]);
  assert.equal(html.documentElement.lang, 'de');
});

test('every id that app.js looks up exists exactly once', () => {
  const ids = [...read('app.js').matchAll(/element\('([^']+)'\)/g)].map(([, id]) => id);
  assert.ok(ids.length > 0);
  for (const id of new Set(ids)) {
    assert.equal(html.querySelectorAll(`[id="${id}"]`).length, 1, id);
  }
});

test('every class on the drawn page has a style rule', async () => {
  // A phone with two installations, scanning: every class that app.js sets is in the document.
  const scan = deferred();
  const shell = fakeShell(
    {
      installations: {
        list: ['https://a.example', 'https://b.example'],
        last: null,
        standard: 'https://a.example',
      },
      app_info: { platform: 'android', version: '0.1.0' },
      'barcode-scanner:scan': () => scan.promise,
    },
    { pendingLink: 'switch' },
  );
  const page = await openPage({ shell });
  page.byId('scan').click();
  await settle();
  const elements = [...page.document.querySelectorAll('[class]')];
  const used = new Set(elements.flatMap((el) => [...el.classList]));
  const styled = new Set([...css.matchAll(/\.([a-z][a-z0-9-]*)/g)].map(([, name]) => name));
  const hooksOnly = ['add']; // the form is found by id; it needs no style of its own
  assert.deepEqual([...used].filter((name) => !styled.has(name) && !hooksOnly.includes(name)), []);
  assert.ok(used.has('scanning') && used.has('active'));
});

describe('a long address stays inside the page', () => {
  // jsdom lays nothing out, so these are the rules that keep a row together, read from the drawn
  // page; the app's window at its narrowest shows the layout itself (tests/e2e).
  const LONG = `https://${'long-'.repeat(28)}name.example`;
  const cases = [
    ['the open button breaks the address anywhere', '.list .item',
      { 'overflow-wrap': 'anywhere', 'min-width': '0' }],
    ['the star keeps its width', '.list .star', { 'flex-shrink': '0' }],
    ['the remove button keeps its width', '.list .star + .btn', { 'flex-shrink': '0' }],
    ["the card's title breaks a long host", '#confirm-title', { 'overflow-wrap': 'anywhere' }],
    ['the address field leaves room for its button', '#address', { 'min-width': '0' }],
  ];
  for (const [name, selector, expected] of cases) {
    test(name, async () => {
      const shell = fakeShell(
        { installations: { list: [LONG], last: null, standard: null } },
        { pendingLink: `pair?url=${encodeURIComponent(LONG)}&code=${CODE}` },
      );
      const page = await openPage({ shell });
      const style = page.document.createElement('style');
      style.textContent = css;
      page.document.head.append(style);
      const element = page.document.querySelector(selector);
      assert.ok(element && page.shown('confirm'), selector);
      const computed = page.window.getComputedStyle(element);
      const actual = Object.fromEntries(
        Object.keys(expected).map((property) => [property, computed.getPropertyValue(property)]),
      );
      assert.deepEqual(actual, expected);
    });
  }
});

test('every colour variable in use is defined, and the dark scheme changes all but two', () => {
  const sheet = new JSDOM(`<style>${css}</style>`).window.document.styleSheets[0];
  const properties = (rule) =>
    Object.fromEntries(
      [...Array(rule.style.length).keys()]
        .map((i) => rule.style[i])
        .filter((name) => name.startsWith('--'))
        .map((name) => [name, rule.style.getPropertyValue(name).trim()]),
    );
  const rules = [...sheet.cssRules];
  const light = properties(rules.find((rule) => rule.selectorText === ':root'));
  const media = rules.find((rule) => rule.media?.mediaText === '(prefers-color-scheme: dark)');
  const darkRoot = [...media.cssRules].find((rule) => rule.selectorText === ':root');
  const dark = { ...light, ...properties(darkRoot) };

  const used = new Set([...css.matchAll(/var\((--[a-z-]+)\)/g)].map(([, name]) => name));
  assert.deepEqual([...used].filter((name) => !(name in light)), []);
  const unchanged = Object.keys(light).filter((name) => light[name] === dark[name]);
  assert.deepEqual(unchanged.sort(), ['--danger', '--primary']);
});
