// The main window's policies and the installation page script in the real
// app: an installation opened from the start page learns that it runs in the
// app (global, event, cookie), a tenant handover teaches the app another
// installation, foreign schemes go to the system's handlers, app links come
// back to the start page, and a page's new window opens in the app only for
// known installations.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { InstallationServer } from './support/installation-server.mjs';
import {
  haveBinary, Session, testBinary, waitFor, startPageReady, href, settled, holds,
} from './support/session.mjs';

const skip = haveBinary ? false : `the test build ${testBinary} is missing`;
const artifacts = path.resolve(import.meta.dirname, '../artifacts');

// The cookie that the page script sets: the slash of "linux/0.1.0" encoded.
const PAGE_SCRIPT_COOKIE = 'tolva_app=linux%2F0.1.0';

// A page that counts the "tolva-app-ready" events of its document. The page
// script runs once the load has finished, so this listener is in place then.
const page = (title, body = '') => `<!doctype html><html><head><meta charset="utf-8">
<title>${title}</title>
<script>
  window.readyEvents = 0;
  addEventListener('tolva-app-ready', () => { window.readyEvents += 1; });
</script></head><body><h1>${title}</h1>${body}</body></html>`;

// What the page script left in the page: the global, its once-flag, the
// events the page counted and the cookies the page can read.
const PROBE = `return {
  app: window.__TOLVA_APP__ ?? null,
  flag: window.__tolvaAppReady ?? null,
  events: window.readyEvents ?? null,
  cookies: document.cookie.split('; ').filter(Boolean),
}`;

const cookiePairs = (header) => header.split(';').map((pair) => pair.trim()).filter(Boolean);

const START_PAGE = 'app://localhost/index.html';

// Waits until the system's default handler was asked to open the address.
const handedToSystem = (session, address) => waitFor(() => session.opened().includes(address),
  { what: `${address} to reach the system` });

// Runs the action in the main window's page and waits until a new document
// at the address has finished loading.
async function leaveFor(app, address, action = `location.href = ${JSON.stringify(address)}`) {
  await app.eval(`window.leaving = true; ${action}; return true`);
  await waitFor(
    () => app.eval(`return !window.leaving && location.href === ${JSON.stringify(address)}`),
    { what: `a new document at ${address}` });
  await settled(app);
}

