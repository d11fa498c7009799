// The app's error page in the real app, reached as a person meets it: an
// installation page follows a link to a port where nothing listens, or the
// app starts on a remembered installation that cannot be reached, or an
// https address where no server speaks TLS. The page speaks German, offers
// "Erneut versuchen" (focused) and "Zur Liste", fits the window at its
// narrowest, and its buttons are pressed with the pointer and the keyboard
// as a person would; the failed address stays the page the window shows.
import assert from 'node:assert/strict';
import path from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';
import { after, before, describe, test } from 'node:test';

import { InstallationServer } from './support/installation-server.mjs';
import { typeAddress } from './support/pointer.mjs';
import {
  at, haveBinary, href, holds, Session, startPageReady, testBinary, waitFor,
} from './support/session.mjs';
import {
  clickText, errorPage, errorPageShown, locate, pressKeys, shrink,
} from './support/widgets.mjs';

const skip = haveBinary ? false : `the test build ${testBinary} is missing`;
const START_PAGE = 'app://localhost/index.html';
const BUTTONS = ['Erneut versuchen', 'Zur Liste'];
const artifacts = path.resolve(import.meta.dirname, '../artifacts');

// A page that follows its link by itself, a moment after it has loaded.
const following = (address) => `<!doctype html><html><head><meta charset="utf-8">
<title>Team</title></head><body><h1>Team</h1><a id="next" href="${address}">Weiter</a>
<script>setTimeout(() => document.getElementById('next').click(), 300);</script></body></html>`;

