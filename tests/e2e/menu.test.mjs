// The real app's menu bar: its five German submenus as drawn, the zoom of
// the main window's page by pointer, keyboard and menu events, switching
// installations by keyboard, and the dialogs of "Nach Updates suchen …" (over
// the main window) and "Über Tolva" (its logo sharp on the dialog's own
// background, nothing selected; on a dark theme with a light rim).
import assert from 'node:assert/strict';
import path from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';
import { after, before, describe, test } from 'node:test';

import { InstallationServer } from './support/installation-server.mjs';
import { capture } from './support/picture.mjs';
import { haveBinary, Session, testBinary, waitFor, startPageReady } from './support/session.mjs';
import {
  clickText, clickWindow, dialogs, locate, pressDialogButton, pressKeys, theDialog,
} from './support/widgets.mjs';

const skip = haveBinary ? false : `the test build ${testBinary} is missing`;
const artifacts = path.resolve(import.meta.dirname, '../artifacts');

// The menu bar as GTK draws it. Services, "Andere ausblenden" and "Alle
// einblenden" have no action on this desktop and are left out.
const MENU_BAR = [
  { label: 'Tolva', items: ['Über Tolva', 'Nach Updates suchen …', 'Tolva ausblenden', 'Tolva beenden'] },
  { label: 'Installation', items: ['Installation wechseln …', 'Fenster schließen'] },
  { label: 'Bearbeiten', items: ['Widerrufen', 'Wiederholen', 'Ausschneiden', 'Kopieren', 'Einsetzen', 'Alles auswählen', 'Suchen …'] },
  { label: 'Ansicht', items: ['Neu laden', 'Zurück', 'Vorwärts', 'Vergrößern', 'Verkleinern', 'Originalgröße', 'Vollbild'] },
  { label: 'Fenster', items: ['Im Dock ablegen', 'Zoomen'] },
];

const UPDATE_DIALOG = {
  title: 'Updates',
  type: 'GtkMessageDialog',
  kind: 'info',
  texts: ['Updates', 'Automatische Updates sind in diesem Build nicht eingerichtet. Version 0.1.0.'],
  buttons: ['OK'],
  parent: 'main',
  modal: true,
};

// Within a few steps of each channel.
const near = (one, other, tolerance = 24) => one.every((value, i) => Math.abs(value - other[i]) <= tolerance);
const GREEN = [0x09, 0xeb, 0x49];

// A selected text stands on the selection's blue.
function assertNothingSelected(shot, { x, y, width, height }) {
  const bluish = [];
  for (let row = Math.ceil(y); row < y + height; row++) {
    for (let column = Math.ceil(x); column < x + width; column++) {
      const [red, , blue] = shot.pixel(column, row);
      if (blue - red > 30) bluish.push([column, row]);
    }
  }
  assert.deepEqual(bluish, [], 'the name is shown selected');
}

// The pixels of the logo's green face, above the dialog's name.
function greenFace(shot, name) {
  const green = [];
  for (let row = 0; row < name.y; row++) {
    for (let column = 0; column < shot.width; column++) {
      if (near(shot.pixel(column, row), GREEN)) green.push([column, row]);
    }
  }
  assert.ok(green.length > 100, 'no green face of the logo above the name');
  return green;
}

// The logo above the name: its green face stands on the dialog's own
// background (the theme may shade it a little), not on a white square, and
// its left edge is sharp (a logo blown up from a small icon blurs it over
// several pixels).
function assertLogoOnTheDialog(shot, name) {
  const green = greenFace(shot, name);
  const rows = green.map(([, row]) => row);
  const middle = Math.round((Math.min(...rows) + Math.max(...rows)) / 2);
  const left = Math.min(...green.filter(([, row]) => row === middle).map(([column]) => column));
  // Beside the logo's box (the drawing begins 91 of 512 pixels into it).
  const background = shot.pixel(left - 48, middle);
  const margin = Array.from({ length: 16 }, (_, i) => shot.pixel(left - 3 - i, middle));
  const lighter = (pixel) => pixel.some((value, i) => value > background[i] + 2);
  assert.ok(!margin.some(lighter),
    `a lighter square behind the logo: ${JSON.stringify(margin)} beside ${JSON.stringify(background)}`);
  const edge = Array.from({ length: 8 }, (_, i) => shot.pixel(left - 4 + i, middle));
  const blended = edge.filter((pixel) => !near(pixel, GREEN) && !near(pixel, background, 8));
  assert.ok(blended.length <= 2, `a blurred edge: ${JSON.stringify(edge)}`);
}

