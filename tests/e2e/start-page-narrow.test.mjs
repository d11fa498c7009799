// The start page in the main window at its smallest (400 x 600), as a person
// who shrinks the window meets it: a 150-character address wraps inside its
// row and leaves the row's star and "Entfernen" in reach of the pointer, in
// the light and the dark style, while the page never scrolls sideways; two
// rows of one host with http and https show their schemes; in the dark style
// the logo keeps a light rim; and under a list of 40 a message of the add
// form comes into view.
import assert from 'node:assert/strict';
import path from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';
import { after, before, describe, test } from 'node:test';

import { capture } from './support/picture.mjs';
import { typeText } from './support/pointer.mjs';
import { haveBinary, Session, startPageReady, testBinary, waitFor } from './support/session.mjs';
import { clickWindow, mainXid, pressKeys, shrink } from './support/widgets.mjs';

const skip = haveBinary ? false : `the test build ${testBinary} is missing`;
const artifacts = path.resolve(import.meta.dirname, '../artifacts');

const LONG = `https://tolva.example.org/${'abteilung-'.repeat(12)}team`;
const LONG_LABEL = LONG.slice('https://'.length);
const PLAIN = 'http://127.0.0.1:8101';
const SECURE = 'https://127.0.0.1:8101';

// Where the page's top-left corner lies in the main window: below the menu
// bar, where the window's size exceeds the page's viewport.
async function pageOrigin(app) {
  const main = (await app.windows()).find((window) => window.label === 'main');
  return { x: main.width - main.innerWidth, y: main.height - main.innerHeight };
}

// A real click at a point of the page, given in the page's coordinates.
async function clickPage(session, app, { x, y }) {
  const origin = await pageOrigin(app);
  await clickWindow(session, app, Math.round(origin.x + x), Math.round(origin.y + y));
}

// What a row looks like on the page: its label, its box and the boxes of its
// three buttons, in page coordinates.
const layout = (app) => app.eval(`
  const box = (element) => {
    const { left, right, top, bottom } = element.getBoundingClientRect();
    return { left, right, top, bottom };
  };
  return {
    width: innerWidth,
    height: innerHeight,
    scrollWidth: document.documentElement.scrollWidth,
    rows: [...document.querySelectorAll('#installations li')].map((row) => ({
      label: row.querySelector('.item').textContent,
      row: box(row),
      buttons: [...row.children].map(box),
    })),
  }`);

const middle = ({ left, right, top, bottom }) => ({ x: (left + right) / 2, y: (top + bottom) / 2 });

describe('the start page at 400 x 600', { skip }, () => {
  let session;
  before(async () => {
    session = await Session.start();
  });
  after(async () => {
    await session?.stop();
  });

  const styles = [
    { name: 'light', env: {} },
    { name: 'dark', env: { GTK_THEME: 'Adwaita:dark' } },
  ];
  for (const { name, env } of styles) {
    test(`a 150-character address keeps its row's buttons in reach (${name})`, async () => {
      assert.equal(LONG.length, 150);
      session.writeInstallations({ list: [LONG, PLAIN, SECURE], last: null, standard: null });
      const app = await session.launchAlone({ env });
      await startPageReady(app);
      await shrink(session, app);
      await app.eval('await document.fonts.ready; return true');

      const page = await layout(app);
      assert.ok(page.scrollWidth <= page.width, `the page scrolls sideways: ${page.scrollWidth}`);
      assert.deepEqual(page.rows.map((row) => row.label), [LONG_LABEL, PLAIN, SECURE]);
      for (const { label, row, buttons } of page.rows) {
        assert.ok(row.left >= 0 && row.right <= page.width, `the row of ${label} leaves the page`);
        for (const button of buttons) {
          assert.ok(button.left >= row.left && button.right <= row.right,
            `a button of ${label} leaves its row: ${JSON.stringify(button)} in ${JSON.stringify(row)}`);
          assert.ok(button.top >= 0 && button.bottom <= page.height, `a button of ${label} is out of sight`);
        }
      }
      const [long] = page.rows;
      // The long address wraps: its row grows, its buttons keep their height.
      assert.ok(long.row.bottom - long.row.top > 2 * (long.buttons[2].bottom - long.buttons[2].top));

      await delay(1000); // for the picture only: rendering lags behind the page
      await session.screenshot(path.join(artifacts, `start-page-narrow-${name}.png`));

      if (name === 'dark') {
        // Right of the logo's dark grey face, where the drawing ends, the rim
        // is lighter than both the face and the page's background.
        const logo = await app.eval(
          "const { left, top } = document.querySelector('.brand img').getBoundingClientRect(); return { left, top }");
        const origin = await pageOrigin(app);
        const shot = await capture(session, await mainXid(app));
        const y = Math.round(origin.y + logo.top + (163 / 512) * 48);
        const scan = Array.from({ length: 16 }, (_, i) =>
          shot.pixel(Math.round(origin.x + logo.left + 32 + i), y));
        assert.ok(scan.some((rgb) => Math.min(...rgb) >= 96),
          `no light rim beside the dark face: ${JSON.stringify(scan)}`);
      }

      // Real clicks on the long row's star and then on its "Entfernen".
      await clickPage(session, app, middle(long.buttons[1]));
      await waitFor(() => session.readInstallations()?.standard === LONG,
        { what: 'the star to make the long address the standard' });
      const starred = await layout(app);
      await clickPage(session, app, middle(starred.rows[0].buttons[2]));
      await waitFor(() => JSON.stringify(session.readInstallations()?.list) === JSON.stringify([PLAIN, SECURE]),
        { what: '"Entfernen" to remove the long address' });
      await app.quit();
    });
  }

  test('under a list of 40, an invalid address typed brings its message into view', async () => {
    const list = Array.from({ length: 40 }, (_, i) => `https://schule-${i + 1}.example.org`);
    session.writeInstallations({ list, last: null, standard: null });
    const app = await session.launchAlone();
    await startPageReady(app);
    await shrink(session, app);

    // The person clicks into the page and walks with Tab to the address
    // field; the page scrolls only as far as the field needs.
    const heading = await app.eval(
      "const { left, right, top, bottom } = document.querySelector('h1').getBoundingClientRect(); return { left, right, top, bottom }");
    await clickPage(session, app, middle(heading));
    const focused = () => app.eval(
      "return [...document.querySelectorAll('button, input')].indexOf(document.activeElement)");
    const field = await app.eval(
      "return [...document.querySelectorAll('button, input')].indexOf(document.getElementById('address'))");
    for (let at = await focused(); at !== field;) {
      await pressKeys(session, 'Tab');
      const from = at;
      at = (await waitFor(async () => {
        const now = await focused();
        return now !== from && { now };
      }, { interval: 20, what: `Tab to move on from the element ${from}` })).now;
      assert.ok(at > from && at <= field, `Tab went from the element ${from} to ${at}, not on towards ${field}`);
    }
    await typeText(session, 'keine Adresse');
    await pressKeys(session, 'Return');
    await waitFor(() => app.eval("return !document.getElementById('error').hidden"),
      { what: 'the message of the add form' });
    await delay(500); // a scroll has had time to end
    const seen = await app.eval(`
      const { top, bottom } = document.getElementById('error').getBoundingClientRect();
      return { top, bottom, height: innerHeight }`);
    assert.ok(seen.top >= 0 && seen.bottom <= seen.height,
      `the message lies out of sight: ${JSON.stringify(seen)}`);
    await session.screenshot(path.join(artifacts, 'start-page-narrow-error.png'));
    await app.quit();
  });
});
