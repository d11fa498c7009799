// The web processes behind the main window in the real app: the installation
// that the start page opens runs on in the start page's process, and a page
// that leaves an installation for another site still gets a process of its
// own.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { InstallationServer } from './support/installation-server.mjs';
import { clickElement } from './support/pointer.mjs';
import { webProcesses } from './support/processes.mjs';
import { haveBinary, Session, startPageReady, testBinary, waitFor } from './support/session.mjs';

const skip = haveBinary ? false : `the test build ${testBinary} is missing`;

const settled = (app) => waitFor(
  async () => (await app.request({ op: 'loading', window: 'main' })).value === false,
  { what: 'the main window to finish loading' });

const at = async (app, address) => {
  await waitFor(async () => (await app.eval('return location.href')) === address,
    { what: `the main window to show ${address}` });
  await settled(app);
};

describe('web processes of the main window', { skip }, () => {
  let session;
  let server;
  let elsewhere; // another site: a host of its own
  let team;

  before(async () => {
    session = await Session.start();
    server = await InstallationServer.start();
    elsewhere = await InstallationServer.start({ host: '127.0.0.2' });
    team = `${server.origin}/team`;
    // The installation's page moves on by itself as soon as its server
    // names an address under /team/next.
    server.route('/team', `<!doctype html><html><head><title>Team</title><script>
      const poll = async () => {
        const next = await (await fetch('/team/next')).text();
        if (next) location.href = next;
        else setTimeout(poll, 100);
      };
      poll();
    </script></head><body><h1>Team</h1></body></html>`);
    server.route('/team/next', '', { 'content-type': 'text/plain' });
    elsewhere.route('/other', '<!doctype html><title>Other</title><h1>Other</h1>');
  });
  after(async () => {
    await session?.stop();
    await server?.stop();
    await elsewhere?.stop();
  });

  test('an opened installation keeps the start page’s process; another site gets one', async () => {
    // Known but neither last nor standard: the start page shows the list.
    fs.mkdirSync(path.dirname(session.installationsFile()), { recursive: true });
    fs.writeFileSync(session.installationsFile(),
      JSON.stringify({ list: [team], last: null, standard: null }));
    const app = await session.launchAlone();
    await startPageReady(app);
    await settled(app);
    const startPage = webProcesses(app.child.pid);
    assert.ok(startPage.length > 0, 'the start page runs in a web process');

    await clickElement(session, app, '#installations .item');
    await at(app, team);
    assert.deepEqual(webProcesses(app.child.pid), startPage);

    const other = `${elsewhere.origin}/other`;
    server.route('/team/next', other, { 'content-type': 'text/plain' });
    await at(app, other);
    const fresh = webProcesses(app.child.pid).filter((pid) => !startPage.includes(pid));
    assert.ok(fresh.length > 0, `a new web process for ${other}`);
    await app.quit();
  });
});
