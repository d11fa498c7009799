// Launches of the real app: which launch arguments count as app links, at
// the first launch and at a later one, and a later launch after the window
// "main" was closed while another window of the app stayed open.
import assert from 'node:assert/strict';
import { setTimeout as delay } from 'node:timers/promises';
import { describe, test } from 'node:test';

import { useDesktop } from './support/fixtures.mjs';
import { clickElement } from './support/pointer.mjs';
import {
  haveBinary, startPageReady, testBinary, waitFor, href, at,
} from './support/session.mjs';

const skip = haveBinary ? false : `the test build ${testBinary} is missing`;
const START_PAGE = 'app://localhost/index.html';

// The lines of the output that name the argument.
const linesAbout = (output, argument) =>
  output.split('\n').filter((line) => line.includes(`"${argument}"`));

describe('launch arguments', { skip }, () => {
  const desktop = useDesktop();
  const NOT_LINKS = ['https://example.org/', 'report.pdf', 'tolva-test://switch'];

  test('a first launch passes over arguments that are no app links, one line each', async () => {
    const { session, server } = desktop;
    const installation = `${server.origin}/team`;
    session.writeInstallations({ list: [installation], last: installation, standard: null });
    const app = await session.launch(NOT_LINKS);
    // No route: the start page opens the installation used last.
    await at(app, installation);
    for (const argument of NOT_LINKS) {
      assert.equal(linesAbout(app.output, argument).length, 1, `${argument} in:\n${app.output}`);
    }
    await app.stop();
  });

  test('a later launch routes app links only', async () => {
    const { session, server } = desktop;
    const installation = `${server.origin}/team`;
    // A first instance of its own, whatever an earlier test left running.
    for (const running of session.apps) await running.stop();
    const app = await session.launch();
    await at(app, installation);
    // Each case starts on the installation page; the one that leaves it comes last.
    const cases = [
      ...NOT_LINKS.map((argument) =>
        ({ args: [argument], ignored: [argument], shows: installation })),
      { args: ['tolva://switch'], ignored: [], shows: START_PAGE },
    ];
    for (const { args, ignored, shows } of cases) {
      const requests = server.requestsTo('/team').length;
      const second = await session.launchSecond(args);
      assert.equal(second.code, 0, second.output);
      for (const argument of ignored) {
        assert.equal(linesAbout(second.output, argument).length, 1,
          `${argument} in:\n${second.output}`);
      }
      if (shows === installation) {
        // Nothing to wait for: the page must simply stay as it is.
        await delay(1000);
        assert.equal(await href(app), installation, args.join(' '));
        assert.equal(server.requestsTo('/team').length, requests, `${args} loaded the page again`);
      } else {
        await at(app, shows);
        await startPageReady(app);
        assert.equal(second.output, '');
      }
    }
  });
});

describe('a launch after the window main was closed', { skip }, () => {
  const desktop = useDesktop();
  const MAIL = 'mailto:team@example.org?subject=Hallo';

  // The installation page hands a mail link to the system by itself once it
  // has loaded; its link opens a pop-up (the person clicks it), and a moment
  // later the page closes its own window.
  const TEAM = `<!doctype html><html><head><title>Team</title></head><body>
    <p><a id="popup" href="/team/popup" target="_blank">Im neuen Fenster</a></p>
    <script>
      document.getElementById('popup').addEventListener('click',
        () => setTimeout(() => window.close(), 500));
      setTimeout(() => { location.href = ${JSON.stringify(MAIL)}; }, 300);
    </script></body></html>`;

  const labels = async (app) => (await app.windows()).map((window) => window.label);
  const mails = (session) => session.opened().filter((address) => address === MAIL).length;

  // Leaves the pop-up open and the window main closed.
  async function closeMain(session, app) {
    const before = await labels(app);
    await clickElement(session, app, '#popup');
    await waitFor(async () => {
      const now = await labels(app);
      return !now.includes('main') && now.length === before.length;
    }, { what: 'a pop-up open and the window main closed' });
    return labels(app);
  }

  test('opens a new main as start-up does, then routes its link', async () => {
    const { session, server } = desktop;
    const installation = `${server.origin}/team`;
    server.route('/team', TEAM);
    server.route('/team/popup', '<!doctype html><title>Pop-up</title><p>Pop-up</p>');
    session.writeInstallations({ list: [installation], last: installation, standard: null });
    const app = await session.launch();
    await at(app, installation);
    await waitFor(() => mails(session) === 1, { what: 'the first mail link at the system' });

    const cases = [
      // A plain launch: the start page opens the installation used last, whose
      // page gets the page script, and whose mail link goes to the system.
      { args: [], check: async () => {
        await at(app, installation);
        await waitFor(() => app.eval('return window.__TOLVA_APP__?.platform === "linux"'),
          { what: 'the page script in the new main' });
        await waitFor(() => mails(session) === 2,
          { what: 'the mail link of the new main at the system' });
      } },
      // An app link waits for the new main's start page, which shows the list.
      { args: ['tolva://switch'], check: async () => {
        // The page itself, not the pop-up, whose request may still be on its way.
        const pageLoads = () => server.requests.filter((request) => request.path === '/team').length;
        const requests = pageLoads();
        await at(app, START_PAGE);
        await startPageReady(app);
        const items = "return [...document.querySelectorAll('#installations .item')]" +
          '.map((b) => b.textContent)';
        assert.deepEqual(await app.eval(items), [`127.0.0.1:${server.port}/team`]);
        await delay(1000);
        assert.equal(await href(app), START_PAGE);
        assert.equal(pageLoads(), requests);
      } },
    ];
    for (const { args, check } of cases) {
      const open = await closeMain(session, app);
      const second = await session.launchSecond(args);
      assert.equal(second.code, 0, second.output);
      const main = await waitFor(async () => (await app.windows()).find((w) => w.label === 'main'),
        { what: `a new window main after a launch with [${args}]` });
      assert.equal(main.title, 'Tolva');
      // Nothing that was open was closed.
      assert.deepEqual((await labels(app)).filter((label) => label !== 'main'), open);
      await check();
    }
    assert.equal(app.exitCode, null);
  });
});
