// The start page in the real app: adding an installation by typing its
// address and pressing Enter (with and without scheme), the app cookie on the
// installation's first request, installations.json after each change, the
// list's star and remove buttons, the automatic opening at a plain start, and
// screenshots of the page in the light and the dark scheme.
import assert from 'node:assert/strict';
import path from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';
import { after, before, describe, test } from 'node:test';

import { InstallationServer } from './support/installation-server.mjs';
import { clickElement, typeAddress } from './support/pointer.mjs';
import { haveBinary, Session, testBinary, waitFor, startPageReady, at } from './support/session.mjs';
import { TlsFront } from './support/tls-front.mjs';
import { clickText, errorPage, errorPageShown, locate } from './support/widgets.mjs';

const skip = haveBinary ? false : `the test build ${testBinary} is missing`;
const artifacts = path.resolve(import.meta.dirname, '../artifacts');
const START_PAGE = 'app://localhost/index.html';

const shown = (app, id) => app.eval(`return !document.getElementById('${id}').hidden`);

// The cookies of a recorded request as "name=value" texts.
const cookies = (request) =>
  request.cookie.split(';').map((cookie) => cookie.trim()).filter(Boolean);

// The values of the app cookie in a recorded request, decoded: the page script
// of an installation page sets the same cookie with the slash encoded.
const appCookieValues = (request) => cookies(request)
  .filter((cookie) => cookie.startsWith('tolva_app='))
  .map((cookie) => decodeURIComponent(cookie.slice('tolva_app='.length)));

// What the list shows: per row the open button's text and the star's state.
const rows = (app) => app.eval(`
  return [...document.querySelectorAll('#installations li')].map((row) => {
    const star = row.querySelector('.star');
    return [row.querySelector('.item').textContent, star.textContent,
      star.getAttribute('aria-pressed')];
  })`);

