// The desktop's colour-scheme preference in the real app: a stand-in settings
// portal on the session's bus says dark before the app starts, and the start
// page and the menu bar are dark; switched while the app runs, both follow
// without a restart. Where the desktop states no preference, GTK's own
// setting (from its settings file) stands as before. Screenshots
// of the window land in tests/artifacts/.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';

import {
  havePortal, NO_PREFERENCE, portalBinary, PREFER_DARK, PREFER_LIGHT, SettingsPortal,
} from './support/settings-portal.mjs';
import { haveBinary, Session, startPageReady, testBinary, waitFor } from './support/session.mjs';
import { locate } from './support/widgets.mjs';

const run = promisify(execFile);
const skip = !haveBinary ? `the test build ${testBinary} is missing`
  : !havePortal ? `the stand-in portal ${portalBinary} is missing` : false;
const artifacts = path.resolve(import.meta.dirname, '../artifacts');

// The start page's background in either scheme, and how the menu bar's
// background must look (GTK's theme draws it; only its brightness is ours).
const SCHEMES = {
  dark: { dark: true, background: 'rgb(21, 31, 44)', menubarIsDark: true },
  light: { dark: false, background: 'rgb(246, 248, 251)', menubarIsDark: false },
};

const pageScheme = (app) => app.eval(`return {
  dark: matchMedia('(prefers-color-scheme: dark)').matches,
  background: getComputedStyle(document.body).backgroundColor }`);

// A screenshot of the main window (its X window is the one that draws the
// menu bar's "Ansicht") and the colours of two of its pixels: one in the
// menu bar, one in the page's free corner at the bottom right.
async function shoot(session, app, file) {
  const [place] = await locate(app, 'Ansicht');
  if (!place) throw new Error('the menu bar is not on screen');
  const main = (await app.windows()).find((window) => window.label === 'main');
  const picture = path.join(artifacts, file);
  fs.mkdirSync(artifacts, { recursive: true });
  await run('import', ['-display', session.display, '-window', String(place.xid), picture]);
  const { stdout } = await run('convert', [picture, '-format',
    `%[pixel:p{2,${Math.round(place.y + place.height / 2)}}];` +
    `%[pixel:p{${main.width - 4},${main.height - 4}}]`, 'info:']);
  const [menubar, page] = stdout.trim().split(';').map((pixel) => pixel.match(/\d+/g).map(Number));
  return { menubarIsDark: Math.max(...menubar) < 128, page: `rgb(${page.join(', ')})` };
}

// Waits until the page and the window's picture show the scheme.
async function showsScheme(session, app, name, file) {
  const { dark, background, menubarIsDark } = SCHEMES[name];
  await waitFor(async () => (await pageScheme(app)).dark === dark,
    { what: `the page to turn ${name}` });
  assert.deepEqual(await pageScheme(app), { dark, background });
  const expected = { menubarIsDark, page: background };
  let last;
  await waitFor(async () => {
    last = await shoot(session, app, file);
    return last.menubarIsDark === expected.menubarIsDark && last.page === expected.page;
  }, { what: `a ${name} window in the screenshot` }).catch((error) => {
    throw new Error(`${error.message}: ${JSON.stringify(last)}`);
  });
}

describe('the desktop colour scheme', { skip }, () => {
  let session;
  let portal;

  before(async () => {
    session = await Session.start();
    portal = await SettingsPortal.start(session, PREFER_DARK);
  });
  after(async () => {
    await portal?.stop();
    await session?.stop();
  });

  test('dark before start, then switched while the app runs', async () => {
    const app = await session.launchAlone();
    await startPageReady(app);
    // At start the page is dark as soon as it answers, not after a change.
    assert.deepEqual(await pageScheme(app), { dark: true, background: SCHEMES.dark.background });
    await showsScheme(session, app, 'dark', 'color-scheme-dark-at-start.png');

    const changes = [
      { to: PREFER_LIGHT, scheme: 'light' },
      { to: PREFER_DARK, scheme: 'dark' },
      { to: NO_PREFERENCE, scheme: 'light' }, // GTK's own setting: light
    ];
    for (const { to, scheme } of changes) {
      await portal.set(to);
      await showsScheme(session, app, scheme, `color-scheme-${scheme}-after-${to}.png`);
    }
    await app.quit();
  });

  test('without a stated preference GTK\'s own setting stands', async () => {
    // A person's dark preference in GTK's settings file, as before the
    // desktop's preference was read.
    const settings = path.join(session.configHome, 'gtk-4.0', 'settings.ini');
    fs.mkdirSync(path.dirname(settings), { recursive: true });
    fs.writeFileSync(settings, '[Settings]\ngtk-application-prefer-dark-theme=1\n');
    await portal.set(NO_PREFERENCE);
    const app = await session.launchAlone();
    await startPageReady(app);
    await showsScheme(session, app, 'dark', 'color-scheme-own-setting-at-start.png');
    const changes = [
      { to: PREFER_LIGHT, scheme: 'light' }, // the desktop's stated preference wins
      { to: NO_PREFERENCE, scheme: 'dark' }, // and GTK's own setting returns
    ];
    for (const { to, scheme } of changes) {
      await portal.set(to);
      await showsScheme(session, app, scheme, `color-scheme-own-setting-${scheme}-after-${to}.png`);
    }
    await app.quit();
    fs.rmSync(settings);
  });
});
