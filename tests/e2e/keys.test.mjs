// The window as a person on a Linux desktop uses it, with real key presses
// and clicks: the keys of other GNOME applications beside the menu's own
// (reload, history, zoom on a US and a German keyboard, print, close, quit,
// full screen), the mouse's side buttons and Control with the wheel, and the
// keyboard's focus after a menu item. The installation's pages report what
// happened to them: the server counts their loads, their address tells the
// history step, their width the zoom.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { setTimeout as delay } from 'node:timers/promises';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';

import { InstallationServer } from './support/installation-server.mjs';
import {
  clickElement, openListedInstallation, typeAddress, typeText,
} from './support/pointer.mjs';
import {
  haveBinary, Session, settled, startPageReady, testBinary, waitFor,
} from './support/session.mjs';
import {
  clickText, clickWindow, dialogs, locate, pressDialogButton, pressKeys, theDialog,
} from './support/widgets.mjs';

const skip = haveBinary ? false : `the test build ${testBinary} is missing`;
const run = promisify(execFile);

const FIRST = `<!doctype html><html><head><title>Erste Seite</title></head><body>
<p><a id="next" href="/two">Weiter</a> <a id="popup" href="/popup" target="_blank">Neues Fenster</a></p>
<p><input id="field" autocomplete="off"></p></body></html>`;
const SECOND = '<!doctype html><html><head><title>Zweite Seite</title></head><body><p>Zwei</p></body></html>';
const POPUP = '<!doctype html><html><head><title>Fenster</title></head><body><p>Fenster</p></body></html>';

// The zoom step of the menu: from the factor last set (none counts as 1),
// a tenth up or down within 0.5 and 2, or back to 1.
function zoomStep(factor, delta) {
  if (delta === 0) return 1;
  return Math.min(Math.max((factor === 0 ? 1 : factor) + delta, 0.5), 2);
}