describe('the start page', { skip }, () => {
  let session;
  let server; // http://127.0.0.1:PORT
  let secureServer; // behind the https front
  let front; // https://127.0.0.2:PORT
  let team; // the http installation's address in normal form
  let app;

  before(async () => {
    session = await Session.start();
    server = await InstallationServer.start();
    secureServer = await InstallationServer.start();
    front = await TlsFront.start(secureServer);
    team = `${server.origin}/team`;
  });
  after(async () => {
    await session?.stop();
    await front?.stop();
    await server?.stop();
    await secureServer?.stop();
  });

  test('typing an address with scheme and Enter opens it with the app cookie', async () => {
    app = await session.launchAlone();
    await startPageReady(app);
    assert.equal(await shown(app, 'empty'), true);

    await typeAddress(session, app, `${team}/`);
    await waitFor(() => server.requests.length > 0, { what: 'a request of the installation' });
    const [first] = server.requests;
    assert.equal(first.path, '/team');
    assert.ok(cookies(first).includes('tolva_app=linux/0.1.0'), `Cookie: ${first.cookie}`);

    await at(app, team);
    // The start page replaced itself: it is not in the history.
    assert.equal(await app.eval('return history.length'), 1);
    assert.deepEqual(session.readInstallations(), { list: [team], last: team, standard: null });
  });

  test('typing an address without scheme opens the installation over https', async () => {
    const trusted =
      await app.request({ op: 'trust-certificate', host: front.host, pem: front.certificate });
    assert.ok(trusted.ok, trusted.error);
    await app.request({ op: 'menu', id: 'switch' });
    await startPageReady(app);

    await typeAddress(session, app, `${front.host}:${front.port}`);
    await waitFor(() => secureServer.requests.length > 0,
      { what: 'a request of the https installation' });
    const [first] = secureServer.requests;
    assert.equal(first.path, '/');
    assert.ok(cookies(first).includes('tolva_app=linux/0.1.0'), `Cookie: ${first.cookie}`);

    await at(app, `${front.origin}/`);
    assert.deepEqual(session.readInstallations(),
      { list: [front.origin, team], last: front.origin, standard: null });
  });

  test('the menu shows the list; star and remove change installations.json', async () => {
    await app.request({ op: 'menu', id: 'switch' });
    await at(app, START_PAGE);
    await startPageReady(app);
    const secureLabel = `${front.host}:${front.port}`;
    const teamLabel = `127.0.0.1:${server.port}/team`;
    const plain = (label) => [label, '☆', 'false'];
    const starred = (label) => [label, '★', 'true'];
    assert.deepEqual(await rows(app), [plain(secureLabel), plain(teamLabel)]);
    assert.equal(await shown(app, 'standard-hint'), true);

    const both = [front.origin, team];
    const steps = [
      { press: `${teamLabel} beim Start öffnen`, list: both, last: front.origin, standard: team,
        drawn: [plain(secureLabel), starred(teamLabel)] },
      { press: `${teamLabel} beim Start öffnen`, list: both, last: front.origin, standard: null,
        drawn: [plain(secureLabel), plain(teamLabel)] },
      { press: `${secureLabel} beim Start öffnen`, list: both, last: front.origin,
        standard: front.origin, drawn: [starred(secureLabel), plain(teamLabel)] },
      // Removing the standard and last installation clears both.
      { press: `${secureLabel} entfernen`, list: [team], last: null, standard: null,
        drawn: [plain(teamLabel)] },
    ];
    for (const { press, list, last, standard, drawn } of steps) {
      await clickElement(session, app, `button[aria-label="${press}"]`);
      const expected = JSON.stringify({ list, last, standard });
      await waitFor(() => JSON.stringify(session.readInstallations()) === expected,
        { what: `installations.json after "${press}": ${expected}` });
      await waitFor(async () => JSON.stringify(await rows(app)) === JSON.stringify(drawn),
        { what: `the list after "${press}": ${JSON.stringify(drawn)}` });
    }
    assert.equal(await shown(app, 'standard-hint'), false);
    assert.equal(await shown(app, 'empty'), false);
  });

  test('the open button remembers it, and a plain restart opens it again', async () => {
    await clickElement(session, app, '#installations .item');
    await at(app, team);
    assert.deepEqual(session.readInstallations(), { list: [team], last: team, standard: null });
    await app.quit();

    const seen = server.requests.length;
    app = await session.launchAlone();
    await at(app, team);
    assert.equal(await app.eval('return history.length'), 1);
    // The cookie of the earlier run is sent without a new remember_installation.
    const [first] = server.requests.slice(seen);
    assert.equal(first.path, '/team');
    assert.deepEqual([...new Set(appCookieValues(first))], ['linux/0.1.0'],
      `Cookie: ${first.cookie}`);
    await app.quit();
  });

  test('a plain start opens the listed standard installation, else the last', async () => {
    const other = `${server.origin}/other`;
    const closed = await InstallationServer.closedPort();
    const cases = [
      { standard: other, opens: other },
      { standard: `http://127.0.0.1:${closed}/gone`, opens: team },
    ];
    for (const { standard, opens } of cases) {
      session.writeInstallations({ list: [team, other], last: team, standard });
      const started = await session.launchAlone();
      await at(started, opens);
      assert.equal(await started.eval('return history.length'), 1);
      await started.quit();
    }
  });

  // The window keeps the start page out of sight while it opens the
  // installation; whatever the load comes to, something must appear. An
  // installation that cannot be reached (a port where nothing listens: one
  // the engine blocks, such as 9, would fail before any connection) shows
  // the app's error page, with the list a click away.
  test('a plain start shows the page it opens, or the error page when that cannot be reached', async () => {
    const closed = await InstallationServer.closedPort();
    const gone = `http://127.0.0.1:${closed}/gone`;
    const cases = [
      { address: team, shows: team },
      { address: gone, error: `Keine Verbindung zu 127.0.0.1:${closed}` },
    ];
    for (const { address, shows, error } of cases) {
      session.writeInstallations({ list: [address], last: address, standard: null });
      const started = await session.launchAlone();
      if (shows) {
        await waitFor(async () => (await started.eval(
          'return location.href + " " + document.visibilityState')) === `${shows} visible`,
        { what: `${shows} to be shown` });
        assert.equal((await errorPage(started)).shown, false);
      } else {
        const page = await errorPageShown(started);
        assert.equal(page.title, error);
        assert.equal(page.address, address);
        await clickText(session, started, 'Zur Liste');
        await startPageReady(started);
        assert.deepEqual((await rows(started)).map(([name]) => name), [`127.0.0.1:${closed}/gone`]);
      }
      await started.quit();
    }
  });

  test('a plain start whose last entry is the start page itself shows the list', async () => {
    session.writeInstallations({ list: [START_PAGE, team], last: START_PAGE, standard: null });
    const started = await session.launchAlone();
    await startPageReady(started);
    // The document stays: the page does not load itself again.
    const loaded = await started.eval('return performance.timeOrigin');
    await delay(1500);
    assert.equal(await started.eval('return performance.timeOrigin'), loaded);
    assert.equal(
      await started.eval("return document.querySelectorAll('#installations li').length"), 2);
    await started.quit();
  });

  // The start page promises "Die App speichert kein Passwort.": WebKit's
  // sign-in sheet must not offer to remember one.
  test('an installation that asks for a sign-in gets no box to remember the password', async () => {
    server.route('/signed', 'Anmeldung nötig',
      { 'www-authenticate': 'Basic realm="Tolva"', 'content-type': 'text/plain' }, 401);
    session.writeInstallations({ list: [], last: null, standard: null });
    const started = await session.launchAlone();
    await startPageReady(started);
    await typeAddress(session, started, `${server.origin}/signed`);
    await waitFor(async () => (await locate(started, 'Authentication Required')).length === 1,
      { what: 'the sign-in sheet' });
    assert.equal((await locate(started, 'Password')).length, 1);
    assert.deepEqual(await locate(started, 'Remember password'), []);
    await started.quit();
  });

  test('an installation at an IPv6 address gets the app cookie on its first request', async (t) => {
    let ipv6;
    try {
      ipv6 = await InstallationServer.start({ host: '::1' });
    } catch (error) {
      t.skip(`no IPv6 loopback address here: ${error.message}`);
      return;
    }
    try {
      session.writeInstallations({ list: [], last: null, standard: null });
      const started = await session.launchAlone();
      await startPageReady(started);
      await typeAddress(session, started, `${ipv6.origin}/team`);
      await waitFor(() => ipv6.requests.length > 0, { what: 'a request of the installation' });
      const [first] = ipv6.requests;
      assert.equal(first.path, '/team');
      assert.ok(cookies(first).includes('tolva_app=linux/0.1.0'), `Cookie: ${first.cookie}`);
      await started.quit();
    } finally {
      await ipv6.stop();
    }
  });

  // Screenshots (artefacts to look at) of the list in both schemes; the
  // palette is checked on the page, the rest by eye.
  const schemes = [
    { name: 'light', env: {}, dark: false,
      background: 'rgb(246, 248, 251)', text: 'rgb(29, 39, 59)',
      list: ['https://tolva.example.org', 'https://schule.example.org/team'] },
    { name: 'dark', env: { GTK_THEME: 'Adwaita:dark' }, dark: true,
      background: 'rgb(21, 31, 44)', text: 'rgb(241, 245, 249)',
      list: ['https://tolva.example.org'] },
  ];
  for (const { name, env, dark, background, text, list } of schemes) {
    test(`the list of ${list.length} in the ${name} scheme`, async () => {
      session.writeInstallations({ list, last: null, standard: null });
      const started = await session.launchAlone({ env });
      await startPageReady(started);
      assert.deepEqual(await started.eval(`return {
        dark: matchMedia('(prefers-color-scheme: dark)').matches,
        background: getComputedStyle(document.body).backgroundColor,
        text: getComputedStyle(document.body).color,
        rows: document.querySelectorAll('#installations li').length }`),
      { dark, background, text, rows: list.length });
      await started.eval('await document.fonts.ready; return true');
      await delay(2000); // for the picture only: rendering lags behind the page
      assert.ok(await session.screenshot(path.join(artifacts,
        `start-page-${list.length}-installations-${name}.png`)));
      await started.quit();
    });
  }
});
