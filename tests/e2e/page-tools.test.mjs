// What the window offers around the page a person reads and writes in, with
// real key presses and clicks: the find bar above the page (found, counted,
// stepped and closed), the window's title following the page's own, and
// spell checking of text fields in the languages of the person's locale
// (de_DE here), with WebKit's suggestions in the context menu.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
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
import { clickWindow, locate, pressKeys } from './support/widgets.mjs';

const skip = haveBinary ? false : `the test build ${testBinary} is missing`;
const run = promisify(execFile);

// Three matches of "tolva" in three letter cases, and a record of the
// characters the page itself receives.
const FIND = `<!doctype html><html><head><title>Suchen</title></head><body>
<p><span id="m1">tolva</span> eins <span id="m2">TOLVA</span> zwei <span id="m3">Tolva</span></p>
<script>
  window.typed = '';
  addEventListener('keydown', (event) => { if (event.key.length === 1) window.typed += event.key; });
</script>
</body></html>`;
// A page that moves on by itself once the find bar has selected its third
// match, to a page with two.
const FIND_MOVING = `<!doctype html><html><head><title>Weiter</title></head><body>
<p><span id="m1">tolva</span> eins <span id="m2">tolva</span> zwei <span id="m3">tolva</span></p>
<script>
  const watch = setInterval(() => {
    if (getSelection().anchorNode?.parentElement?.id !== 'm3') return;
    clearInterval(watch);
    setTimeout(() => { location.href = '/find-next'; }, 300);
  }, 50);
</script></body></html>`;
const FIND_NEXT = `<!doctype html><html><head><title>Weiter</title></head><body>
<p><span id="n1">Tolva</span> und <span id="n2">tolva</span></p></body></html>`;
// The page renames itself a moment after it has loaded.
const RENAMING = `<!doctype html><html><head><title>Entwurf</title></head><body><p>Titel</p>
<script>setTimeout(() => { document.title = 'Aufträge'; }, 1500);</script></body></html>`;
const UNTITLED = '<!doctype html><html><body><p>Ohne Titel</p></body></html>';
const WRITING = `<!doctype html><html><head><title>Schreiben</title></head><body>
<p><textarea id="text" rows="3" cols="40"></textarea></p>
<p><textarea id="more" rows="3" cols="40"></textarea></p></body></html>`;

// The stock actions of the context menu the main window's view showed last
// (each menu is told once), and the one that is about to show.
const contextMenu = async (app) => (await app.request({ op: 'context-menu' })).value;
const shownContextMenu = (app) => waitFor(() => contextMenu(app), { what: 'a context menu' });

const title = async (app) => (await app.windows()).find((window) => window.label === 'main').title;