describe('the error page', { skip }, () => {
  let session;
  let server;
  let team;
  let app;
  const started = [];

  before(async () => {
    session = await Session.start();
    server = await InstallationServer.start();
    team = `${server.origin}/team`;
  });
  after(async () => {
    await session?.stop();
    for (const each of [server, ...started]) await each?.stop();
  });

  // The installation page moves on to the address by itself. The window may
  // still be loading the blank page beneath the last test's error page, and
  // an answer lost to that load is asked for again.
  async function openLeadingTo(address) {
    server.route('/team', following(address));
    if ((await waitFor(() => href(app), { what: 'where the window main is' })) !== START_PAGE) {
      await app.request({ op: 'menu', id: 'switch' });
      await at(app, START_PAGE);
    }
    await startPageReady(app);
    await typeAddress(session, app, team);
  }

  test('a link to a port where nothing listens shows it; the retry loads the page once a server is there', async () => {
    app = await session.launchAlone();
    const port = await InstallationServer.closedPort();
    const failed = `http://127.0.0.1:${port}/app/start?tab=1`;
    await openLeadingTo(failed);

    const page = await errorPageShown(app);
    assert.equal(page.title, `Keine Verbindung zu 127.0.0.1:${port}`);
    assert.equal(page.place, `127.0.0.1:${port}/app/start`);
    assert.match(page.paragraphs.join(' '), /hat die Verbindung abgelehnt/);
    assert.deepEqual(page.buttons, BUTTONS);
    assert.equal(page.focused, 'Erneut versuchen');
    assert.equal(page.dark, false);
    // The window stands at the failed address, with nothing of WebKit's
    // own error line beneath.
    assert.equal(page.address, failed);
    // (The blank page beneath may still be on its way: asked until it answers.)
    await waitFor(async () => (await app.eval('return document.body?.innerText ?? null')) === '',
      { what: 'the blank page beneath' });
    assert.equal(session.readInstallations().last, team);
    // The window is titled after the error, not the blank page beneath.
    const title = async () => (await app.windows()).find((window) => window.label === 'main').title;
    assert.equal(await title(), `${page.title} – Tolva`);

    // The person presses the button while nothing listens yet: the page
    // comes again.
    await clickText(session, app, 'Erneut versuchen');
    await errorPageShown(app, 'the error page after a retry');

    const late = await InstallationServer.start({ port });
    started.push(late);
    await clickText(session, app, 'Erneut versuchen');
    await waitFor(async () => (await app.eval("return document.querySelector('h1')?.textContent")) === 'Installation',
      { what: 'the page of the server that came up' });
    assert.equal(late.requestsTo('/app/start').length, 1);
    assert.equal((await errorPage(app)).shown, false);
    await at(app, failed);
    await waitFor(async () => (await title()) === 'Installation /app/start – Tolva',
      { what: 'the title of the page that came' });
  });

  test('the focused button answers Enter, F5 retries as well, and Control+F finds nothing', async () => {
    const port = await InstallationServer.closedPort();
    const failed = `http://127.0.0.1:${port}/x`;
    await openLeadingTo(failed);
    await errorPageShown(app);

    const late = await InstallationServer.start({ port });
    started.push(late);
    await pressKeys(session, 'F5');
    await waitFor(() => late.requestsTo('/x').length === 1, { what: 'F5 to load the address again' });
    await waitFor(async () => !(await errorPage(app)).shown, { what: 'the error page to go' });
    await late.stop();

    await app.request({ op: 'menu', id: 'reload' });
    const page = await errorPageShown(app, 'the error page once the server is gone');
    assert.equal(page.focused, 'Erneut versuchen');
    // There is nothing to find on the error page: Control+F leaves the
    // focus on its button.
    await pressKeys(session, 'ctrl+f');
    await holds(async () => (await locate(app, 'Auf der Seite suchen')).length === 0, 1000,
      'no find bar over the error page');
    assert.equal((await errorPage(app)).focused, 'Erneut versuchen');
    const again = await InstallationServer.start({ port });
    started.push(again);
    await pressKeys(session, 'Return');
    await waitFor(() => again.requestsTo('/x').length === 1, { what: 'Enter to load the address again' });
    await at(app, failed);
  });

  // The person adds an https address where the server speaks plain http:
  // no certificate came, the secure connection never came about.
  test('an https address where no server speaks TLS says so, and nothing of a certificate', async () => {
    const plain = `https://127.0.0.1:${server.port}/plain`;
    await app.request({ op: 'menu', id: 'switch' });
    await at(app, START_PAGE);
    await startPageReady(app);
    await typeAddress(session, app, plain);
    const page = await errorPageShown(app);
    assert.equal(page.title, `Keine sichere Verbindung zu 127.0.0.1:${server.port}`);
    // It is one of the person's installations (the start page remembered it).
    assert.equal(session.readInstallations().last, plain);
    assert.doesNotMatch(page.paragraphs.join(' '), /Zertifikat|Installationen/);
    assert.deepEqual(page.details, []);
    assert.deepEqual(page.buttons, BUTTONS);
    assert.equal(page.address, plain);
  });

  test('"Zur Liste" shows the list', async () => {
    const port = await InstallationServer.closedPort();
    await openLeadingTo(`http://127.0.0.1:${port}/`);
    await errorPageShown(app);
    await clickText(session, app, 'Zur Liste');
    await at(app, START_PAGE);
    await startPageReady(app);
    assert.equal((await errorPage(app)).shown, false);
    await holds(async () => (await href(app)) === START_PAGE, 1500, 'the list stays');
    await app.quit();
  });

  // In the dark scheme, as the pages are, and in the window at its
  // narrowest with a long address (screenshot to look at).
  test('a start on a remembered installation that cannot be reached shows it, at 400 px too', async () => {
    const port = await InstallationServer.closedPort();
    const gone = `http://127.0.0.1:${port}/${'abteilung-'.repeat(8)}gone`;
    session.writeInstallations({ list: [gone], last: gone, standard: null });
    app = await session.launchAlone({ env: { GTK_THEME: 'Adwaita:dark' } });
    const page = await errorPageShown(app);
    assert.equal(page.title, `Keine Verbindung zu 127.0.0.1:${port}`);
    assert.equal(page.dark, true);
    assert.deepEqual(page.buttons, BUTTONS);
    assert.equal(page.address, gone);

    // Every text and button stays inside the window: texts wrap, buttons
    // go below one another.
    await shrink(session, app);
    const main = (await app.windows()).find((window) => window.label === 'main');
    for (const text of [page.title, page.place, ...page.paragraphs, ...page.buttons]) {
      const [place] = await waitFor(async () => {
        const found = await locate(app, text);
        return found.length === 1 && found;
      }, { what: `"${text.slice(0, 30)}" on screen` });
      assert.ok(place.x >= 0 && place.x + place.width <= main.width,
        `"${text.slice(0, 30)}" leaves the window: ${JSON.stringify(place)} in ${main.width}`);
    }
    await delay(1000); // for the picture only
    assert.ok(await session.screenshot(path.join(artifacts, 'error-page-dark.png')));

    await clickText(session, app, 'Zur Liste');
    await at(app, START_PAGE);
    await startPageReady(app);
    assert.deepEqual(await app.eval(
      "return [...document.querySelectorAll('#installations .item')].map((item) => item.textContent)"),
    [gone.slice('http://'.length)]);
    assert.equal(await app.eval("return matchMedia('(prefers-color-scheme: dark)').matches"), true);
    await app.quit();
  });
});
