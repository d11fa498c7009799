// The download bar of the main window, with downloads that an installation's
// page starts by itself from hidden frames: a running download shows its name
// and progress and can be cancelled with a click, one that runs to the end is
// opened and shows "Fertig", one whose server breaks off early is a failure
// that leaves no file, and quitting ends what still runs without leftovers.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { promisify } from 'node:util';
import zlib from 'node:zlib';
import { after, before, describe, test } from 'node:test';

import { FileManager, haveFileManager } from './support/file-manager.mjs';
import { InstallationServer } from './support/installation-server.mjs';
import { haveBinary, Session, testBinary, waitFor } from './support/session.mjs';
import { clickPlace, clickText, locate } from './support/widgets.mjs';

const run = promisify(execFile);
const skip = !haveBinary ? `the test build ${testBinary} is missing`
  : !haveFileManager ? 'the file manager stand-in is missing' : false;

const MB = 1_000_000;
const SIZE = 12 * MB;
// About 1 MB a second: a tenth of a megabyte every tenth of a second.
const CHUNK = MB / 10;
const TICK = 100;
// The main window's least width.
const NARROW = 400;

const headers = (name, extra = {}) => ({
  'content-type': 'application/zip',
  'content-disposition': `attachment; filename="${name}"`,
  'cache-control': 'no-store',
  ...extra,
});

// Sends `size` bytes announced with a Content-Length, a chunk every tick,
// and after `breakAfter` bytes ends the connection: 'close' as a server that
// stops in an orderly way (WebKit then reports the download finished),
// 'reset' abruptly. Answers what became of the transfer.
function serveSlowly(response, name, { breakAfter, ending = 'close' } = {}) {
  const transfer = { sent: 0, closedEarly: false };
  response.writeHead(200, headers(name, {
    'content-length': String(SIZE),
    ...(breakAfter ? { connection: 'close' } : {}),
  }));
  const timer = setInterval(() => {
    if (breakAfter && transfer.sent >= breakAfter) {
      clearInterval(timer);
      if (ending === 'reset') response.socket.resetAndDestroy(); else response.socket.end();
      return;
    }
    if (transfer.sent >= SIZE) {
      clearInterval(timer);
      response.end();
      return;
    }
    response.write(Buffer.alloc(CHUNK, 0x5a));
    transfer.sent += CHUNK;
  }, TICK);
  response.on('close', () => {
    clearInterval(timer);
    transfer.closedEarly = transfer.sent < SIZE;
  });
  return transfer;
}