describe('keys and pointer gestures of the window', { skip }, () => {
  let session;
  let server;
  let app;
  const zoom = async () => (await app.request({ op: 'zoom' })).value;
  const path = () => app.eval('return location.pathname');
  const loadsOf = (page) => server.requests.filter((request) => request.path === page).length;
  // A point in the page, away from its links and its field.
  const inPage = (options) => clickWindow(session, app, 900, 600, options);
  // The main window takes the keys again after another window that had
  // them closed: without a window manager, the click that would give it
  // the focus on a desktop is not enough, so the test hands it over.
  // The installation's first page, and its second one through its link.
  const first = () => openListedInstallation(session, app, server.origin);
  const second = async () => {
    await first();
    await clickElement(session, app, '#next');
    await waitFor(async () => (await path()) === '/two', { what: 'the second page' });
    await settled(app);
  };
  const focusMain = async () => {
    const [{ xid }] = await locate(app, 'Ansicht');
    await run('xdotool', ['windowfocus', '--sync', String(xid)], { env: session.env });
    await inPage();
    await waitFor(async () => (await app.windows()).find((window) => window.label === 'main').focused,
      { what: 'the main window to take the keys' });
  };

  before(async () => {
    session = await Session.start();
    server = await InstallationServer.start();
    server.route('/', FIRST);
    server.route('/two', SECOND);
    server.route('/popup', POPUP);
    app = await session.launch();
    await startPageReady(app);
    // The person opens the installation from the start page, which makes
    // it a known one.
    await typeAddress(session, app, server.origin);
    await waitFor(async () => (await path()) === '/', { what: 'the installation' });
  });
  after(async () => {
    await session?.stop();
    await server?.stop();
  });

  test('Control+R, F5 and Super+R reload the page', async () => {
    await second();
    for (const keys of ['ctrl+r', 'F5', 'super+r']) {
      const loads = loadsOf('/two');
      await pressKeys(session, keys);
      await waitFor(() => loadsOf('/two') === loads + 1, { what: `a reload after ${keys}` });
      await settled(app);
    }
  });

  test('Alt with the arrows, the Super forms and the side buttons step through the history', async () => {
    await second();
    const steps = [
      ['alt+Left', '/'], ['alt+Right', '/two'],
      ['super+bracketleft', '/'], ['super+bracketright', '/two'],
      [{ button: 8 }, '/'], [{ button: 9 }, '/two'],
    ];
    for (const [input, expected] of steps) {
      if (typeof input === 'string') await pressKeys(session, input);
      else await inPage(input);
      await waitFor(async () => (await path()) === expected,
        { what: `${expected} after ${JSON.stringify(input)}` });
    }
  });

  test('the zoom keys, the keypad and Control with the wheel take the menu\'s zoom steps', async () => {
    let expected = 0;  // no zoom command yet
    const steps = [
      ['ctrl+plus', 0.1], ['ctrl+KP_Add', 0.1], [{ button: 4, holding: ['ctrl'] }, 0.1],
      ['ctrl+KP_Subtract', -0.1], [{ button: 5, holding: ['ctrl'] }, -0.1], ['ctrl+KP_0', 0],
      ['ctrl+equal', 0.1], ['ctrl+minus', -0.1], [{ button: 5, holding: ['ctrl'] }, -0.1],
      ['ctrl+0', 0], [{ button: 4, holding: ['ctrl'] }, 0.1],
    ];
    const take = async (layout, [input, delta]) => {
      expected = zoomStep(expected, delta);
      if (typeof input === 'string') await pressKeys(session, input);
      else await inPage(input);
      await waitFor(async () => (await zoom()) === expected,
        { what: `zoom ${expected} after ${JSON.stringify(input)} on the ${layout} layout` });
    };
    for (const step of steps) await take('US', step);
    // The page itself is drawn at that zoom.
    await waitFor(async () => Math.abs((await app.eval('return innerWidth')) - 1280 / expected) <= 1,
      { what: `the page at zoom ${expected}` });

    // A German keyboard has "+" as a key of its own, and "=" on Shift+0.
    await run('setxkbmap', ['-display', session.display, 'de'], { env: session.env });
    try {
      for (const step of [['ctrl+plus', 0.1], ['ctrl+plus', 0.1], ['ctrl+minus', -0.1],
        ['ctrl+KP_Add', 0.1], ['ctrl+0', 0]]) {
        await take('German', step);
      }
    } finally {
      await run('setxkbmap', ['-display', session.display, 'us'], { env: session.env });
    }
    // Plain wheel steps scroll the page and leave the zoom alone.
    await inPage({ button: 5 });
    assert.equal(await zoom(), expected);
  });

  test('after a menu item chosen with the mouse or the keys, typing goes on in the page\'s field', async () => {
    await first();
    const field = () => app.eval("return document.getElementById('field').value");
    // The page has the keyboard's focus, in its field: what the person types
    // next goes there. (The menu gives it back as it closes, a moment after
    // the item acted.)
    const focusInField = () => app.eval("return document.hasFocus() && document.activeElement?.id === 'field'");
    await clickElement(session, app, '#field');
    await typeText(session, 'ab');
    await waitFor(async () => (await field()) === 'ab', { what: 'the typed text' });

    await clickText(session, app, 'Ansicht');
    const before = await zoom();
    await clickText(session, app, 'Vergrößern');
    await waitFor(async () => (await zoom()) === zoomStep(before, 0.1), { what: 'the zoom step' });
    await waitFor(focusInField, { what: 'the focus back in the field' });
    await typeText(session, 'cd');
    await waitFor(async () => (await field()) === 'abcd', { what: 'typing in the field after the menu' });

    // F10 opens the first menu; the arrows lead to "Ansicht" and down to
    // "Originalgröße". The pointer goes out of the way first: an item it
    // rests on would take the selection.
    await run('xdotool', ['mousemove', '1500', '950'], { env: session.env });
    await pressKeys(session, 'F10');
    for (const [keys, item] of [[null, 'Über Tolva'], ['Right', 'Installation wechseln …'],
      ['Right', 'Widerrufen'], ['Right', 'Originalgröße']]) {
      if (keys) await pressKeys(session, keys);
      await waitFor(async () => (await locate(app, item)).length === 1, { what: `the menu with ${item}` });
      // The menu selects its first item once it is on screen.
      await delay(300);
    }
    // The menu shows the Control form of an item's keys.
    assert.equal((await locate(app, 'Ctrl+R')).length, 1, 'Ctrl+R in the menu');
    assert.equal((await locate(app, 'Super+R')).length, 0, 'no Super+R in the menu');
    for (let i = 0; i < 5; i++) {
      await pressKeys(session, 'Down');
      await delay(100);
    }
    await pressKeys(session, 'Return');
    await waitFor(async () => (await zoom()) === 1, { what: 'the original size' });
    await waitFor(focusInField, { what: 'the focus back in the field' });
    await typeText(session, 'ef');
    await waitFor(async () => (await field()) === 'abcdef', { what: 'typing in the field after the keyboard menu' });
  });

  test('Control+P opens the print dialog for the page', async () => {
    await inPage();
    await pressKeys(session, 'ctrl+p');
    const dialog = await theDialog(app, 'the print dialog');
    assert.equal(dialog.type, 'GtkPrintUnixDialog');
    assert.equal(dialog.parent, 'main');
    await pressDialogButton(app, 0, dialog.buttons.find((label) => /cancel|abbrechen/i.test(label)));
    await waitFor(async () => (await dialogs(app)).length === 0, { what: 'the print dialog to close' });
  });

  test('Control+W closes the focused window and leaves the others', async () => {
    await first();
    await clickElement(session, app, '#popup');
    await waitFor(async () => (await app.windows()).some((window) => window.label === 'window-1' && window.focused),
      { what: 'the page\'s new window, focused' });
    await pressKeys(session, 'ctrl+w');
    await waitFor(async () => (await app.windows()).map((window) => window.label).join() === 'main',
      { what: 'the new window to close' });
  });

  test('Control+Q ends the app', async () => {
    await focusMain();
    await pressKeys(session, 'ctrl+q');
    await Promise.race([app.exited, delay(20000)]);
    assert.equal(app.exitCode, 0, 'the app ended with status 0');
  });
});

// Full screen is a state that a window manager keeps: this session has one
// from the start, as a desktop has.
describe('full screen with F11', { skip }, () => {
  let session;
  let app;
  before(async () => {
    session = await Session.start();
    await session.startWindowManager();
    app = await session.launch();
    await startPageReady(app);
  });
  after(async () => {
    await session?.stop();
  });

  test('F11 puts the window into full screen and takes it out again', async () => {
    const main = async () => (await app.windows()).find((window) => window.label === 'main');
    await clickWindow(session, app, 900, 600);
    await waitFor(async () => (await main()).focused, { what: 'the window to take the keys' });
    const { width, height } = await main();
    // The whole screen, then the window's own size again.
    for (const [expected, size] of [[true, [1600, 1000]], [false, [width, height]]]) {
      await pressKeys(session, 'F11');
      await waitFor(async () => {
        const { fullscreen, width, height } = await main();
        return fullscreen === expected && width === size[0] && height === size[1];
      }, { what: `full screen ${expected} at ${size.join(' x ')}` });
    }
  });
});
