// The app's own widgets as a person meets them: texts drawn on screen that
// the pointer can click (menu bar titles, menu items, dialog and error page
// buttons), the dialogs that are open, the window's error page, and keys
// pressed on the session's display.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

import { waitFor } from './session.mjs';

const run = promisify(execFile);

async function xdotool(session, ...args) {
  const { stdout } = await run('xdotool', args, { env: session.env });
  return stdout.trim();
}

async function answer(app, request) {
  const reply = await app.request(request);
  if (!reply.ok) throw new Error(`${request.op} failed: ${reply.error}`);
  return reply.value;
}

// Where the text is drawn: one entry per visible label with exactly this
// text, as {xid, x, y, width, height} in the coordinates of its X window.
export const locate = (app, text) => answer(app, { op: 'locate', text });

// Waits until the text is drawn once, at the same place twice in a row (a
// window that has just appeared may still be moved into place), then clicks
// its middle.
export async function clickText(session, app, text) {
  let last = '';
  const places = await waitFor(async () => {
    const found = await locate(app, text);
    if (found.length > 1) throw new Error(`"${text}" is drawn ${found.length} times`);
    const place = JSON.stringify(found);
    const still = found.length === 1 && place === last;
    last = place;
    return still && found;
  }, { what: `"${text}" on screen` });
  await clickPlace(session, places[0]);
}

// Clicks the middle of a place that `locate` answered.
export async function clickPlace(session, { xid, x, y, width, height }) {
  await xdotool(session, 'mousemove', '--window', String(xid), String(Math.round(x + width / 2)),
    String(Math.round(y + height / 2)), 'click', '1');
}

// Clicks a point of the main window, given in the window's coordinates, with
// the button (1 the left one, 3 the right one, 4 and 5 a step of the wheel
// up and down, 8 and 9 the side buttons back and forward) while the keys
// (xdotool's names: "ctrl") are held. The menu bar is drawn in the main
// window, so the X window that shows its title "Ansicht" is the main
// window's.
export async function clickWindow(session, app, x, y, { button = 1, holding = [] } = {}) {
  const [place] = await locate(app, 'Ansicht');
  if (!place) throw new Error('the menu bar is not on screen');
  await xdotool(session, 'mousemove', '--window', String(place.xid), String(x), String(y),
    ...holding.flatMap((key) => ['keydown', key]), 'click', String(button),
    ...holding.flatMap((key) => ['keyup', key]));
}

// The X window of the main window: the one that draws the menu bar.
export async function mainXid(app) {
  const [place] = await locate(app, 'Ansicht');
  if (!place) throw new Error('the menu bar is not on screen');
  return String(place.xid);
}

// The person makes the main window as small as it goes; GTK keeps the
// page's minimum of 400 x 600.
export async function shrink(session, app) {
  await xdotool(session, 'windowsize', await mainXid(app), '300', '300');
  await waitFor(async () => (await app.eval('return [innerWidth, innerHeight].join()')) === '400,600',
    { what: 'the page at 400 x 600' });
}

export async function pressKeys(session, keys) {
  await xdotool(session, 'key', keys);
}

// The open dialogs: {title, type, kind, texts, buttons, parent, modal}.
export const dialogs = (app) => answer(app, { op: 'dialogs' });

// Waits until exactly one dialog is open, and answers it.
export async function theDialog(app, what) {
  const [dialog] = await waitFor(async () => {
    const open = await dialogs(app);
    return open.length === 1 && open;
  }, { what });
  return dialog;
}

// Presses the button of the dialog at that index of `dialogs`.
export const pressDialogButton = (app, index, button) =>
  answer(app, { op: 'dialog-button', index, button });

// What the window's error page shows: {shown, dark, title, place,
// paragraphs, details (labels and values in turn), buttons, focused,
// address}.
export const errorPage = (app, window = 'main') => answer(app, { op: 'error-page', window });

// Waits until the window's error page shows, and answers what it shows.
export const errorPageShown = (app, what = 'the error page') => waitFor(async () => {
  const page = await errorPage(app);
  return page.shown && page;
}, { what });
