// Installations with a certificate of their own (self-signed here, made by
// openssl for a loopback address): the error page names what is wrong and
// the certificate's fingerprint, the person trusts exactly that certificate
// with a click, it holds after a restart, and another certificate later for
// the same host is not trusted. A foreign page cannot get any certificate
// trusted, whatever it tries.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { setTimeout as delay } from 'node:timers/promises';
import { after, before, describe, test } from 'node:test';

import { InstallationServer } from './support/installation-server.mjs';
import { typeAddress } from './support/pointer.mjs';
import { at, haveBinary, Session, startPageReady, testBinary, waitFor } from './support/session.mjs';
import { TlsFront } from './support/tls-front.mjs';
import { clickText, errorPage, errorPageShown } from './support/widgets.mjs';

const skip = haveBinary ? false : `the test build ${testBinary} is missing`;

const trustedFile = (session) =>
  path.join(session.configHome, 'org.tolva.TolvaApp', 'trusted-certificates.json');
const readTrusted = (session) => {
  try {
    return JSON.parse(fs.readFileSync(trustedFile(session), 'utf8'));
  } catch {
    return null;
  }
};

// The details as label → value.
const details = (page) => Object.fromEntries(
  page.details.flatMap((text, index) => (index % 2 ? [] : [[text, page.details[index + 1]]])));

describe('the certificate of a self-hosted installation', { skip }, () => {
  let session;
  let backend;
  let front;
  let app;

  before(async () => {
    session = await Session.start();
    backend = await InstallationServer.start();
    front = await TlsFront.start(backend);
  });
  after(async () => {
    await session?.stop();
    await front?.stop();
    await backend?.stop();
  });

  test('added from the start page, it is named on the error page and trusted with a click', async () => {
    app = await session.launchAlone();
    await startPageReady(app);
    await typeAddress(session, app, front.origin);

    const page = await errorPageShown(app);
    assert.equal(page.title, `Die Verbindung zu ${front.host}:${front.port} ist nicht sicher`);
    assert.match(page.paragraphs.join(' '), /selbst signiert/);
    const facts = details(page);
    assert.equal(facts['SHA-256-Fingerabdruck'], front.fingerprint);
    assert.equal(facts['Ausgestellt für'], `CN=${front.host}`);
    assert.equal(facts['Ausgestellt von'], `CN=${front.host}`);
    assert.match(facts['Gültig'], /^vom \d\d\.\d\d\.\d{4}, \d\d:\d\d UTC bis \d\d\.\d\d\.\d{4}, \d\d:\d\d UTC$/);
    assert.deepEqual(page.buttons, ['Erneut versuchen', 'Zur Liste', 'Zertifikat vertrauen']);
    assert.equal(page.focused, 'Erneut versuchen');
    assert.equal(backend.requests.length, 0);
    assert.equal(readTrusted(session), null);

    await clickText(session, app, 'Zertifikat vertrauen');
    await at(app, `${front.origin}/`);
    assert.equal((await errorPage(app)).shown, false);
    assert.equal(backend.requestsTo('/').length, 1);
    const trusted = readTrusted(session);
    assert.deepEqual(Object.keys(trusted), [front.host]);
    assert.equal(trusted[front.host].trim(), front.certificate.trim());
  });

  test('after a restart the installation opens at once', async () => {
    await app.quit();
    const seen = backend.requests.length;
    app = await session.launchAlone();
    await at(app, `${front.origin}/`);
    assert.equal((await errorPage(app)).shown, false);
    assert.equal(backend.requests.length, seen + 1);
  });

  test('another certificate later for the same host is not trusted: the page says it changed', async () => {
    await app.quit();
    const { port, fingerprint: before } = front;
    const trusted = readTrusted(session);
    await front.stop();
    front = await TlsFront.start(backend, { port });
    assert.notEqual(front.fingerprint, before);

    app = await session.launchAlone();
    const page = await errorPageShown(app);
    assert.equal(page.title, `Das Zertifikat von ${front.host}:${front.port} hat sich geändert`);
    assert.equal(details(page)['SHA-256-Fingerabdruck'], front.fingerprint);
    assert.deepEqual(readTrusted(session), trusted);
    await app.quit();
  });
});

