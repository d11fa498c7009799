// Drives the page in the app's main window as a person would: pointer clicks
// on elements of the page and typed text, through xdotool on the session's
// display. Keys go to the window under the pointer, where the last click was.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

import { settled, startPageReady, waitFor } from './session.mjs';
import { clickWindow, pressKeys } from './widgets.mjs';

const run = promisify(execFile);

// Clicks the first element that matches the selector, in its middle or at
// `at` (a point from the element's top-left corner), with the button and
// held keys of clickWindow. The page fills the window below the menu bar
// and any bars above the page, so its top-left corner lies where the
// window's size exceeds the page's viewport (at zoom 1).
export async function clickElement(session, app, selector, { at, button, holding } = {}) {
  await waitFor(async () => (await app.eval('return document.visibilityState')) === 'visible',
    { what: 'the page to be shown' });
  const spot = await app.eval(`
    const element = document.querySelector(${JSON.stringify(selector)});
    if (!element) return null;
    element.scrollIntoView({ block: 'center' });
    const box = element.getBoundingClientRect();
    const at = ${JSON.stringify(at ?? null)};
    return { x: box.left + (at ? at.x : box.width / 2), y: box.top + (at ? at.y : box.height / 2),
             width: innerWidth, height: innerHeight };`);
  if (!spot) throw new Error(`nothing on the page matches ${selector}`);
  const main = (await app.windows()).find((window) => window.label === 'main');
  await clickWindow(session, app, Math.round(main.width - spot.width + spot.x),
    Math.round(main.height - spot.height + spot.y), { button, holding });
}

export async function typeText(session, text) {
  await run('xdotool', ['type', '--delay', '20', text], { env: session.env });
}

// Types the address into the start page's field as a person would, and
// presses Enter.
export async function typeAddress(session, app, text) {
  await clickElement(session, app, '#address');
  await waitFor(() => app.eval("return document.activeElement?.id === 'address'"),
    { what: 'the address field to take the focus' });
  await typeText(session, text);
  await waitFor(
    async () => (await app.eval("return document.getElementById('address').value")) === text,
    { what: 'the typed text in the address field' });
  await pressKeys(session, 'Return');
}

// Opens the installation that the start page lists first, as a person
// would: Control+Shift+O shows the start page with the list, and a click on
// the installation opens it. Resolves once its page has loaded.
export async function openListedInstallation(session, app, origin) {
  await pressKeys(session, 'ctrl+shift+o');
  await waitFor(async () => (await app.eval('return location.origin')) === 'app://localhost',
    { what: 'the start page' });
  await startPageReady(app);
  await clickElement(session, app, '#installations .item');
  await waitFor(async () => (await app.eval('return location.href')) === `${origin}/`,
    { what: `the installation ${origin}` });
  await settled(app);
}
