// The QR scanner of the start page on phones (ui/app.js on ui/index.html): the scanning mode,
// what a scanned text does, and which failures are reported.

import assert from 'node:assert/strict';
import { afterEach, describe, test } from 'node:test';

import { CODE, closePages, deferred, fakeShell, href, openPage, settle } from './harness.mjs';

const SCAN = 'barcode-scanner:scan';
const CANCEL = 'barcode-scanner:cancel';
const SCAN_FAILED =
  'Scannen hat nicht geklappt. Erlaube den Kamerazugriff oder füge den Link ein.';

let page;
afterEach(closePages);

const scanning = () => ({
  rootClass: page.document.documentElement.classList.contains('scanning'),
  overlay: page.shown('scanner'),
});

async function phone(platform, answers) {
  const shell = fakeShell(
    { app_info: { platform, version: '0.1.0' }, ...answers },
    { pendingLink: 'switch' },
  );
  page = await openPage({ shell });
}

for (const platform of ['ios', 'android']) {
  test(`on ${platform} a scanned address is opened after the scanning mode`, async () => {
    const scan = deferred();
    await phone(platform, { [SCAN]: () => scan.promise });
    assert.ok(page.shown('scan'));
    page.submit('tolva://switch'); // an earlier error, cleared by the scan
    page.byId('scan').click();
    await settle();
    assert.deepEqual(scanning(), { rootClass: true, overlay: true });
    assert.ok(!page.shown('error'));
    assert.deepEqual(page.shell.argsOf(SCAN), [{ windowed: true, formats: ['QR_CODE'] }]);
    scan.resolve({ content: `tolva://pair?url=tolva.example.com&code=${CODE}` });
    await settle();
    assert.deepEqual(scanning(), { rootClass: false, overlay: false });
    assert.deepEqual(page.navigations, [
      { url: href(`https://tolva.example.com/app/pair#${CODE}`), replace: true },
    ]);
  });
}

describe('a scan that ends without an installation', () => {
  const cases = [
    ['closed by the person', () => Promise.reject('User cancelled the scan'), ''],
    ['closed, error in capitals', () => Promise.reject(new Error('CANCELED')), ''],
    ['without camera access', () => Promise.reject('Camera permission denied'), SCAN_FAILED],
    ['with an unusable answer', () => null, SCAN_FAILED],
    ['with a foreign text', () => ({ content: 'tolva://switch' }),
      'Das ist keine gültige Adresse und kein gültiger Link aus Tolva.'],
    ['when remembering fails', () => ({ content: 'tolva.example.com' }), SCAN_FAILED,
      { remember_installation: () => Promise.reject('boom') }],
  ];
  for (const [name, answer, error, more = {}] of cases) {
    test(name, async () => {
      await phone('android', { [SCAN]: answer, ...more });
      page.byId('scan').click();
      await settle();
      assert.deepEqual(scanning(), { rootClass: false, overlay: false });
      assert.equal(page.byId('error').textContent, error);
      assert.equal(page.shown('error'), error !== '');
      assert.deepEqual(page.scrolled, error === '' ? [] : ['error']);
      assert.deepEqual(page.navigations, []);
    });
  }
});

test('the overlay\'s "Abbrechen" cancels the scan and ignores a failure', async () => {
  const scan = deferred();
  await phone('ios', {
    [SCAN]: () => scan.promise,
    [CANCEL]: () => {
      scan.reject('cancelled');
      return Promise.reject('already ended');
    },
  });
  page.byId('scan').click();
  await settle();
  page.byId('scan-cancel').click();
  await settle();
  assert.deepEqual(page.shell.argsOf(CANCEL), [undefined]);
  assert.deepEqual(scanning(), { rootClass: false, overlay: false });
  assert.ok(!page.shown('error'));
});
