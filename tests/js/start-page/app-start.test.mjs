// The start page's start sequence and its list (ui/app.js on ui/index.html), against a fake
// shell: what opens at start, what a route prevents, how the list is drawn and changed, and
// what a failing start leaves.

import assert from 'node:assert/strict';
import { afterEach, describe, test } from 'node:test';

import { PAGE, closePages, deferred, fail, fakeShell, href, openPage, settle } from './harness.mjs';

const A = 'https://a.example.com';
const B = 'http://localhost:8080/b';
const C = 'https://c.example.com/team';

let page;
afterEach(closePages);

const record = (list, { last = null, standard = null } = {}) => ({ list, last, standard });

describe('plain start', () => {
  const cases = [
    ['opens the standard installation', record([A, B], { last: A, standard: B }), B],
    ['opens the last one without a standard', record([A, B], { last: B }), B],
    ['passes over a standard that is not in the list', record([A], { last: A, standard: C }), A],
    ['opens nothing when neither is in the list', record([A], { last: C, standard: C }), null],
    ['opens nothing for an empty standard', record([A], { standard: '' }), null],
    ['opens nothing without installations', record([]), null],
    // Only web addresses: a hand-edited file must not have the page load itself over and over.
    ['opens nothing when the last one is the start page itself', record([PAGE], { last: PAGE }),
      null],
    ['opens nothing for a start page address with a route', record([`${PAGE}#switch`],
      { standard: `${PAGE}#switch` }), null],
    ['opens nothing for a relative address', record(['index.html'], { last: 'index.html' }), null],
    ['opens nothing for a script address', record(['javascript:void 0'],
      { last: 'javascript:void 0' }), null],
    ['passes over a standard that is no web address',
      record([PAGE, A], { last: A, standard: PAGE }), A],
  ];
  for (const [name, installations, expected] of cases) {
    test(name, async () => {
      page = await openPage({ shell: fakeShell({ installations }), url: `${PAGE}#switch` });
      assert.deepEqual(page.navigations, expected ? [{ url: href(expected), replace: true }] : []);
      // A page that leaves at once is never shown, so it is never laid out.
      assert.equal(page.document.body.hidden, expected !== null);
      assert.ok(!page.shell.commands().includes('remember_installation'));
      // The list is drawn either way, so it is on screen if the installation is unreachable.
      assert.equal(page.rows().length, installations.list.length);
      assert.equal(page.byId('version').textContent, 'Version 0.1.0');
      // The fragment at load is no route (the shell leaves routes as pending links); it leaves
      // the address all the same.
      assert.equal(page.window.location.href, PAGE);
      // After an automatic opening nothing is armed; otherwise the form and the fragment are.
      const armed = expected === null;
      assert.equal(page.submit('x.example.com'), armed);
      await page.arrive('switch', { pending: false });
      assert.equal(page.shell.commands().filter((c) => c === 'take_pending_link').length,
        armed ? 2 : 1);
    });
  }
});

test('the route "switch" shows the list instead of opening the standard installation', async () => {
  const shell = fakeShell(
    { installations: record([A, B], { last: A, standard: A }) },
    { pendingLink: 'switch' },
  );
  page = await openPage({ shell });
  assert.deepEqual(shell.calls, [
    ['installations', undefined],
    ['app_info', undefined],
    ['take_pending_link', undefined],
  ]);
  assert.deepEqual(page.navigations, []);
  assert.equal(page.document.body.hidden, false);
  assert.deepEqual(page.labels(), ['a.example.com', 'localhost:8080/b']);
  assert.ok(page.shown('standard-hint'));
  assert.ok(!page.shown('empty'));
  assert.ok(!page.shown('confirm'));
  assert.ok(!page.shown('error'));
});

test('a fragment set while the start calls are under way is the route', async () => {
  const answer = deferred();
  const shell = fakeShell({ installations: () => answer.promise });
  page = await openPage({ shell });
  page.window.location.hash = 'switch';
  await settle();
  answer.resolve(record([A], { last: A }));
  await settle();
  assert.deepEqual(page.navigations, []);
  assert.deepEqual(page.labels(), ['a.example.com']);
});

test('the list rows: open, star and remove buttons', async () => {
  const shell = fakeShell(
    { installations: record([A, C], { standard: C }) },
    { pendingLink: 'switch' },
  );
  page = await openPage({ shell });
  const describeRow = (row) =>
    [...row.children].map((b) => ({
      type: b.type,
      className: b.className,
      text: b.textContent,
      title: b.title,
      pressed: b.getAttribute('aria-pressed'),
      label: b.getAttribute('aria-label'),
    }));
  const item = (text) => ({
    type: 'button', className: 'item', text, title: '', pressed: null, label: null,
  });
  const remove = (name) => ({
    type: 'button', className: 'btn btn-ghost', text: 'Entfernen', title: '', pressed: null,
    label: `${name} entfernen`,
  });
  assert.deepEqual(page.rows().map(describeRow), [
    [
      item('a.example.com'),
      { type: 'button', className: 'btn btn-ghost star', text: '☆', title: 'Beim Start öffnen',
        pressed: 'false', label: 'a.example.com beim Start öffnen' },
      remove('a.example.com'),
    ],
    [
      item('c.example.com/team'),
      { type: 'button', className: 'btn btn-ghost star active', text: '★',
        title: 'Standard: öffnet beim Start', pressed: 'true',
        label: 'c.example.com/team beim Start öffnen' },
      remove('c.example.com/team'),
    ],
  ]);
});

