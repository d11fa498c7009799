// Downloads in the real app: a file that an installation serves as an
// attachment lands in the Downloads folder under a name that replaces
// nothing, and the system's default handler is asked to open it, unless it
// is a program or a script.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';

import { InstallationServer } from './support/installation-server.mjs';
import { haveBinary, Session, testBinary, waitFor } from './support/session.mjs';

const skip = haveBinary ? false : `the test build ${testBinary} is missing`;

const attachment = (name, type) => ({
  'content-type': type,
  'content-disposition': `attachment; filename="${name}"`,
});

const FILES = {
  'report.pdf': { body: '%PDF-1.4\n1 0 obj << >> endobj\ntrailer << >>\n%%EOF\n', type: 'application/pdf' },
  'notes.txt': { body: 'Notizen zur Installation\n', type: 'text/plain; charset=utf-8' },
  'install.sh': { body: '#!/bin/sh\necho installed\n', type: 'application/octet-stream' },
  // A real program: the ELF file of `true`.
  'helper': { body: fs.readFileSync('/bin/true'), type: 'application/octet-stream' },
};

describe('downloads', { skip }, () => {
  let session;
  let server;
  let app;
  const saved = (name) => path.join(session.downloads, name);

  // Starts the download of the served file from the page in the main window,
  // as a click on a link to it does, and waits until the file has landed
  // under the expected name with the served bytes.
  async function download(file, expectedName) {
    await app.eval(`
      const link = document.createElement('a');
      link.href = ${JSON.stringify(`/files/${file}`)};
      document.body.append(link);
      link.click();
      return true`);
    const body = Buffer.from(FILES[file].body);
    await waitFor(() => fs.existsSync(saved(expectedName)) && fs.readFileSync(saved(expectedName)).equals(body),
      { what: `${expectedName} in the Downloads folder` });
  }

  before(async () => {
    session = await Session.start();
    server = await InstallationServer.start();
    for (const [name, { body, type }] of Object.entries(FILES)) {
      server.route(`/files/${name}`, body, attachment(name, type));
    }
    // A fresh account need not have a Downloads folder yet.
    fs.rmSync(session.downloads, { recursive: true, force: true });
    app = await session.launch();
    await app.eval(`location.href = ${JSON.stringify(`${server.origin}/files`)}; return true`);
    await waitFor(async () => (await app.eval('return location.href')) === `${server.origin}/files`,
      { what: 'the installation page' });
  });
  after(async () => {
    await session?.stop();
    await server?.stop();
  });

  test('a document lands under its own name in a Downloads folder made for it and is opened', async () => {
    await download('report.pdf', 'report.pdf');
    await waitFor(() => session.opened().includes(saved('report.pdf')), { what: 'report.pdf to be opened' });
    // The page that started the download stays.
    assert.equal(await app.eval('return location.href'), `${server.origin}/files`);
  });

  test('a second download of the same file gets " (2)" and is opened too', async () => {
    await download('report.pdf', 'report (2).pdf');
    await waitFor(() => session.opened().length === 2, { what: 'the second file to be opened' });
    assert.deepEqual(session.opened(), [saved('report.pdf'), saved('report (2).pdf')]);
    assert.deepEqual(fs.readdirSync(session.downloads).sort(), ['report (2).pdf', 'report.pdf']);
  });

  test('a script and a program are saved but not opened', async () => {
    await download('install.sh', 'install.sh');
    await download('helper', 'helper');
    // A text document downloaded after them is opened; had either of them
    // been handed to the system, that would have happened before.
    await download('notes.txt', 'notes.txt');
    await waitFor(() => session.opened().includes(saved('notes.txt')), { what: 'notes.txt to be opened' });
    assert.deepEqual(session.opened(), [saved('report.pdf'), saved('report (2).pdf'), saved('notes.txt')]);

    // The system's default handler would have recorded them if asked.
    const run = promisify(execFile);
    for (const name of ['install.sh', 'helper']) {
      await run('gio', ['open', saved(name)], { env: session.env });
      await waitFor(() => session.opened().includes(saved(name)), { what: `the handler to record ${name}` });
    }
  });
});

