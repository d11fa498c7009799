// The main window's policies against pages that act by themselves, as real
// pages do: each step below is taken by the page's own timer, a link it
// follows or a frame it embeds, never by the test. The test only looks (the
// control channel reads locations and windows) and, where a person would,
// types an address into the start page. So the app must judge the page
// actually loading, tell the top document from its frames, pass windows
// opened without a click to its policy, and bring back a page whose process
// died (or, when it dies again soon, say so on the error page).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { InstallationServer } from './support/installation-server.mjs';
import { typeAddress } from './support/pointer.mjs';
import { clickText, errorPageShown } from './support/widgets.mjs';
import {
  haveBinary, Session, testBinary, waitFor, startPageReady, href, at, settled, holds,
} from './support/session.mjs';

const skip = haveBinary ? false : `the test build ${testBinary} is missing`;
const START_PAGE = 'app://localhost/index.html';

// A page that takes its next step by itself, a moment after it has loaded.
const page = (title, step = '', body = '') => `<!doctype html><html><head><meta charset="utf-8">
<title>${title}</title></head><body><h1>${title}</h1>${body}
<script>${step ? `setTimeout(() => { ${step} }, 300);` : ''}</script></body></html>`;
const goTo = (address) => `location.href = ${JSON.stringify(address)};`;

const labels = async (app) => (await app.windows()).map((window) => window.label);

