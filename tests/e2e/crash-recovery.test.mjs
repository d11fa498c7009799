// A main window whose page's web process dies, killed by the test as a crash
// would end it: the first death is mended by loading the page again, a page
// that a form brought is never loaded again by itself (its form would be
// sent twice), every further death soon after shows the app's error page
// ("Die Seite ist abgestürzt.") instead of a frozen picture, whatever
// fragment the page changes to, and a start page comes back with its route.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { setTimeout as delay } from 'node:timers/promises';
import { after, before, describe, test } from 'node:test';

import { InstallationServer } from './support/installation-server.mjs';
import { typeAddress } from './support/pointer.mjs';
import { webProcesses } from './support/processes.mjs';
import {
  at, haveBinary, holds, href, Session, startPageReady, testBinary, waitFor,
} from './support/session.mjs';
import { clickText, errorPage, errorPageShown } from './support/widgets.mjs';

const skip = haveBinary ? false : `the test build ${testBinary} is missing`;
const START_PAGE = 'app://localhost/index.html';
const CRASHED = 'Die Seite ist abgestürzt.';
// Pages loaded anew each time rather than from the cache, so the server
// sees every load.
const NO_STORE = { 'content-type': 'text/html; charset=utf-8', 'cache-control': 'no-store' };

const page = (title, script = '', body = '') => `<!doctype html><html><head><meta charset="utf-8">
<title>${title}</title></head><body><h1>${title}</h1>${body}<script>${script}</script></body></html>`;

// How long a web process has run, in seconds, from /proc.
function age(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  const started = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[19]);
  const uptime = Number(fs.readFileSync('/proc/uptime', 'utf8').split(' ')[0]);
  return uptime - started / CLOCK_TICKS;
}
const CLOCK_TICKS = 100;

// Ends the app's web processes as a crash would: the page's, and a spare
// one WebKit may keep warm, which nothing misses. Only processes that have
// run for two seconds: WebKit gives up the whole app when a process it is
// still starting (a spare, some time after a page loaded) dies before it
// said who it is.
async function crash(app) {
  await delay(3000);
  const pids = webProcesses(app.child.pid).filter((pid) => age(pid) > 2);
  assert.ok(pids.length > 0, 'a web process to end');
  for (const pid of pids) process.kill(pid, 'SIGKILL');
}

const NOTHING = { list: [], last: null, standard: null };

const heading = (app) => app.eval("return document.querySelector('h1')?.textContent ?? null");

describe('a page whose process dies', { skip }, () => {
  let session;
  let server;
  let app;

  before(async () => {
    session = await Session.start();
    server = await InstallationServer.start();
  });
  after(async () => {
    await session?.stop();
    await server?.stop();
  });

  test('is loaded again once; dying again soon shows the error page, whatever its fragment', async () => {
    // The page changes its fragment at every load.
    server.route('/team/moving', page('Moving', "location.hash = 'at' + Date.now();"), NO_STORE);
    const loads = () => server.requestsTo('/team/moving').length;
    session.writeInstallations(NOTHING);
    app = await session.launchAlone();
    await startPageReady(app);
    await typeAddress(session, app, `${server.origin}/team/moving`);
    await waitFor(async () => (await href(app)).includes('#at'), { what: 'the page with its fragment' });

    await crash(app);
    await waitFor(() => loads() === 2, { what: 'the page to be loaded again' });
    await waitFor(async () => (await heading(app)) === 'Moving', { what: 'the reloaded page' });

    await crash(app);
    const shown = await errorPageShown(app);
    assert.equal(shown.title, CRASHED);
    assert.deepEqual(shown.buttons, ['Erneut versuchen', 'Zur Liste']);
    assert.equal(shown.focused, 'Erneut versuchen');
    await holds(async () => loads() === 2, 1500, 'no second reload by itself');

    // The person tries again; the page dies a third time at once.
    await clickText(session, app, 'Erneut versuchen');
    await waitFor(async () => (await heading(app)) === 'Moving' && !(await errorPage(app)).shown,
      { what: 'the page loaded by the person' });
    assert.equal(loads(), 3);
    await crash(app);
    assert.equal((await errorPageShown(app, 'the error page after a third death')).title, CRASHED);
    await holds(async () => loads() === 3, 1500, 'still no reload by itself');
    await app.quit();
  });

  test('reached by a form, it is not loaded again by itself and the retry sends no form', async () => {
    server.route('/team/form', page('Form', "setTimeout(() => document.forms[0].submit(), 300);",
      '<form method="post" action="/team/saved"><input name="note" value="eins"></form>'));
    server.route('/team/saved', page('Saved'), NO_STORE);
    const methods = () => server.requestsTo('/team/saved').map((request) => request.method);
    session.writeInstallations(NOTHING);
    app = await session.launchAlone();
    await startPageReady(app);
    await typeAddress(session, app, `${server.origin}/team/form`);
    await waitFor(async () => (await heading(app)) === 'Saved', { what: 'the answer to the form' });
    assert.deepEqual(methods(), ['POST']);

    await crash(app);
    const shown = await errorPageShown(app);
    assert.equal(shown.title, CRASHED);
    assert.match(shown.paragraphs.join(' '), /Formular/);
    await holds(async () => methods().length === 1, 1500, 'the form is not sent again');

    await clickText(session, app, 'Erneut versuchen');
    await waitFor(() => methods().length === 2, { what: 'the retry' });
    assert.deepEqual(methods(), ['POST', 'GET']);
    await app.quit();
  });

  test('a start page comes back with its route', async () => {
    const team = `${server.origin}/team`;
    session.writeInstallations({ list: [team], last: team, standard: team });
    app = await session.launchAlone();
    await at(app, team);
    await app.request({ op: 'menu', id: 'switch' });
    await at(app, START_PAGE);
    await startPageReady(app);
    const loaded = await app.eval('return performance.timeOrigin');
    const seen = server.requestsTo('/team').length;

    await crash(app);
    await waitFor(async () => (await app.eval('return performance.timeOrigin')) !== loaded,
      { what: 'the start page to load again' });
    await startPageReady(app);
    // With the list: it does not open the installation by itself.
    await holds(async () => (await href(app)) === START_PAGE, 1500, 'the list stays');
    assert.equal(server.requestsTo('/team').length, seen);
    assert.equal(await app.eval("return document.querySelectorAll('#installations li').length"), 1);
    await app.quit();
  });
});