describe('find bar, title and spell checking', { skip }, () => {
  let session;
  let server;
  let app;
  let startTitle;
  // The installation's first page.
  const first = () => openListedInstallation(session, app, server.origin);
  // A click into the field, which the page then focuses; clicked again if
  // the click came while a closing context menu still took the pointer.
  const clickField = async (id) => {
    await waitFor(async () => {
      await clickElement(session, app, `#${id}`);
      await delay(200);
      return (await app.eval('return document.activeElement?.id')) === id;
    }, { what: `the field ${id} to take the focus` });
  };
  const open = async (page) => {
    await clickElement(session, app, `#to-${page}`);
    await waitFor(async () => (await app.eval('return location.pathname')) === `/${page}`,
      { what: `the page /${page}` });
    await settled(app);
  };

  before(async () => {
    session = await Session.start();
    server = await InstallationServer.start();
    // The installation's first page links to the others.
    const pages = ['find', 'find-moving', 'renaming', 'untitled', 'writing'];
    server.route('/', `<!doctype html><html><head><title>Start</title></head><body>
      ${pages.map((page) => `<p><a id="to-${page}" href="/${page}">${page}</a></p>`).join('')}</body></html>`);
    server.route('/find', FIND);
    server.route('/find-moving', FIND_MOVING);
    server.route('/find-next', FIND_NEXT);
    server.route('/renaming', RENAMING);
    server.route('/untitled', UNTITLED);
    server.route('/writing', WRITING);
    app = await session.launch([], { env: { LANG: 'de_DE.UTF-8' } });
    await startPageReady(app);
    startTitle = await title(app);
    // The person opens the installation from the start page, which makes
    // it a known one.
    await typeAddress(session, app, server.origin);
    await waitFor(async () => (await app.eval('return location.pathname')) === '/', { what: 'the installation' });
    await settled(app);
  });
  after(async () => {
    await session?.stop();
    await server?.stop();
  });

  test('the window is titled after the page it shows, and "Tolva" on the start page', async () => {
    assert.equal(startTitle, 'Tolva');
    await first();
    await waitFor(async () => (await title(app)) === 'Start – Tolva', { what: 'the installation\'s title' });

    await open('renaming');
    await waitFor(async () => (await title(app)) === 'Entwurf – Tolva', { what: 'the page\'s first title' });
    // The page's own script changes its title.
    await waitFor(async () => (await title(app)) === 'Aufträge – Tolva', { what: 'the page\'s new title' });

    await pressKeys(session, 'alt+Left');
    await waitFor(async () => (await title(app)) === 'Start – Tolva', { what: 'the title after going back' });
    await open('untitled');
    await waitFor(async () => (await title(app)) === 'Tolva', { what: 'the title of a page without one' });

    await pressKeys(session, 'ctrl+shift+o');
    await waitFor(async () => (await app.eval('return location.origin')) === 'app://localhost',
      { what: 'the start page' });
    await settled(app);
    await waitFor(async () => (await title(app)) === 'Tolva', { what: 'the start page\'s title' });
  });

  test('Control+F finds, counts and steps through the matches; Escape closes the bar', async () => {
    await first();
    await open('find');
    const pageHeight = await app.eval('return innerHeight');
    const selected = () => app.eval('return getSelection().anchorNode?.parentElement?.id ?? null');
    const shown = async (text) => (await locate(app, text)).length === 1;

    await pressKeys(session, 'ctrl+f');
    await waitFor(() => shown('Auf der Seite suchen'), { what: 'the empty search field' });
    // The bar sits above the page, which gets smaller instead of covered.
    await waitFor(async () => (await app.eval('return innerHeight')) < pageHeight, { what: 'a smaller page' });

    await typeText(session, 'tolva');
    await waitFor(() => shown('1 von 3'), { what: 'the first of three matches' });
    assert.equal(await selected(), 'm1');
    const highlighted = await highlightedPixels(session);
    assert.ok(highlighted > 0, 'the matches are highlighted');
    const steps = [
      ['Return', '2 von 3', 'm2'], ['ctrl+g', '3 von 3', 'm3'], ['ctrl+g', '1 von 3', 'm1'],
      ['shift+Return', '3 von 3', 'm3'], ['ctrl+shift+g', '2 von 3', 'm2'],
    ];
    for (const [keys, count, match] of steps) {
      await pressKeys(session, keys);
      await waitFor(() => shown(count), { what: `"${count}" after ${keys}` });
      await waitFor(async () => (await selected()) === match, { what: `${match} selected after ${keys}` });
    }

    await typeText(session, 'x');
    await waitFor(() => shown('Keine Treffer'), { what: 'no match for "tolvax"' });
    await pressKeys(session, 'BackSpace');
    await waitFor(() => shown('1 von 3'), { what: 'the matches again' });

    await pressKeys(session, 'Escape');
    await waitFor(async () => !(await shown('Auf der Seite suchen')) && !(await shown('1 von 3')),
      { what: 'the bar to close' });
    await waitFor(async () => (await app.eval('return innerHeight')) === pageHeight, { what: 'the page\'s full height' });
    await waitFor(async () => (await highlightedPixels(session)) === 0, { what: 'the highlight to go' });
    // The keys go to the page again.
    await typeText(session, 'q');
    await waitFor(async () => (await app.eval('return window.typed')) === 'q', { what: 'the page to take the keys' });
  });

  test('on the next page the bar keeps its text but not the old count, and Enter searches anew', async () => {
    await first();
    await open('find-moving');
    const selected = () => app.eval('return getSelection().anchorNode?.parentElement?.id ?? null');
    const shown = async (text) => (await locate(app, text)).length === 1;
    await pressKeys(session, 'ctrl+f');
    // Empty, or with the text it kept, searched again.
    await waitFor(async () => (await shown('Auf der Seite suchen')) || shown('1 von 3'),
      { what: 'the search field' });
    // Whatever the field kept, a letter more finds nothing; then its text is
    // replaced.
    await typeText(session, 'x');
    await waitFor(() => shown('Keine Treffer'), { what: 'no match' });
    await pressKeys(session, 'ctrl+a');
    await typeText(session, 'tolva');
    await waitFor(() => shown('1 von 3'), { what: 'the first of three matches, the field\'s text replaced' });
    await pressKeys(session, 'ctrl+g');
    await waitFor(() => shown('2 von 3'), { what: 'the second match' });
    await pressKeys(session, 'ctrl+g');
    // The page moves on by itself.
    await waitFor(async () => (await app.eval('return location.pathname')) === '/find-next',
      { what: 'the page to move on' });
    await settled(app);
    await waitFor(async () => !(await shown('3 von 3')), { what: 'the old page\'s count to go' });

    // The field kept "tolva".
    await pressKeys(session, 'Return');
    await waitFor(() => shown('1 von 2'), { what: 'the first of the new page\'s two matches' });
    assert.equal(await selected(), 'n1');
    await pressKeys(session, 'Escape');
    await waitFor(async () => !(await shown('1 von 2')), { what: 'the bar to close' });
  });

  test('a misspelled German word in a text field is marked, with WebKit\'s suggestions', async () => {
    // The checker is on once the pages of the start have loaded.
    const spelling = await waitFor(async () => {
      const { value } = await app.request({ op: 'spelling' });
      return value.enabled && value;
    }, { what: 'the spell checker' });
    assert.deepEqual(spelling.languages, ['de_DE']);
    assert.equal(await contextMenu(app), null);

    await first();
    await open('writing');
    await clickField('text');
    await typeText(session, 'Rechtschreibfeler ');
    await waitFor(async () => (await app.eval("return document.getElementById('text').value")) === 'Rechtschreibfeler ',
      { what: 'the typed word' });
    // A right click on the word.
    await clickElement(session, app, '#text', { at: { x: 30, y: 10 }, button: 3 });
    assert.ok((await shownContextMenu(app)).includes('spelling-guess'), 'spelling suggestions');
    await waitFor(async () => (await locate(app, 'Rechtschreibfehler')).length === 1, { what: 'the suggestion drawn' });
    await pressKeys(session, 'Escape');
    await waitFor(async () => (await locate(app, 'Rechtschreibfehler')).length === 0, { what: 'the menu to close' });

    // A word that is right in German, and wrong in English: the checker is
    // German.
    await clickField('more');
    await typeText(session, 'Fenster ');
    await waitFor(async () => (await app.eval("return document.getElementById('more').value")) === 'Fenster ',
      { what: 'the second word' });
    await clickElement(session, app, '#more', { at: { x: 20, y: 10 }, button: 3 });
    const actions = await shownContextMenu(app);
    assert.ok(actions.includes('paste') && !actions.includes('spelling-guess') &&
      !actions.includes('ignore-spelling'), `no suggestions in ${actions}`);
    await pressKeys(session, 'Escape');
  });

  test('the start page\'s address field, marked spellcheck="false", stays unchecked', async () => {
    await pressKeys(session, 'ctrl+shift+o');
    await waitFor(async () => (await app.eval('return location.origin')) === 'app://localhost',
      { what: 'the start page' });
    await startPageReady(app);
    await contextMenu(app);  // watching from here on
    await clickField('address');
    await typeText(session, 'Rechtschreibfeler');
    await clickElement(session, app, '#address', { at: { x: 30, y: 12 }, button: 3 });
    const actions = await shownContextMenu(app);
    assert.ok(actions.includes('paste') && !actions.includes('spelling-guess'), `no suggestions in ${actions}`);
    await pressKeys(session, 'Escape');
  });

  // The find bar's highlight: pixels of its yellow on the screen.
  async function highlightedPixels() {
    const file = path.join(session.root, 'highlight.png');
    await session.screenshot(file);
    const { stdout } = await run('convert', [file, '-fuzz', '10%', '-fill', 'black', '+opaque', '#ffff00',
      '-fill', 'white', '-opaque', '#ffff00', '-format', '%[fx:round(mean*w*h)]', 'info:']);
    fs.rmSync(file, { force: true });
    return Number(stdout.trim());
  }
});