describe('the download bar', { skip }, () => {
  let session;
  let server;
  let app;
  // The addresses the page fetches next; it starts each in a hidden frame.
  const next = [];
  const transfers = [];
  const saved = (name) => path.join(session.downloads, name);
  const files = () => fs.readdirSync(session.downloads).sort();
  const rows = async () => (await app.request({ op: 'downloads' })).value;
  const startFromPage = (...addresses) => next.push(...addresses);
  const pageHeight = () => app.eval('return innerHeight');
  const mainWindow = async () => (await app.windows()).find((window) => window.label === 'main');
  let fullHeight;

  // A coded response (gzip) whose body is larger than the file: its
  // Content-Length is not the file's size.
  const coded = zlib.gzipSync(crypto.randomBytes(2 * MB));

  before(async () => {
    session = await Session.start();
    server = await InstallationServer.start();
    server.route('/next', () => JSON.stringify(next.splice(0)),
      { 'content-type': 'application/json', 'cache-control': 'no-store' });
    server.handle('/files/paket.zip', (request, response) => {
      transfers.push(serveSlowly(response, 'paket.zip'));
    });
    server.handle('/files/cut.zip', (request, response) => {
      serveSlowly(response, 'cut.zip', { breakAfter: MB });
    });
    server.handle('/files/reset.zip', (request, response) => {
      serveSlowly(response, 'reset.zip', { breakAfter: MB, ending: 'reset' });
    });
    server.handle('/files/coded.bin', (request, response) => {
      response.writeHead(200, headers('coded.bin', {
        'content-type': 'application/octet-stream',
        'content-encoding': 'gzip',
        'content-length': String(coded.length),
      }));
      response.end(coded);
    });
    server.route('/', `<!doctype html><title>Installation</title><body><script>
      // The page asks its server what to download next, and starts each
      // download in a hidden frame of its own.
      async function poll() {
        try {
          const response = await fetch('/next', { cache: 'no-store' });
          for (const address of await response.json()) {
            const frame = document.createElement('iframe');
            frame.hidden = true;
            frame.src = address;
            document.body.append(frame);
          }
        } catch {}
        setTimeout(poll, 200);
      }
      poll();
    </script></body>`);
    fs.mkdirSync(path.dirname(session.installationsFile()), { recursive: true });
    fs.writeFileSync(session.installationsFile(),
      JSON.stringify({ list: [server.origin], last: null, standard: server.origin }));
    app = await session.launch();
    await waitFor(async () => (await app.eval('return location.href')) === `${server.origin}/`,
      { what: 'the installation page' });
    // As narrow as the main window may get, so that every row must fit.
    const [menu] = await locate(app, 'Ansicht');
    await run('xdotool', ['windowsize', String(menu.xid), String(NARROW), '800'], { env: session.env });
    await waitFor(async () => (await mainWindow()).innerWidth === NARROW && (await pageHeight()) < 800,
      { what: `the window to be ${NARROW} px wide` });
    fullHeight = await pageHeight();
  });
  after(async () => {
    await session?.stop();
    await server?.stop();
  });

  test('a running download shows its name and progress above the page; a click on "Abbrechen" ends it and leaves no file',
    async () => {
      startFromPage('/files/paket.zip');
      const [running] = await waitFor(async () => {
        const shown = await rows();
        return shown.length === 1 && /^[1-9]\d*,\d MB von 12,0 MB$/.test(shown[0].detail) && shown;
      }, { what: 'the download in the bar with a megabyte or more received' });
      assert.equal(running.title, 'paket.zip');
      assert.deepEqual(running.buttons, ['Abbrechen']);
      // The progress moves on while it runs.
      await waitFor(async () => (await rows())[0]?.detail !== running.detail,
        { what: 'the progress to move on' });
      // The window is as narrow as the main window may get: the whole row shows.
      const [button] = await locate(app, 'Abbrechen');
      assert.ok(button.x + button.width <= NARROW, 'the button "Abbrechen" is cut off');
      assert.equal((await mainWindow()).innerWidth, NARROW);
      // The bar takes its room from the page instead of covering it.
      assert.ok(await pageHeight() < fullHeight, 'the page is not shorter while the bar shows');
      assert.equal(await app.eval('return document.hasFocus()'), true);

      await clickText(session, app, 'Abbrechen');
      await waitFor(async () => (await rows()).length === 0, { what: 'the row to go' });
      await waitFor(() => files().length === 0, { what: 'no file left in the Downloads folder' });
      assert.equal(transfers[0].closedEarly, true);
      assert.deepEqual(session.opened(), []);
      await waitFor(async () => (await pageHeight()) >= fullHeight, { what: 'the page to get its room back' });
      // The click left the keyboard on the page.
      assert.equal(await app.eval('return document.hasFocus()'), true);
    });

  test('a server that announces 12 MB and breaks off after 1 MB gives a failure, no file and nothing opened',
    async () => {
      // Started together with a download that runs to the end (next test).
      startFromPage('/files/paket.zip', '/files/cut.zip', '/files/reset.zip');
      const failed = await waitFor(async () => {
        const shown = (await rows()).filter((row) => row.failed);
        return shown.length === 2 && shown;
      }, { what: 'two failed downloads in the bar' });
      assert.deepEqual(failed.map((row) => row.title).sort(),
        ['Download fehlgeschlagen: cut.zip', 'Download fehlgeschlagen: reset.zip']);
      for (const row of failed) {
        assert.match(row.detail,
          /^Die Verbindung brach nach \d+,\d MB von 12,0 MB ab\. Lade die Datei noch einmal herunter\.$/);
        assert.deepEqual(row.buttons, ['Schließen']);
      }
      // The orderly end came after exactly 1 MB.
      assert.equal(failed.find((row) => row.title.endsWith('cut.zip')).detail,
        'Die Verbindung brach nach 1,0 MB von 12,0 MB ab. Lade die Datei noch einmal herunter.');
      await waitFor(() => !files().some((name) => /^(cut|reset)\.zip/.test(name)),
        { what: 'no file under the broken downloads\' names' });
      assert.deepEqual(session.opened().filter((file) => /(cut|reset)\.zip/.test(file)), []);
    });

  test('the download let run to the end is opened and shows "Fertig" and leaves by itself; failed ones stay until closed',
    async () => {
      await waitFor(async () => (await rows()).some((row) => row.detail === 'Fertig'),
        { what: 'the download to finish', timeout: 30000 });
      const [finished] = (await rows()).filter((row) => !row.failed);
      assert.deepEqual(finished, { title: 'paket.zip', detail: 'Fertig', failed: false, buttons: ['Im Ordner zeigen'] });
      assert.equal(fs.statSync(saved('paket.zip')).size, SIZE);
      await waitFor(() => session.opened().includes(saved('paket.zip')), { what: 'paket.zip to be opened' });
      assert.deepEqual(files(), ['paket.zip']);

      // No file manager on this bus: the folder opens with the system's handler.
      await clickText(session, app, 'Im Ordner zeigen');
      await waitFor(() => session.opened().includes(session.downloads), { what: 'the Downloads folder to be opened' });
      assert.equal(await app.eval('return document.hasFocus()'), true);
      // Nothing else was opened all along: neither the cancelled download
      // nor the ones that broke off.
      assert.deepEqual(session.opened(), [saved('paket.zip'), session.downloads]);

      await waitFor(async () => (await rows()).every((row) => row.failed),
        { what: 'the finished row to leave by itself', timeout: 15000 });
      // The failed rows have stayed far longer than the finished one.
      assert.equal((await rows()).length, 2);
      const [first] = await waitFor(async () => {
        const places = await locate(app, 'Schließen');
        return places.length === 2 && places;
      }, { what: 'two close buttons' });
      await clickPlace(session, first);
      await waitFor(async () => (await rows()).length === 1, { what: 'one row to close' });
      await clickText(session, app, 'Schließen');
      await waitFor(async () => (await rows()).length === 0, { what: 'the other row to close' });
      await waitFor(async () => (await pageHeight()) >= fullHeight, { what: 'the page to get its room back' });
    });

  test('a coded response whose body is larger than its file is complete; a file manager shows it selected',
    async () => {
      startFromPage('/files/coded.bin');
      await waitFor(async () => (await rows()).some((row) => row.title === 'coded.bin' && row.detail === 'Fertig'),
        { what: 'coded.bin to finish' });
      assert.equal(fs.statSync(saved('coded.bin')).size, 2 * MB);

      const fileManager = await FileManager.start(session);
      try {
        const folderOpened = session.opened().filter((file) => file === session.downloads).length;
        await clickText(session, app, 'Im Ordner zeigen');
        await waitFor(() => fileManager.shown().length === 1, { what: 'the file manager to be asked' });
        assert.deepEqual(fileManager.shown(), [[`file://${saved('coded.bin')}`]]);
        assert.equal(session.opened().filter((file) => file === session.downloads).length, folderOpened);
      } finally {
        await fileManager.stop();
      }
    });

  test('quitting while a download runs ends it and leaves no partial file', async () => {
    startFromPage('/files/paket.zip');
    await waitFor(async () => (await rows()).some((row) => row.title === 'paket (2).zip' && /^[1-9]/.test(row.detail)),
      { what: 'the download to be under way' });
    await clickText(session, app, 'Tolva');
    await clickText(session, app, 'Tolva beenden');
    await app.exited;
    assert.deepEqual(files().filter((name) => name.startsWith('paket')), ['paket.zip']);
    assert.equal(fs.statSync(saved('paket.zip')).size, SIZE, 'the finished download stays');
  });
});