// The logo's box from its green face, which spans x 91 to 240 and starts at
// y 128 of the drawing's 512 pixels.
function logoBox(shot, name) {
  const green = greenFace(shot, name);
  const columns = green.map(([column]) => column);
  const left = Math.min(...columns);
  const scale = (Math.max(...columns) + 1 - left) / 149;
  const top = Math.min(...green.map(([, row]) => row));
  return { x: left - 91 * scale, y: top - 128 * scale, scale };
}

// The dark grey face's right edge (x 420, y 35 to 195 of 512): on a dark
// theme a light rim runs beside it, where the dialog's background would
// swallow it.
function assertLightRim(shot, name) {
  const { x, y, scale } = logoBox(shot, name);
  const row = Math.round(y + 115 * scale);
  const scan = Array.from({ length: 8 }, (_, i) => shot.pixel(Math.round(x + 416 * scale) + i, row));
  assert.ok(scan.some((rgb) => Math.min(...rgb) >= 96), `no light rim beside the dark face: ${JSON.stringify(scan)}`);
}

const openAbout = async (session, app) => {
  await clickText(session, app, 'Tolva');
  await clickText(session, app, 'Über Tolva');
  return theDialog(app, 'the About dialog');
};

// The dialog's own picture: its name is the label "Tolva" that the menu bar
// does not draw.
async function aboutPicture(session, app) {
  const [menubar] = await locate(app, 'Ansicht');
  const [name] = (await locate(app, 'Tolva')).filter((place) => place.xid !== menubar.xid);
  return { name, shot: await capture(session, name.xid) };
}

const zoom = async (app) => (await app.request({ op: 'zoom' })).value;
const menuEvent = (app, id) => app.request({ op: 'menu', id });

// The page's layout width follows the zoom: 1280 device pixels show
// 1280 / zoom CSS pixels.
async function assertPageZoomed(app, factor) {
  const width = await app.eval('return innerWidth');
  assert.ok(Math.abs(width - 1280 / factor) <= 1, `innerWidth ${width} at zoom ${factor}`);
}

