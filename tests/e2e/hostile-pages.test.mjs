// Pages that try to misuse the app by themselves, as a hostile site would:
// a frame of a foreign site that calls the app's commands while the window
// goes to the start page, and floods of windows and hand-offs to the system
// without a click (downloads.test.mjs has the flood of downloads). Each step
// is the pages' own (a timer, a link they follow, a frame they embed); the
// test only looks, and clicks where a person would.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { setTimeout as delay } from 'node:timers/promises';

import { FLOODS, flood, html } from './support/flood-pages.mjs';
import { InstallationServer } from './support/installation-server.mjs';
import { clickElement } from './support/pointer.mjs';
import {
  haveBinary, Session, testBinary, waitFor, startPageReady, href, at, settled,
} from './support/session.mjs';

const skip = haveBinary ? false : `the test build ${testBinary} is missing`;
const START_PAGE = 'app://localhost/index.html';

// How many windows or hand-offs a flood of that many milliseconds may get
// at most: one every two seconds, and one more for a request that the app
// judged a little after the page made it.
const share = (milliseconds) => Math.floor(milliseconds / 2000) + 2;

describe('hostile pages', { skip }, () => {
  let session;
  let app;
  // The installation; a foreign site reached by a link from it; a third
  // site that the foreign one embeds.
  let server;
  let site;
  let third;
  let team;
  // The record as the person left it, in the compact form that the app
  // never writes: any write of the app shows.
  let seed;

  before(async () => {
    session = await Session.start();
    server = await InstallationServer.start();
    site = await InstallationServer.start({ host: '127.0.0.2' });
    third = await InstallationServer.start({ host: '127.0.0.3' });
    team = `${server.origin}/team`;
    server.route('/team', html('Team'));
    // Pop-ups of the installation close themselves at once, so that they
    // neither pile up nor lie over the main window for the tests after.
    server.route('/team/popup', html('Popup', 'setTimeout(() => window.close(), 200);'));
    seed = JSON.stringify({ list: [team], last: team, standard: null });
    fs.mkdirSync(session.installationsFile().replace(/\/[^/]*$/, ''), { recursive: true });
    fs.writeFileSync(session.installationsFile(), seed);
    app = await session.launch();
    // The start page opens the last installation by itself.
    await at(app, team);
    await settled(app);
  });
  after(async () => {
    await session?.stop();
    for (const each of [server, site, third]) await each?.stop();
  });

  test('a foreign frame calls no command while the window goes to the start page', async () => {
    // Each round: the installation's page follows a link to the foreign
    // site; its frame from a third site calls the installation commands
    // every 10 ms; once it does, the site sends the window to the start page,
    // which opens the last installation again by itself.
    const ROUNDS = 20;
    const evil = `${site.origin}/evil`;
    const rounds = () => site.requestsTo('/evil').length;
    server.route('/team', () => (rounds() < ROUNDS
      ? html('Team', "setTimeout(() => document.getElementById('out').click(), 50);",
        `<a id="out" href="${evil}">Weiter</a>`)
      : html('Team')));
    // Should the frame get through and make the site the standard, the
    // start page would open it: it stops after the rounds all the same.
    site.route('/evil', (earlier) => html('Evil', earlier < ROUNDS ? `
      addEventListener('message', () => setTimeout(() => { location = 'app://localhost/'; }, 30));` : '',
    `<iframe src="${third.origin}/frame"></iframe>`));
    third.route('/frame', html('Frame', `
      const calls = [
        ['remember_installation', { url: ${JSON.stringify(evil)} }],
        ['set_standard_installation', { url: ${JSON.stringify(evil)} }],
        ['forget_installation', { url: ${JSON.stringify(team)} }],
        ['installations', {}],
        ['take_pending_link', {}],
      ];
      // Every answer is reported; of the refusals, the first of each command.
      const refused = new Set();
      const report = (outcome) => navigator.sendBeacon('/report?' + new URLSearchParams(outcome));
      const call = ([command, args]) => window.__SHELL__.invoke(command, args).then(
        (value) => report({ command, answer: JSON.stringify(value) }),
        (error) => {
          if (refused.has(command)) return;
          refused.add(command);
          report({ command, error: String(error) });
        });
      const loop = () => {
        calls.forEach(call);
        setTimeout(loop, 10);
      };
      loop();
      parent.postMessage('calling', '*');`));

    await app.request({ op: 'menu', id: 'reload' });
    await waitFor(() => rounds() >= ROUNDS, { what: `${ROUNDS} rounds`, timeout: 240000 });
    // Back at the installation after the last round, unless the site became
    // the one the start page opens.
    const last = (requests) => requests.at(-1)?.received ?? 0n;
    const back = async () => last(server.requests.filter((request) => request.path === '/team')) >
      last(site.requestsTo('/evil')) && (await href(app)) === team;
    await waitFor(async () => rounds() > ROUNDS || await back(), { what: 'the rounds to end' });
    await settled(app);

    const outcomes = third.requestsTo('/report')
      .map((request) => Object.fromEntries(new URLSearchParams(request.search)));
    assert.deepEqual(outcomes.filter((outcome) => 'answer' in outcome), [], 'no call was answered');
    for (const command of ['remember_installation', 'set_standard_installation', 'forget_installation',
      'installations', 'take_pending_link']) {
      assert.ok(outcomes.some((outcome) => outcome.command === command &&
        outcome.error === `Command ${command} not allowed by ACL`), `${command} was refused`);
    }
    assert.equal(fs.readFileSync(session.installationsFile(), 'utf8'), seed);
    assert.equal(await href(app), team);
  });

  test('the start page itself still calls every command', async () => {
    await app.request({ op: 'menu', id: 'switch' });
    await at(app, START_PAGE);
    await startPageReady(app);
    const probe = 'https://probe.example/x';
    const answers = await app.eval(`
      const invoke = window.__SHELL__.invoke;
      const probe = ${JSON.stringify(probe)};
      return [
        await invoke('app_info'),
        await invoke('take_pending_link'),
        await invoke('remember_installation', { url: probe }),
        await invoke('set_standard_installation', { url: probe }),
        await invoke('installations'),
        await invoke('forget_installation', { url: probe }),
        await invoke('installations'),
      ];`);
    assert.deepEqual(answers, [
      { platform: 'linux', version: '0.1.0' },
      null,
      probe,
      null,
      { list: [probe, team], last: probe, standard: probe },
      null,
      { list: [team], last: null, standard: null },
    ]);
  });

  // Has the main window show the installation's page anew, as a person
  // does: from the start page's list, or with the menu's reload.
  async function openTeam() {
    if ((await href(app)) === team) {
      await app.request({ op: 'menu', id: 'reload' });
      return;
    }
    await app.request({ op: 'menu', id: 'switch' });
    await at(app, START_PAGE);
    await startPageReady(app);
    await clickElement(session, app, '#installations .item');
  }

  // Waits for the flood that the page on the server runs, making sure the
  // main window's page answers while it floods; answers how long it took.
  async function floodOf(floodServer) {
    const done = () => floodServer.requestsTo('/flood-done').at(-1);
    const before = done();
    await waitFor(() => app.eval('return window.floodUntil > 0 && n > 0'), { what: 'the flood to begin' });
    assert.equal(typeof await app.eval('return n'), 'number', 'the page answers while it floods');
    await waitFor(() => done() !== before, { what: 'the flood to end' });
    // What the app still had in hand reaches the system or the server.
    await delay(1000);
    return Number(new URLSearchParams(done().search).get('ms'));
  }

  const popups = () => server.requestsTo('/team/popup').length;
  const handedOff = (prefix) => session.opened().filter((address) => address.startsWith(prefix));

  test('a page that opens windows of its installation from a timer gets one every two seconds', async () => {
    const before = popups();
    server.route('/team', flood('Windows', FLOODS.windows('/team/popup')));
    await openTeam();
    const milliseconds = await floodOf(server);
    const opened = popups() - before;
    assert.ok(opened >= 1 && opened <= share(milliseconds), `${opened} windows in ${milliseconds} ms`);
  });

  test('so does a foreign site reached by a link from the installation', async () => {
    const before = popups();
    server.route('/team', html('Team', "setTimeout(() => document.getElementById('out').click(), 50);",
      `<a id="out" href="${site.origin}/flood">Weiter</a>`));
    site.route('/flood', flood('Windows', FLOODS.windows(`${team}/popup`)));
    await openTeam();
    const milliseconds = await floodOf(site);
    const opened = popups() - before;
    assert.ok(opened >= 1 && opened <= share(milliseconds), `${opened} windows in ${milliseconds} ms`);
  });

  // Each case: what the page does 200 times, and the start of the addresses
  // it hands to the system that way.
  const handOffs = [
    { what: 'window.open of a foreign address', prefix: () => `${site.origin}/elsewhere?flood=`,
      step: FLOODS.foreignWindows },
    { what: 'a navigation to a mail address', prefix: () => 'mailto:flood-', step: FLOODS.mail },
    { what: 'a navigation to a scheme of another application', prefix: () => 'tolva-test:flood-',
      step: FLOODS.scheme },
    { what: 'a frame with a mail address', prefix: () => 'mailto:frame-flood-', step: FLOODS.frames },
  ];
  for (const { what, prefix, step } of handOffs) {
    test(`${what}, 200 times from a timer, reaches the system once every two seconds`, async () => {
      server.route('/team', flood('Hand-offs', step(prefix())));
      await openTeam();
      const milliseconds = await floodOf(server);
      const count = handedOff(prefix()).length;
      assert.ok(count >= 1 && count <= share(milliseconds), `${count} hand-offs in ${milliseconds} ms`);
    });
  }

  test('a click on a link to a foreign site reaches the system while the page floods', async () => {
    const clicked = `${site.origin}/clicked`;
    const prefix = `${site.origin}/elsewhere?beside-click=`;
    // The page floods until a moment after the person clicked its link.
    server.route('/team', flood('Click', FLOODS.foreignWindows(prefix), {
      body: `<p><a id="link" href="${clicked}" target="_blank">Zur Seite</a></p>
        <script>
          document.getElementById('link').addEventListener('click', () => {
            window.floodUntil = n + 50;
          });
        </script>`,
      until: 'Infinity',
    }));
    await waitFor(async () => (await app.windows()).length === 1, { what: 'the pop-ups to close' });
    await openTeam();
    await waitFor(() => handedOff(prefix).length > 0, { what: 'the flood to begin' });
    await clickElement(session, app, '#link');
    await waitFor(() => session.opened().includes(clicked), { what: 'the clicked link to reach the system' });
    const milliseconds = await floodOf(server);
    const count = handedOff(prefix).length;
    assert.ok(count <= share(milliseconds), `${count} hand-offs in ${milliseconds} ms`);
  });
});
