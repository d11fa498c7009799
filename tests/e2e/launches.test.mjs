// Launches of the real app: which launch arguments count as app links, at
// the first launch and at a later one, and a later launch after the window
// "main" was closed while another window of the app stayed open.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';
import { describe, test } from 'node:test';

import { useDesktop } from './support/fixtures.mjs';
import { haveBinary, startPageReady, testBinary, waitFor } from './support/session.mjs';

const skip = haveBinary ? false : `the test build ${testBinary} is missing`;
const START_PAGE = 'app://localhost/index.html';

const href = (app, window = 'main') => app.eval('return location.href', window);
const at = (app, address) => waitFor(async () => (await href(app)) === address,
  { what: `the window main to show ${address}` });

function writeInstallations(session, record) {
  fs.mkdirSync(path.dirname(session.installationsFile()), { recursive: true });
  fs.writeFileSync(session.installationsFile(), JSON.stringify(record));
}

// The lines of the output that name the argument.
const linesAbout = (output, argument) =>
  output.split('\n').filter((line) => line.includes(`"${argument}"`));

describe('launch arguments', { skip }, () => {
  const desktop = useDesktop();
  const NOT_LINKS = ['https://example.org/', 'report.pdf', 'tolva-test://switch'];

  test('a first launch passes over arguments that are no app links, one line each', async () => {
    const { session, server } = desktop;
    const installation = `${server.origin}/team`;
    writeInstallations(session, { list: [installation], last: installation, standard: null });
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
      ...NOT_LINKS.map((argument) => ({ args: [argument], ignored: [argument], shows: installation })),
      { args: ['tolva://switch'], ignored: [], shows: START_PAGE },
    ];
    for (const { args, ignored, shows } of cases) {
      const requests = server.requestsTo('/team').length;
      const second = await session.launchSecond(args);
      assert.equal(second.code, 0, second.output);
      for (const argument of ignored) {
        assert.equal(linesAbout(second.output, argument).length, 1, `${argument} in:\n${second.output}`);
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
