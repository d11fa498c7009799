// Pairing links and typed addresses on the start page (ui/app.js on ui/index.html): the
// confirmation card for links from outside, links that arrive while the page is shown, and the
// add form.

import assert from 'node:assert/strict';
import { afterEach, describe, test } from 'node:test';

import { CODE, PAGE, closePages, fail, fakeShell, href, openPage, settle } from './harness.mjs';

const FIRST = 'https://first.example.com';
const SECOND = 'http://localhost:8080/second';
const OTHER_CODE = 'ab'.repeat(32);
const route = (url, code = CODE) => `pair?url=${encodeURIComponent(url)}&code=${code}`;
const target = (url, code = CODE) => `${url}/app/pair#${code}`;

const INVALID_ADDRESS = 'Das ist keine gültige Adresse und kein gültiger Link aus Tolva.';
const INVALID_PAIRING = 'Der Link zum Verbinden ist ungültig. Erzeuge in Tolva einen neuen.';
// How long the card must have been on screen before its buttons take an answer.
const SETTLED = 1000;

let page;
afterEach(closePages);

const card = () => ({
  shown: page.shown('confirm'),
  host: page.byId('confirm-host').textContent,
});

// What the page did to leave: the remembered installations and the navigations.
const redeemed = () => ({
  remembered: page.shell.argsOf('remember_installation').map((args) => args.url),
  navigations: page.navigations,
});
const leaving = (url, to) => ({
  remembered: [url],
  navigations: [{ url: href(to), replace: true }],
});
const staying = { remembered: [], navigations: [] };

describe('a pairing link from outside', () => {
  test('at start shows the card, and "Verbinden" redeems it', async () => {
    const installations = { list: [FIRST], last: FIRST, standard: FIRST };
    page = await openPage({ shell: fakeShell({ installations }, { pendingLink: route(SECOND) }) });
    assert.deepEqual(card(), { shown: true, host: 'localhost:8080/second' });
    assert.equal(page.document.activeElement, page.byId('confirm-yes'));
    assert.deepEqual(redeemed(), staying);
    page.pass(SETTLED);
    page.byId('confirm-yes').click();
    await settle();
    assert.deepEqual(redeemed(), leaving(SECOND, target(SECOND)));
    // Each showing acts at most once.
    page.byId('confirm-yes').click();
    await settle();
    assert.deepEqual(redeemed(), leaving(SECOND, target(SECOND)));
  });

  test('while the page is shown; "Abbrechen" disarms it for good', async () => {
    page = await openPage();
    await page.arrive(route(FIRST));
    assert.deepEqual(card(), { shown: true, host: 'first.example.com' });
    assert.equal(page.window.location.href, PAGE);
    page.pass(SETTLED);
    page.byId('confirm-no').click();
    assert.equal(card().shown, false);
    await page.arrive(route(SECOND, OTHER_CODE));
    assert.deepEqual(card(), { shown: true, host: 'localhost:8080/second' });
    page.pass(SETTLED);
    page.byId('confirm-no').click();
    page.byId('confirm-yes').click();
    await settle();
    assert.deepEqual(redeemed(), staying);
    await page.arrive(route(SECOND, OTHER_CODE));
    page.pass(SETTLED);
    page.byId('confirm-yes').click();
    await settle();
    assert.deepEqual(redeemed(), leaving(SECOND, target(SECOND, OTHER_CODE)));
  });

  test('a later link replaces the armed one', async () => {
    page = await openPage();
    await page.arrive(route(FIRST));
    await page.arrive(route(SECOND, OTHER_CODE));
    assert.deepEqual(card(), { shown: true, host: 'localhost:8080/second' });
    page.pass(SETTLED);
    page.byId('confirm-yes').click();
    await settle();
    assert.deepEqual(redeemed(), leaving(SECOND, target(SECOND, OTHER_CODE)));
  });

  test('taken as pending link, then read again from the fragment: armed once', async () => {
    page = await openPage({ shell: fakeShell({}, { pendingLink: route(FIRST) }) });
    await page.arrive(route(FIRST), { pending: false });
    assert.deepEqual(card(), { shown: true, host: 'first.example.com' });
    page.pass(SETTLED);
    page.byId('confirm-yes').click();
    await settle();
    assert.deepEqual(redeemed(), leaving(FIRST, target(FIRST)));
  });

  test('that is malformed shows the error and no card', async () => {
    page = await openPage({ shell: fakeShell({}, { pendingLink: route(FIRST, 'xyz') }) });
    assert.equal(card().shown, false);
    assert.equal(page.byId('error').textContent, INVALID_PAIRING);
    assert.ok(page.shown('error'));
    // The form lies below the list, which can be long: the message is brought into view.
    assert.deepEqual(page.scrolled, ['error']);
    // A valid link afterwards shows the card; the error stays.
    await page.arrive(route(FIRST));
    assert.equal(card().shown, true);
    assert.ok(page.shown('error'));
  });

  test('is not handled when take_pending_link fails, and the fragment stays', async () => {
    let calls = 0;
    const takePendingLink = () => (++calls === 1 ? null : Promise.reject('boom'));
    page = await openPage({ shell: fakeShell({ take_pending_link: takePendingLink }) });
    await page.arrive(route(FIRST), { pending: false });
    assert.equal(card().shown, false);
    assert.equal(page.window.location.href, `${PAGE}#${route(FIRST)}`);
  });
});

