// How the app answers while a page floods it without a click: the main
// window's page (a script evaluated through the test build's control
// channel) and the main thread that draws the menu (the control channel
// reading the menu bar), sampled every 50 ms while the installation's page
// opens windows, hands addresses to the system or embeds frames 200 times
// from its timer; beside the same samples on a quiet page. Goal: every answer
// within 100 ms.
//
//   TOLVA_BUILD_DIR=build-dir node bench/floods/flood_bench.mjs
import { setTimeout as delay } from 'node:timers/promises';

import { FLOODS, flood, html } from '../../tests/e2e/support/flood-pages.mjs';
import { InstallationServer } from '../../tests/e2e/support/installation-server.mjs';
import { Session, waitFor } from '../../tests/e2e/support/session.mjs';

const GOAL_MS = 100;

const milliseconds = (start) => Number(process.hrtime.bigint() - start) / 1e6;

function summary(samples) {
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (fraction) => sorted[Math.min(sorted.length - 1, Math.floor(fraction * sorted.length))];
  return `median ${at(0.5).toFixed(1)} ms, p95 ${at(0.95).toFixed(1)} ms, max ${sorted.at(-1).toFixed(1)} ms`;
}

const session = await Session.start();
const server = await InstallationServer.start();
const site = await InstallationServer.start({ host: '127.0.0.2' });
const team = `${server.origin}/team`;
server.route('/team', html('Team'));
server.route('/team/popup', html('Popup', 'setTimeout(() => window.close(), 200);'));
session.writeInstallations({ list: [team], last: team, standard: null });

const cases = [
  { what: 'quiet page', page: html('Quiet', 'window.floodUntil = 1; let n = 1;') },
  { what: 'windows of the installation', page: flood('Windows', FLOODS.windows('/team/popup')) },
  { what: 'windows of a foreign site', page: flood('Foreign', FLOODS.foreignWindows(`${site.origin}/x?n=`)) },
  { what: 'mail navigations', page: flood('Mail', FLOODS.mail('mailto:bench-')) },
  { what: 'navigations to another scheme', page: flood('Scheme', FLOODS.scheme('tolva-test:bench-')) },
  { what: 'frames with mail addresses', page: flood('Frames', FLOODS.frames('mailto:frame-bench-')) },
];

let failed = false;
try {
  const app = await session.launch();
  await waitFor(async () => (await app.eval('return location.href')) === team, { what: 'the installation' });
  for (const { what, page } of cases) {
    server.route('/team', page);
    const before = server.requestsTo('/flood-done').length;
    await app.request({ op: 'menu', id: 'reload' });
    await waitFor(() => app.eval('return window.floodUntil > 0 && n > 0'), { what: `${what} to begin` });
    const pageTimes = [];
    const menuTimes = [];
    const quietUntil = Date.now() + 2000;
    const going = () => (what === 'quiet page'
      ? Date.now() < quietUntil
      : server.requestsTo('/flood-done').length === before);
    while (going()) {
      let start = process.hrtime.bigint();
      await app.eval('return 1');
      pageTimes.push(milliseconds(start));
      start = process.hrtime.bigint();
      await app.request({ op: 'menubar' });
      menuTimes.push(milliseconds(start));
      await delay(50);
    }
    const worst = Math.max(...pageTimes, ...menuTimes);
    if (worst > GOAL_MS) failed = true;
    console.log(`${what}: ${pageTimes.length} samples`);
    console.log(`  page: ${summary(pageTimes)}`);
    console.log(`  menu: ${summary(menuTimes)}`);
    console.log(`  goal: every answer within ${GOAL_MS} ms: ${worst <= GOAL_MS ? 'met' : 'missed'}`);
    // The pop-ups close themselves.
    await waitFor(async () => (await app.windows()).length === 1, { what: 'the pop-ups to close' });
  }
} finally {
  await session.stop();
  await server.stop();
  await site.stop();
}
process.exitCode = failed ? 1 : 0;