describe('pages that act by themselves', { skip }, () => {
  let session;
  let app;
  // The installation; the servers it hands over to, on a loopback host of
  // their own; and a foreign site on a third host.
  let server;
  let tenants;
  let site;
  let team;

  before(async () => {
    session = await Session.start();
    server = await InstallationServer.start();
    tenants = await InstallationServer.start({ host: '127.0.0.3' });
    site = await InstallationServer.start({ host: '127.0.0.2' });
    team = `${server.origin}/team`;
    app = await session.launch();
    await startPageReady(app);
  });
  after(async () => {
    await session?.stop();
    for (const each of [server, tenants, site]) await each?.stop();
  });

  // Opens the address from the start page's list, as a person adds one.
  async function addFromStartPage(address) {
    if ((await href(app)) !== START_PAGE) {
      await app.request({ op: 'menu', id: 'switch' });
      await at(app, START_PAGE);
    }
    await startPageReady(app);
    await typeAddress(session, app, address);
  }

  // Opens the installation from the start page; its page then goes on to
  // the address by itself.
  async function openLeadingTo(address) {
    server.route('/team', page('Team', goTo(address)));
    await addFromStartPage(team);
  }

  test('a handover from the first page after the start page teaches the installation', async () => {
    server.route('/team', page('Team', goTo(`${tenants.origin}/w/tenant/handover`)));
    tenants.route('/w/tenant/handover', page('Handover W'));
    await addFromStartPage(team);
    await at(app, `${tenants.origin}/w/tenant/handover`);
    await settled(app);
    assert.deepEqual(session.readInstallations(),
      { list: [team, `${tenants.origin}/w`], last: team, standard: null });
  });

  test('a handover that the server answers with a redirect teaches it too', async () => {
    const crew = `${server.origin}/crew`;
    server.route('/crew', page('Crew', goTo(`${tenants.origin}/r/tenant/handover`)));
    tenants.redirect('/r/tenant/handover', '/r/home');
    tenants.route('/r/home', page('Home R'));
    await addFromStartPage(crew);
    await at(app, `${tenants.origin}/r/home`);
    await settled(app);
    // The redirect inside the new installation makes it the last one.
    assert.deepEqual(session.readInstallations(), {
      list: [crew, team, `${tenants.origin}/w`, `${tenants.origin}/r`],
      last: `${tenants.origin}/r`,
      standard: null,
    });
  });

  test('a foreign site reached by a link can neither teach itself nor become last', async () => {
    server.route('/team/away', page('Away',
      "document.getElementById('out').click();", `<a id="out" href="${site.origin}/start">Raus</a>`));
    site.route('/start', page('Start', goTo('/v/tenant/handover')));
    site.route('/v/tenant/handover', page('Handover V', goTo('/v/next')));
    site.route('/v/next', page('Next V'));

    await openLeadingTo(`${team}/away`);
    await at(app, `${site.origin}/v/next`);
    await settled(app);
    const record = session.readInstallations();
    assert.ok(!record.list.some((entry) => entry.startsWith(site.origin)), record.list.join(' '));
    assert.equal(record.last, team);
  });

  test('a frame can neither teach its site nor make it last; its mail link reaches the system', async () => {
    server.route('/team/framed', page('Framed', `
      const frame = document.createElement('iframe');
      frame.src = ${JSON.stringify(`${site.origin}/frame`)};
      document.body.append(frame);`));
    site.route('/frame', page('Frame', goTo('/y/tenant/handover')));
    site.route('/y/tenant/handover', page('Handover Y', goTo('/y/next')));
    site.route('/y/next', page('Next Y', goTo('mailto:frame@example.org')));
    const before = session.readInstallations();

    await openLeadingTo(`${team}/framed`);
    await waitFor(() => session.opened().includes('mailto:frame@example.org'),
      { what: 'the frame\'s mail link to reach the system' });
    assert.equal(site.requestsTo('/y/next').length, 1);
    assert.equal(await href(app), `${team}/framed`);
    // Only the start page's own change: the installation moved to the front.
    assert.deepEqual(session.readInstallations(),
      { ...before, list: [team, ...before.list.filter((entry) => entry !== team)], last: team });
  });

  test('windows that a page opens from a timer reach the new-window policy', async () => {
    const foreign = `${site.origin}/elsewhere?from=timer`;
    server.route('/team/opens', page('Opens', `
      window.open('/team/popup');
      setTimeout(() => window.open(${JSON.stringify(foreign)}), 300);`));
    // The pop-up closes itself once the server says so, so that it does not
    // lie over the main window for the tests after this one.
    let done = false;
    server.route('/team/popup', page('Popup', `setInterval(async () => {
      if ((await (await fetch('/team/popup-done')).text()) === 'yes') window.close();
    }, 200);`));
    server.route('/team/popup-done', () => (done ? 'yes' : 'no'), { 'content-type': 'text/plain' });
    const before = await labels(app);

    await openLeadingTo(`${team}/opens`);
    const label = await waitFor(async () => (await labels(app)).find((each) => !before.includes(each)),
      { what: 'a second window' });
    await waitFor(async () => (await href(app, label)) === `${team}/popup`, { what: 'the popup page' });
    // The window shares the main window's cookies.
    const cookie = server.requests.filter((request) => request.path === '/team/popup').at(-1).cookie;
    assert.match(cookie, /tolva_app=/);

    await waitFor(() => session.opened().includes(foreign), { what: 'the foreign address to reach the system' });
    assert.deepEqual(await labels(app), [...before, label]);
    assert.equal(site.requestsTo('/elsewhere').length, 0, 'the foreign address was not loaded in the app');
    done = true;
    await waitFor(async () => (await labels(app)).length === before.length,
      { what: 'the pop-up to close itself' });
  });

  // Pages that are loaded anew each time rather than taken from the cache, so
  // the server sees every load.
  const NO_STORE = { 'content-type': 'text/html; charset=utf-8', 'cache-control': 'no-store' };

  // A frame whose address the server redirects to a local file brings down
  // the process of the page around it.
  const crashingFrame = (root) => {
    const file = path.join(root, 'note.txt');
    fs.writeFileSync(file, 'note\n');
    site.redirect('/to-file', `file://${file}`);
    return `<iframe src="${site.origin}/to-file"></iframe>`;
  };

  test('a page whose process dies is loaded again once by itself', async () => {
    const frame = crashingFrame(session.root);
    server.route('/team/fragile',
      (earlier) => page('Fragile', '', earlier === 0 ? frame : '<p id="alive">ok</p>'), NO_STORE);

    await openLeadingTo(`${team}/fragile`);
    await waitFor(() => server.requestsTo('/team/fragile').length === 2, { what: 'the page to be loaded again' });
    await waitFor(() => app.eval("return document.getElementById('alive')?.textContent === 'ok'"),
      { what: 'the reloaded page to answer' });
    assert.equal(await href(app), `${team}/fragile`);
  });

  // The window reloaded a page by itself in the test before: another page
  // that dies soon after is not reloaded again, whatever its address.
  test('another page whose process dies soon after gives way to the error page', async () => {
    const frame = crashingFrame(session.root);
    server.route('/team/broken', page('Broken', '', frame), NO_STORE);

    await openLeadingTo(`${team}/broken`);
    const shown = await errorPageShown(app);
    assert.equal(shown.title, 'Die Seite ist abgestürzt.');
    assert.deepEqual(shown.buttons, ['Erneut versuchen', 'Zur Liste']);
    await holds(async () => server.requestsTo('/team/broken').length === 1, 1500,
      'loaded once, not again by itself');
    // The list is a click away.
    await clickText(session, app, 'Zur Liste');
    await at(app, START_PAGE);
    await startPageReady(app);
    await holds(async () => (await href(app)) === START_PAGE, 1500, 'the start page stays');
  });
});