describe("the card's first second", () => {
  // Each way of answering the card, and what it does once the card has been shown long enough.
  const answers = [
    ['a click on "Verbinden"', () => page.byId('confirm-yes').click(),
      { card: true, ...leaving(FIRST, target(FIRST)) }],
    ['Enter on the focused "Verbinden"', () => page.press('Enter'),
      { card: true, ...leaving(FIRST, target(FIRST)) }],
    ['a click on "Abbrechen"', () => page.byId('confirm-no').click(), { card: false, ...staying }],
  ];
  const seen = () => ({ card: card().shown, ...redeemed() });

  for (const [name, act, effect] of answers) {
    test(`${name} does nothing before the card has been shown for a second`, async () => {
      page = await openPage();
      await page.arrive(route(FIRST));
      page.pass(SETTLED - 1);
      act();
      await settle();
      assert.deepEqual(seen(), { card: true, ...staying });
      // The focus stays, and the same answer counts a moment later.
      assert.equal(page.document.activeElement, page.byId('confirm-yes'));
      page.pass(1);
      act();
      await settle();
      assert.deepEqual(seen(), effect);
    });
  }

  test('a second pairing link starts the second again', async () => {
    page = await openPage();
    await page.arrive(route(FIRST));
    page.pass(SETTLED - 200);
    await page.arrive(route(SECOND, OTHER_CODE));
    page.pass(SETTLED - 1);
    page.press('Enter');
    await settle();
    assert.deepEqual(seen(), { card: true, ...staying });
    page.pass(1);
    page.press('Enter');
    await settle();
    assert.deepEqual(seen(), { card: true, ...leaving(SECOND, target(SECOND, OTHER_CODE)) });
  });

  test('a link taken at start waits its second too', async () => {
    page = await openPage({ shell: fakeShell({}, { pendingLink: route(FIRST) }) });
    page.press('Enter');
    await settle();
    assert.deepEqual(seen(), { card: true, ...staying });
    page.pass(SETTLED);
    page.press('Enter');
    await settle();
    assert.deepEqual(seen(), { card: true, ...leaving(FIRST, target(FIRST)) });
  });

  // The window shows the start page only after its start sequence, so a link taken at start may
  // wait on a page nobody sees yet; the second counts from when the page is shown, and a page
  // hidden again starts it anew.
  test('the second counts only while the page is shown', async () => {
    page = await openPage({ shell: fakeShell({}, { pendingLink: route(FIRST) }), visible: false });
    const steps = [
      [() => page.pass(SETTLED), false],
      [() => page.setVisible(true), false],
      [() => page.pass(SETTLED - 1), false],
      [() => page.setVisible(false), false],
      [() => page.pass(1), false],
      [() => page.setVisible(true), false],
      [() => page.pass(SETTLED - 1), false],
      [() => page.pass(1), true],
    ];
    for (const [step, takes] of steps) {
      step();
      page.press('Enter');
      await settle();
      assert.deepEqual(seen(), { card: true, ...(takes ? leaving(FIRST, target(FIRST)) : staying) });
    }
  });
});

describe('the add form', () => {
  const typed = [
    ['a bare host name opens it', ' tolva.example.com/ ', leaving('https://tolva.example.com',
      'https://tolva.example.com')],
    ['a pairing link is redeemed without the card', `tolva://${route(FIRST)}`,
      leaving(FIRST, target(FIRST))],
    ['another app link is refused', 'tolva://switch', staying, INVALID_ADDRESS],
    ['a malformed pairing link is refused', `tolva://pair?url=${FIRST}&code=xyz`, staying,
      INVALID_ADDRESS],
    ['a script address is refused', 'javascript:alert(1)', staying, INVALID_ADDRESS],
    ['an empty field is refused', '', staying, INVALID_ADDRESS],
  ];
  for (const [name, text, expected, error = ''] of typed) {
    test(name, async () => {
      page = await openPage();
      assert.equal(page.submit(text), true);
      await settle();
      assert.deepEqual(redeemed(), expected);
      assert.equal(card().shown, false);
      assert.equal(page.byId('error').textContent, error);
      assert.equal(page.shown('error'), error !== '');
      assert.deepEqual(page.scrolled, error === '' ? [] : ['error']);
      // Screen readers announce what appears in an alert.
      assert.equal(page.byId('error').getAttribute('role'), 'alert');
      assert.equal(page.byId('address').value, text);
    });
  }

  test('a new submission clears the previous error', async () => {
    page = await openPage({ shell: fakeShell({ remember_installation: fail('boom') }) });
    page.submit('tolva://switch');
    assert.ok(page.shown('error'));
    page.submit('tolva.example.com');
    await settle();
    assert.ok(!page.shown('error'));
    assert.equal(page.byId('error').textContent, '');
    // remember_installation failed: no navigation and no message.
    assert.deepEqual(page.navigations, []);
  });
});