describe('rows that would read the same show their scheme', () => {
  const cases = [
    ['one host with http and with https',
      ['http://127.0.0.1:8101', 'https://127.0.0.1:8101', A],
      ['http://127.0.0.1:8101', 'https://127.0.0.1:8101', 'a.example.com']],
    ['with a path, among others',
      [C, 'http://c.example.com/team', 'https://c.example.com/other', B],
      ['https://c.example.com/team', 'http://c.example.com/team', 'c.example.com/other',
        'localhost:8080/b']],
    // The default port is no part of the label, so these read differently already.
    ['a port that tells them apart', ['http://h.example:443', 'https://h.example'],
      ['h.example:443', 'h.example']],
    // A hand-edited file may name an address twice or hold text that is no address: the scheme
    // cannot tell those apart, and they stay as they are.
    ['the same address twice', [A, A], ['a.example.com', 'a.example.com']],
    ['text that is no address', ['a.example.com', A, 'a.example.com'],
      ['a.example.com', 'https://a.example.com', 'a.example.com']],
  ];
  for (const [name, list, labels] of cases) {
    test(name, async () => {
      const shell = fakeShell({ installations: record(list) }, { pendingLink: 'switch' });
      page = await openPage({ shell });
      assert.deepEqual(page.labels(), labels);
      // The buttons' names for screen readers tell the rows apart the same way.
      const removeNames = page.rows().map((row) => row.children[2].getAttribute('aria-label'));
      assert.deepEqual(removeNames, labels.map((label) => `${label} entfernen`));
    });
  }
});

describe('changing the list', () => {
  // Each click changes the record natively and then redraws the list from a fresh answer.
  const cases = [
    ['filled star clears the standard', 1, 1, 'set_standard_installation', { url: null }],
    ['empty star makes it the standard', 0, 1, 'set_standard_installation', { url: A }],
    ['remove forgets without asking', 1, 2, 'forget_installation', { url: C }],
  ];
  for (const [name, row, button, command, args] of cases) {
    test(name, async () => {
      let installations = record([A, C], { standard: C });
      const shell = fakeShell(
        {
          installations: () => installations,
          [command]: () => {
            installations = record([C]);
            return null;
          },
        },
        { pendingLink: 'switch' },
      );
      page = await openPage({ shell });
      page.rows()[row].children[button].click();
      await settle();
      assert.deepEqual(shell.argsOf(command), [args]);
      assert.deepEqual(page.labels(), ['c.example.com/team']);
      assert.ok(!page.shown('standard-hint'));
      assert.deepEqual(page.navigations, []);
    });
  }

  test('a failing change leaves the list as drawn', async () => {
    const shell = fakeShell(
      {
        installations: record([A, C]),
        set_standard_installation: fail('boom'),
        forget_installation: fail('boom'),
      },
      { pendingLink: 'switch' },
    );
    page = await openPage({ shell });
    page.rows()[0].children[1].click();
    page.rows()[0].children[2].click();
    await settle();
    assert.equal(shell.commands().filter((c) => c === 'installations').length, 1);
    assert.deepEqual(page.labels(), ['a.example.com', 'c.example.com/team']);
    assert.ok(!page.shown('error'));
  });
});

test('an open button remembers the installation, then replaces the location', async () => {
  page = await openPage({
    shell: fakeShell({ installations: record([A, B]) }, { pendingLink: 'switch' }),
  });
  // The page looks the shell's function up at each call, not once at load.
  const later = fakeShell();
  page.window.__SHELL__ = later;
  page.rows()[1].querySelector('.item').click();
  await settle();
  assert.deepEqual(later.calls, [['remember_installation', { url: B }]]);
  assert.deepEqual(page.navigations, [{ url: href(B), replace: true }]);
});

test('a failing remember_installation keeps the page', async () => {
  const shell = fakeShell(
    { installations: record([A]), remember_installation: fail('boom') },
    { pendingLink: 'switch' },
  );
  page = await openPage({ shell });
  page.rows()[0].querySelector('.item').click();
  await settle();
  assert.deepEqual(page.navigations, []);
  assert.ok(!page.shown('error'));
});

describe('a failing start command leaves the static page', () => {
  for (const command of ['installations', 'app_info', 'take_pending_link']) {
    test(command, async () => {
      const shell = fakeShell(
        { installations: record([A, B], { last: A }), [command]: fail('Command failed') },
        { pendingLink: 'switch' },
      );
      page = await openPage({ shell });
      assert.equal(page.document.body.hidden, false);
      assert.deepEqual(page.rows(), []);
      assert.equal(page.byId('version').textContent, '');
      for (const id of ['empty', 'standard-hint', 'confirm', 'error', 'scan', 'scanner']) {
        assert.ok(!page.shown(id), id);
      }
      assert.deepEqual(page.navigations, []);
      // Neither the add form nor the fragment handler is armed.
      assert.equal(page.submit('x.example.com'), false);
      await page.arrive('switch');
      assert.deepEqual(shell.commands(), ['installations', 'app_info', 'take_pending_link']);
    });
  }
});

test('on this platform the scan button stays hidden and the scanner is never called', async () => {
  page = await openPage({ shell: fakeShell({}, { pendingLink: 'switch' }) });
  assert.ok(!page.shown('scan'));
  page.byId('scan').click();
  page.byId('scan-cancel').click();
  await settle();
  assert.ok(page.shell.commands().every((c) => !c.startsWith('barcode-scanner')));
  assert.ok(!page.document.documentElement.classList.contains('scanning'));
});
