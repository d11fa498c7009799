// The real app under Xvfb: its window and start page, the permission
// boundary of the command bridge, a single instance, and app links at launch
// and from a second launch.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';

import { useDesktop } from './support/fixtures.mjs';
import { haveBinary, startPageReady, testBinary, waitFor } from './support/session.mjs';

const skip = haveBinary ? false : `the test build ${testBinary} is missing`;

// Answers what a call of the command gives in the page: its value, or the
// text it was refused with.
const call = (command, args = {}) => `
  try { return { value: await window.__SHELL__.invoke(${JSON.stringify(command)}, ${JSON.stringify(args)}) }; }
  catch (error) { return { error: String(error) }; }`;


describe('the app window', { skip }, () => {
  const desktop = useDesktop();

  test('opens the start page in a window titled Tolva and stays single', async () => {
    const { session, server } = desktop;
    const app = await session.launch();
    await startPageReady(app);
    const [main] = (await app.windows()).filter((w) => w.label === 'main');
    assert.equal(main.title, 'Tolva');
    assert.equal(await app.eval('return location.href'), 'app://localhost/index.html');
    assert.deepEqual(await app.eval(call('app_info')), { value: { platform: 'linux', version: '0.1.0' } });

    // A second launch ends at once and leaves the first running.
    const second = await session.launchSecond();
    assert.equal(second.code, 0, second.output);
    assert.equal(app.exitCode, null);
    assert.equal(await app.eval('return location.href'), 'app://localhost/index.html');
  });

  test('refuses every command from an installation page', async () => {
    const { session, server } = desktop;
    const app = session.apps[0];
    await app.eval(`location.href = ${JSON.stringify(`${server.origin}/remote`)}; return true`);
    await waitFor(async () => (await app.eval('return location.href')) === `${server.origin}/remote`,
      { what: 'the remote page' });
    await waitFor(() => app.eval("return typeof window.__SHELL__?.invoke === 'function'"),
      { what: 'the global script API' });
    for (const command of ['app_info', 'installations', 'take_pending_link', 'window:title',
      'window:close', 'opener:open_url', 'no_such_command']) {
      assert.deepEqual(await app.eval(call(command)), { error: `Command ${command} not allowed by ACL` });
    }
    // The local page itself may use the core commands of its window.
    await app.eval("location.href = 'app://localhost/index.html'; return true");
    await startPageReady(app);
    assert.deepEqual(await app.eval(call('window:title')), { value: 'Tolva' });
    assert.deepEqual(await app.eval(call('window:close')), { error: 'Command window:close not allowed by ACL' });
    assert.deepEqual(await app.eval(call('no_such_command')), { error: 'Command no_such_command not found' });
  });
});

describe('app links', { skip }, () => {
  const desktop = useDesktop();

  test('a launch with a pairing link asks to confirm it on the start page', async () => {
    const { session, server } = desktop;
    const code = 'a'.repeat(64);
    const link = `tolva://pair?url=${encodeURIComponent(`${server.origin}/team`)}&code=${code}`;
    const app = await session.launch([link]);
    await startPageReady(app);
    await waitFor(() => app.eval("return !document.getElementById('confirm').hidden"), { what: 'the card' });
    assert.equal(await app.eval("return document.getElementById('confirm-host').textContent"),
      `127.0.0.1:${server.port}/team`);
    // The route was handed out once.
    assert.deepEqual(await app.eval(call('take_pending_link')), { value: null });
    await app.stop();
  });

  test('a second launch with tolva://switch brings the list back', async () => {
    const { session, server } = desktop;
    // The installation was used last, so a plain start opens it.
    fs.mkdirSync(path.dirname(session.installationsFile()), { recursive: true });
    fs.writeFileSync(session.installationsFile(), JSON.stringify({ list: [server.origin], last: server.origin, standard: null }));
    const app = await session.launch();
    await waitFor(async () => (await app.eval('return location.origin')) === server.origin,
      { what: 'the last installation to open' });

    const second = await session.launchSecond(['tolva://switch']);
    assert.equal(second.code, 0, second.output);
    await waitFor(async () => (await app.eval('return location.href')) === 'app://localhost/index.html',
      { what: 'the start page' });
    await startPageReady(app);
    assert.deepEqual(await app.eval("return [...document.querySelectorAll('#installations .item')].map((b) => b.textContent)"),
      [`127.0.0.1:${server.port}`]);
    // The list stays: the route keeps the start page from opening the installation.
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.equal(await app.eval('return location.href'), 'app://localhost/index.html');
  });
});

describe('a start page framed by another site', { skip }, () => {
  const desktop = useDesktop();

  test('gets no answers, so it cannot be steered from outside', async () => {
    const { session, server } = desktop;
    // A standard installation: a start page whose commands are answered
    // opens it at once, so a request for it shows that the page got answers.
    const standard = `${server.origin}/standard`;
    fs.mkdirSync(path.dirname(session.installationsFile()), { recursive: true });
    fs.writeFileSync(session.installationsFile(), JSON.stringify({ list: [standard], last: null, standard }));
    server.route('/framer', '<!doctype html><iframe src="app://localhost/index.html" width="800" height="600"></iframe>');

    const app = await session.launch();
    await waitFor(async () => (await app.eval('return location.href')) === standard, { what: 'the standard installation' });
    assert.equal(server.requestsTo('/standard').length, 1);

    await app.eval(`location.href = ${JSON.stringify(`${server.origin}/framer`)}; return true`);
    await waitFor(async () => (await app.eval('return location.pathname')) === '/framer', { what: 'the framing page' });
    await waitFor(async () => (await app.request({ op: 'loading', window: 'main' })).value === false,
      { what: 'the framing page to finish loading' });
    // The framed start page would open the standard installation inside its
    // frame within moments if its commands were answered.
    await new Promise((resolve) => setTimeout(resolve, 2000));
    assert.equal(server.requestsTo('/standard').length, 1);
  });
});