describe('main-window policies and the page script', { skip }, () => {
  let session;
  let app;
  // The installation lives under /team of its server; the handover leads to
  // a second server on another port; the stranger is a site on a host of its
  // own, so that no cookie of the installations reaches it.
  let server;
  let handover;
  let stranger;
  let installation;

  before(async () => {
    session = await Session.start();
    server = await InstallationServer.start();
    handover = await InstallationServer.start();
    stranger = await InstallationServer.start({ host: '127.0.0.2' });
    installation = `${server.origin}/team`;

    server.route('/team', page('Team', `
      <p><a id="handover" href="${handover.origin}/x/tenant/handover?tenant=2">Zum Mandanten</a></p>
      <p><a id="mail" href="mailto:team@example.org?subject=Hallo%20Tolva">Mail</a></p>
      <p><a id="switch" href="tolva://switch">Wechseln</a></p>
      <iframe id="frame" src="/team/frame" width="400" height="80"></iframe>`));
    server.route('/team/frame', page('Frame', '<a id="call" href="tel:+4930123456">Anrufen</a>'));
    server.route('/team/popup', page('Popup'));
    server.route('/team/probe', 'ok', { 'content-type': 'text/plain' });
    server.route('/outside', page('Outside'));
    handover.route('/x/tenant/handover', page('Handover'));
    stranger.route('/elsewhere', page('Elsewhere',
      `<a id="handover" href="${handover.origin}/y/tenant/handover">Zum Mandanten</a>`));

    app = await session.launch();
  });
  after(async () => {
    await session?.stop();
    for (const each of [server, handover, stranger]) await each?.stop();
  });

  test('the start page gets no page script', async () => {
    await startPageReady(app);
    await settled(app);
    const { app: global, flag } = await app.eval(PROBE);
    assert.deepEqual({ global, flag }, { global: null, flag: null });
  });

  test('an installation opened from the start page learns that it runs in the app', async () => {
    await leaveFor(app, installation, `
      document.getElementById('address').value = ${JSON.stringify(installation)};
      document.getElementById('add').requestSubmit()`);
    await waitFor(async () => (await app.eval('return window.readyEvents')) === 1,
      { what: 'the event "tolva-app-ready"' });
    await session.screenshot(path.join(artifacts, 'policies-installation.png'));

    const probe = await app.eval(PROBE);
    assert.deepEqual(probe.app, { platform: 'linux', version: '0.1.0' });
    assert.equal(probe.flag, true);
    assert.ok(probe.cookies.includes(PAGE_SCRIPT_COOKIE), probe.cookies.join('; '));
    assert.deepEqual(session.readInstallations(),
      { list: [installation], last: installation, standard: null });

    // The first request came before the page script ran; the next one
    // carries its cookie.
    const [first] = server.requestsTo('/team');
    assert.ok(!cookiePairs(first.cookie).includes(PAGE_SCRIPT_COOKIE), first.cookie);
    assert.equal(await app.eval("return (await fetch('/team/probe')).text()"), 'ok');
    const probeRequest = server.requestsTo('/team/probe').at(-1);
    assert.ok(cookiePairs(probeRequest.cookie).includes(PAGE_SCRIPT_COOKIE), probeRequest.cookie);
    assert.equal(await app.eval('return window.readyEvents'), 1, 'the event fired once');
  });

  test('a reload from the menu runs the page script again in the new document', async () => {
    const requests = server.requestsTo('/team').length;
    await app.eval('window.leaving = true; return true');
    await app.request({ op: 'menu', id: 'reload' });
    await waitFor(() => app.eval('return !window.leaving && window.readyEvents === 1'),
      { what: 'the reloaded page to receive the page script' });
    const reload = server.requestsTo('/team')[requests];
    assert.ok(cookiePairs(reload.cookie).includes(PAGE_SCRIPT_COOKIE), reload.cookie);
    await settled(app);
    assert.equal(await app.eval('return window.readyEvents'), 1);
  });

  test('a tenant handover to another server appends that installation', async () => {
    const target = `${handover.origin}/x/tenant/handover?tenant=2`;
    await leaveFor(app, target, "document.getElementById('handover').click()");
    const learned = `${handover.origin}/x`;
    assert.deepEqual(session.readInstallations(),
      { list: [installation, learned], last: installation, standard: null });
    // The handover page now belongs to a known installation itself.
    await waitFor(async () => (await app.eval('return window.readyEvents')) === 1,
      { what: 'the page script on the handover page' });
  });

  test('other sites and pages outside the installation get no page script', async () => {
    for (const address of [`${stranger.origin}/elsewhere`, `${server.origin}/outside`]) {
      await leaveFor(app, address);
      // A second round trip lets an evaluation that the hook might have
      // queued reach the page before the probe.
      await settled(app);
      const probe = await app.eval(PROBE);
      assert.deepEqual({ global: probe.app, flag: probe.flag, events: probe.events },
        { global: null, flag: null, events: 0 }, address);
    }
    assert.ok(stranger.requests.every((request) => !request.cookie.includes('tolva_app')),
      'no cookie of the app reaches another site');
  });

  test('a handover from a page of no known installation teaches nothing', async () => {
    const before = session.readInstallations();
    await leaveFor(app, `${stranger.origin}/elsewhere`);
    await leaveFor(app, `${handover.origin}/y/tenant/handover`,
      "document.getElementById('handover').click()");
    assert.deepEqual(session.readInstallations(), before);
  });

  // Each case: the address, and the script that finds the element to click
  // in the installation page.
  const foreignLinks = [
    { what: 'a mail link in the page', address: 'mailto:team@example.org?subject=Hallo%20Tolva',
      link: "document.getElementById('mail')" },
    { what: 'a telephone link inside a frame', address: 'tel:+4930123456',
      link: "document.getElementById('frame').contentDocument.getElementById('call')" },
  ];
  for (const { what, address, link } of foreignLinks) {
    test(`${what} is cancelled and handed to the system`, async () => {
      await leaveFor(app, installation);
      await app.eval(`
        window.staying = true;
        document.getElementById('frame').contentWindow.staying = true;
        ${link}.click();
        return true`);
      await handedToSystem(session, address);
      await settled(app);
      assert.deepEqual(await app.eval(`
        const frame = document.getElementById('frame').contentWindow;
        return [window.staying, location.href, frame.staying, frame.location.pathname]`),
      [true, installation, true, '/team/frame']);
    });
  }

  test('window.open of a known installation opens a window with the same cookies', async () => {
    await leaveFor(app, installation);
    const before = (await app.windows()).map((window) => window.label);
    assert.equal(await app.eval("return window.open('/team/popup') !== null"), true);
    const label = await waitFor(async () => (await app.windows())
      .map((window) => window.label).find((each) => !before.includes(each)),
    { what: 'a second window' });
    await waitFor(async () => (await href(app, label)) === `${installation}/popup`,
      { what: 'the popup page' });
    await settled(app, label);
    await session.screenshot(path.join(artifacts, 'policies-second-window.png'));

    const probe = await app.eval(PROBE, label);
    assert.ok(probe.cookies.includes(PAGE_SCRIPT_COOKIE), probe.cookies.join('; '));
    // The page script belongs to the main window only.
    assert.deepEqual({ global: probe.app, flag: probe.flag, events: probe.events },
      { global: null, flag: null, events: 0 });
    const popupRequest = server.requestsTo('/team/popup').at(-1);
    assert.ok(cookiePairs(popupRequest.cookie).includes(PAGE_SCRIPT_COOKIE), popupRequest.cookie);
  });

  test('window.open of any other address goes to the system and opens no window', async () => {
    const before = (await app.windows()).map((window) => window.label);
    for (const address of [`${stranger.origin}/elsewhere?from=open`, 'mailto:open@example.org']) {
      assert.equal(await app.eval(`return window.open(${JSON.stringify(address)})`), null, address);
      await handedToSystem(session, address);
    }
    assert.deepEqual((await app.windows()).map((window) => window.label), before);
    assert.ok(!stranger.requests.some((request) => request.search === '?from=open'),
      'the refused address was not loaded in the app');
  });

  test('an app link in an installation page brings back the start page with the list', async () => {
    await leaveFor(app, installation);
    await app.eval("document.getElementById('switch').click(); return true");
    await waitFor(async () => (await href(app)) === START_PAGE, { what: 'the start page' });
    await startPageReady(app);
    assert.deepEqual(
      await app.eval(
        "return [...document.querySelectorAll('#installations .item')].map((b) => b.textContent)"),
      [`127.0.0.1:${server.port}/team`, `127.0.0.1:${handover.port}/x`]);
    // The route keeps the start page from opening the last installation.
    await holds(async () => (await href(app)) === START_PAGE, 1000, 'the start page stays');
    await session.screenshot(path.join(artifacts, 'policies-start-page.png'));
  });
});