describe('the menu bar', { skip }, () => {
  let session;
  let server;
  let app;
  before(async () => {
    session = await Session.start();
    server = await InstallationServer.start();
    app = await session.launch();
    await startPageReady(app);
  });
  after(async () => {
    await session?.stop();
    await server?.stop();
  });

  test('shows the five German submenus, each title once', async () => {
    assert.deepEqual((await app.request({ op: 'menubar' })).value, MENU_BAR);
    for (const { label } of MENU_BAR) {
      await waitFor(async () => (await locate(app, label)).length === 1, { what: `"${label}" drawn once` });
    }
    await delay(2000);  // rendering settles; the picture is an artefact only
    await session.screenshot(path.join(artifacts, 'menu-bar.png'));
  });

  test('a click on "Ansicht" shows its items; "Vergrößern" zooms the page', async () => {
    await clickText(session, app, 'Ansicht');
    const { items } = MENU_BAR.find((submenu) => submenu.label === 'Ansicht');
    for (const item of items) {
      await waitFor(async () => (await locate(app, item)).length === 1, { what: `"${item}" drawn` });
    }
    await delay(1000);
    await session.screenshot(path.join(artifacts, 'menu-ansicht-open.png'));

    await clickText(session, app, 'Vergrößern');
    await waitFor(async () => (await zoom(app)) === 1.1, { what: 'zoom 1.1' });
    await assertPageZoomed(app, 1.1);
    await waitFor(async () => (await locate(app, 'Vergrößern')).length === 0, { what: 'the menu to close' });
  });

  test('the zoom keys and Control+Shift+O act on the main window', async () => {
    // A click into the page makes the window the one that takes the keys.
    await clickWindow(session, app, 1200, 800);
    const steps = [['ctrl+0', 1], ['ctrl+equal', 1.1], ['ctrl+minus', 1], ['ctrl+minus', 0.9], ['ctrl+0', 1]];
    for (const [keys, expected] of steps) {
      await pressKeys(session, keys);
      await waitFor(async () => (await zoom(app)) === expected, { what: `zoom ${expected} after ${keys}` });
    }

    await app.eval(`location.href = ${JSON.stringify(`${server.origin}/remote`)}; return true`);
    await waitFor(async () => (await app.eval('return location.href')) === `${server.origin}/remote`,
      { what: 'the installation page' });
    await clickWindow(session, app, 1200, 800);
    await pressKeys(session, 'ctrl+shift+o');
    await waitFor(async () => (await app.eval('return location.origin')) === 'app://localhost',
      { what: 'the start page after Control+Shift+O' });
  });

  test('zoom menu events step by a tenth between 0.5 and 2.0', async () => {
    await menuEvent(app, 'zoom-reset');
    assert.equal(await zoom(app), 1);
    const upward = [];
    for (let i = 0; i < 11; i++) {
      await menuEvent(app, 'zoom-in');
      upward.push(await zoom(app));
    }
    assert.deepEqual(upward, [1.1, 1.2000000000000002, 1.3000000000000003, 1.4000000000000004,
      1.5000000000000004, 1.6000000000000005, 1.7000000000000006, 1.8000000000000007,
      1.9000000000000008, 2, 2]);
    await waitFor(async () => (await app.eval('return innerWidth')) === 640, { what: 'the page at zoom 2' });
    await menuEvent(app, 'zoom-out');
    assert.equal(await zoom(app), 1.9);

    await menuEvent(app, 'zoom-reset');
    const downward = [];
    for (let i = 0; i < 6; i++) {
      await menuEvent(app, 'zoom-out');
      downward.push(await zoom(app));
    }
    assert.deepEqual(downward, [0.9, 0.8, 0.7000000000000001, 0.6000000000000001, 0.5000000000000001, 0.5]);
    await menuEvent(app, 'zoom-reset');
    assert.equal(await zoom(app), 1);
  });

  test('"Nach Updates suchen …" shows its own dialog each time it is chosen', async () => {
    // The silent check at start-up shows nothing.
    assert.deepEqual(await dialogs(app), []);

    await clickText(session, app, 'Tolva');
    await clickText(session, app, 'Nach Updates suchen …');
    await waitFor(async () => (await dialogs(app)).length === 1, { what: 'the update dialog' });
    await menuEvent(app, 'update');
    await waitFor(async () => (await dialogs(app)).length === 2, { what: 'a second update dialog' });
    assert.deepEqual(await dialogs(app), [UPDATE_DIALOG, UPDATE_DIALOG]);
    await delay(1000);
    await session.screenshot(path.join(artifacts, 'menu-update-dialog.png'));
    assert.doesNotMatch(app.output, /without a transient parent/);

    // Closing one leaves the other open.
    await pressDialogButton(app, 0, 'OK');
    await waitFor(async () => (await dialogs(app)).length === 1, { what: 'one dialog to close' });
    assert.deepEqual(await dialogs(app), [UPDATE_DIALOG]);
    await pressDialogButton(app, 0, 'OK');
    await waitFor(async () => (await dialogs(app)).length === 0, { what: 'the other dialog to close' });
  });

  test('"Über Tolva" shows the About information', async () => {
    const about = await openAbout(session, app);
    assert.equal(about.type, 'GtkAboutDialog');
    assert.equal(about.parent, 'main');
    for (const text of ['Tolva', '0.1.0', 'Die App für deine Tolva-Installationen.']) {
      assert.ok(about.texts.includes(text), `"${text}" in ${JSON.stringify(about.texts)}`);
    }
    await delay(1000);
    await session.screenshot(path.join(artifacts, 'menu-about-dialog.png'));

    const { name, shot } = await aboutPicture(session, app);
    assertNothingSelected(shot, name);
    assertLogoOnTheDialog(shot, name);
    await pressKeys(session, 'Escape');
    await waitFor(async () => (await dialogs(app)).length === 0, { what: 'the About dialog to close' });
  });
});

describe('the About dialog on a dark theme', { skip }, () => {
  let session;
  before(async () => {
    session = await Session.start();
  });
  after(async () => {
    await session?.stop();
  });

  test('keeps the logo\'s dark face visible with a light rim', async () => {
    const app = await session.launch([], { env: { GTK_THEME: 'Adwaita:dark' } });
    await startPageReady(app);
    await openAbout(session, app);
    await delay(1000);
    await session.screenshot(path.join(artifacts, 'menu-about-dialog-dark.png'));
    const { name, shot } = await aboutPicture(session, app);
    assertLightRim(shot, name);
    assertNothingSelected(shot, name);
  });
});