describe('the certificate of an installation at an IPv6 address', { skip }, () => {
  let session;
  let backend;
  let front;

  before(async () => {
    session = await Session.start();
    backend = await InstallationServer.start();
    front = await TlsFront.start(backend, { host: '::1' });
  });
  after(async () => {
    await session?.stop();
    await front?.stop();
    await backend?.stop();
  });

  // The host is kept as the address writes it, in brackets.
  test('is trusted with a click and holds after a restart', async () => {
    let app = await session.launchAlone();
    await startPageReady(app);
    await typeAddress(session, app, front.origin);
    const page = await errorPageShown(app);
    assert.equal(page.title, `Die Verbindung zu [::1]:${front.port} ist nicht sicher`);
    await clickText(session, app, 'Zertifikat vertrauen');
    await at(app, `${front.origin}/`);
    assert.equal(backend.requestsTo('/').length, 1);
    assert.deepEqual(Object.keys(readTrusted(session)), ['[::1]']);

    await app.quit();
    app = await session.launchAlone();
    await at(app, `${front.origin}/`);
    assert.equal((await errorPage(app)).shown, false);
    assert.equal(backend.requestsTo('/').length, 2);
    await app.quit();
  });
});

describe('a foreign page and the certificates', { skip }, () => {
  let session;
  let server; // the installation the app opens, over http
  let site; // a foreign site the installation links to
  let backend; // behind the https installation whose certificate fails
  let front;

  before(async () => {
    session = await Session.start();
    server = await InstallationServer.start();
    site = await InstallationServer.start({ host: '127.0.0.3' });
    backend = await InstallationServer.start();
    front = await TlsFront.start(backend, { host: '127.0.0.4' });
  });
  after(async () => {
    await session?.stop();
    for (const each of [front, server, site, backend]) await each?.stop();
  });

  test('cannot get a certificate trusted, whatever it tries', async () => {
    const team = `${server.origin}/team`;
    const secure = front.origin;
    server.route('/team', `<!doctype html><a id="out" href="${site.origin}/evil">Raus</a>
      <script>setTimeout(() => document.getElementById('out').click(), 300);</script>`);
    // Asks the bridge for every command name a trust might hide behind,
    // embeds and opens the installation whose certificate fails, reports,
    // and finally takes the window there itself.
    const names = ['trust_certificate', 'trust-certificate', 'allow_tls_certificate', 'trust',
      'error_page', 'webview:trust_certificate', 'app:trust_certificate', 'remember_installation'];
    site.route('/evil', `<!doctype html><h1>Evil</h1><script>
      setTimeout(async () => {
        const results = [];
        for (const name of ${JSON.stringify(names)}) {
          try {
            await window.__SHELL__.invoke(name, { host: '127.0.0.4', pem: 'x', url: ${JSON.stringify(secure)} });
            results.push(name + ': answered');
          } catch (error) {
            results.push(name + ': ' + error);
          }
        }
        const frame = document.createElement('iframe');
        frame.src = ${JSON.stringify(`${secure}/framed`)};
        document.body.append(frame);
        window.open(${JSON.stringify(`${secure}/opened`)});
        await fetch('/report?results=' + encodeURIComponent(JSON.stringify(results)));
        setTimeout(() => { location.href = ${JSON.stringify(`${secure}/top`)}; }, 1000);
      }, 300);</script>`);
    fs.mkdirSync(path.dirname(session.installationsFile()), { recursive: true });
    fs.writeFileSync(session.installationsFile(),
      JSON.stringify({ list: [team, secure], last: team, standard: null }));

    const app = await session.launchAlone();
    const report = await waitFor(() => site.requestsTo('/report')[0], { what: 'the foreign page\'s report' });
    const results = JSON.parse(new URLSearchParams(report.search).get('results'));
    for (const result of results) assert.match(result, /not allowed by ACL/, result);

    // The window itself ends on the error page of the known installation,
    // which offers the trust to the person only.
    const page = await errorPageShown(app);
    assert.equal(page.address, `${secure}/top`);
    assert.ok(page.buttons.includes('Zertifikat vertrauen'));
    await delay(2000);
    assert.equal((await errorPage(app)).shown, true);
    assert.equal(readTrusted(session), null);
    assert.equal(backend.requests.length, 0, backend.requests.map((each) => each.path).join(' '));
    await app.quit();
  });
});