// Downloads that an installation's page starts by itself, from hidden frames
// and without a click, once the app has opened it at start as the standard
// installation: a few of different kinds, then a flood of a hundred.
describe('downloads a page starts by itself', { skip }, () => {
  let session;
  let server;
  let launched;
  const saved = (name) => path.join(session.downloads, name);
  const opened = (name) => session.opened().includes(saved(name));
  const landed = (name, body) => waitFor(
    () => fs.existsSync(saved(name)) && fs.readFileSync(saved(name)).equals(Buffer.from(body)),
    { what: `${name.slice(0, 40)} in the Downloads folder` });

  // WebKit writes a download under its name with ".wkdownload" (11 bytes)
  // appended until it has finished, so a name may take 255 - 11 bytes.
  const PNG = Buffer.from('89504e470d0a1a0a0000000d4948445200000001000000010806000000', 'hex');
  const PDF = '%PDF-1.4\n%%EOF\n';
  // In the order the page starts them: had the package or the HTML file been
  // handed to the system, that would have happened before the long-named
  // document, the first the app opens, is opened.
  const DOWNLOADS = [
    { at: '/files/setup.deb', name: 'setup.deb', body: '!<arch>\ndebian-binary   ' },
    { at: '/files/page.html', name: 'page.html', body: '<!doctype html><script>1</script>' },
    { at: '/files/long', name: `${'a'.repeat(296)}.pdf`, lands: `${'a'.repeat(240)}.pdf`, body: PDF },
    { at: '/files/folder/', name: '', lands: 'Tolva-Download', body: 'kein Name' },
    { at: '/files/photo', name: 'photo.png', body: PNG },
  ];
  const [deb, html, long, nameless, png] = DOWNLOADS;
  const FLOOD = Array.from({ length: 100 }, (_, n) => ({ at: `/files/flood-${n}`, name: `flood-${n}.pdf`, body: PDF }));

  before(async () => {
    session = await Session.start();
    server = await InstallationServer.start();
    for (const { at, name, body } of [...DOWNLOADS, ...FLOOD]) {
      server.route(at, body, attachment(name, 'application/octet-stream'));
    }
    server.route('/', `<!doctype html><title>Installation</title><body><script>
      const download = (address) => {
        const frame = document.createElement('iframe');
        frame.hidden = true;
        frame.src = address;
        document.body.append(frame);
      };
      // One hidden frame after another, each a moment after the last; then
      // a hundred, 10 ms apart.
      const addresses = ${JSON.stringify(DOWNLOADS.map((each) => each.at))};
      const flood = ${JSON.stringify(FLOOD.map((each) => each.at))};
      addresses.forEach((address, index) => setTimeout(() => download(address), 300 * (index + 1)));
      flood.forEach((address, index) => setTimeout(() => download(address), 1800 + 10 * index));
    </script></body>`);
    fs.mkdirSync(path.dirname(session.installationsFile()), { recursive: true });
    fs.writeFileSync(session.installationsFile(),
      JSON.stringify({ list: [server.origin], last: null, standard: server.origin }));
    launched = Date.now();
    await session.launch();
  });
  after(async () => {
    await session?.stop();
    await server?.stop();
  });

  test('a 300-byte name lands shortened with its extension and is opened, an empty one lands as Tolva-Download',
    async () => {
      await landed(long.lands, long.body);
      await waitFor(() => opened(long.lands), { what: `${long.lands.slice(0, 40)} to be opened` });
      await landed(nameless.lands, nameless.body);
    });

  test('a package and an HTML file are saved but not opened', async () => {
    for (const { name, body } of [deb, html]) await landed(name, body);
    await waitFor(() => opened(long.lands), { what: 'the document after them to be opened' });
    assert.deepEqual([deb, html].filter(({ name }) => opened(name)), []);

    // The system's default handler would have recorded them if asked.
    const run = promisify(execFile);
    for (const { name } of [deb, html]) {
      await run('gio', ['open', saved(name)], { env: session.env });
      await waitFor(() => opened(name), { what: `the handler to record ${name}` });
    }
  });

  test('of the downloads the page starts by itself, one is opened every ten seconds; all are saved',
    async () => {
      for (const { name, body } of [png, ...FLOOD]) await landed(name, body);
      // What the app opened last reaches the handler.
      await delay(1000);
      const seconds = (Date.now() - launched) / 1000;
      const openable = [long.lands, nameless.lands, png.name, ...FLOOD.map(({ name }) => name)];
      const count = openable.filter(opened).length;
      assert.ok(count >= 1 && count <= Math.floor(seconds / 10) + 1, `${count} opened in ${seconds} s`);
    });
});
