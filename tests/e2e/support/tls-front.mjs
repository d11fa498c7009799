// An https installation for end-to-end tests: a TLS listener on a loopback
// address with a self-signed certificate for that address (made by openssl),
// which hands every decrypted connection to a plain installation server, so
// that server records the requests as usual. The app trusts the certificate
// only when a person trusts it on the app's error page, or a test tells it to
// (control operation "trust-certificate").
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import tls from 'node:tls';
import { promisify } from 'node:util';

const run = promisify(execFile);

async function selfSignedCertificate(host) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tolva-e2e-tls-'));
  try {
    const key = path.join(dir, 'key.pem');
    const certificate = path.join(dir, 'certificate.pem');
    await run('openssl', ['req', '-x509', '-nodes', '-days', '2',
      '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1',
      '-subj', `/CN=${host}`, '-addext', `subjectAltName=IP:${host}`,
      '-keyout', key, '-out', certificate]);
    // As openssl prints it: "sha256 Fingerprint=AB:CD:…".
    const { stdout } = await run('openssl',
      ['x509', '-noout', '-fingerprint', '-sha256', '-in', certificate]);
    return {
      key: fs.readFileSync(key, 'utf8'),
      certificate: fs.readFileSync(certificate, 'utf8'),
      fingerprint: stdout.trim().split('=')[1],
    };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

export class TlsFront {
  #listener;
  #sockets = new Set();

  // `backend` is a started InstallationServer on 127.0.0.1. Each start makes
  // a certificate of its own; a port may be given to come back where an
  // earlier front listened.
  static async start(backend, { host = '127.0.0.2', port = 0 } = {}) {
    const front = new TlsFront();
    front.host = host;
    const { key, certificate, fingerprint } = await selfSignedCertificate(host);
    front.certificate = certificate;
    front.fingerprint = fingerprint;
    front.#listener = tls.createServer({ key, cert: certificate }, (socket) => {
      const inner = net.connect(backend.port, '127.0.0.1');
      for (const end of [socket, inner]) {
        front.#sockets.add(end);
        end.on('close', () => front.#sockets.delete(end));
        // A peer that goes away ends both halves; there is nobody to tell.
        end.on('error', () => {
          socket.destroy();
          inner.destroy();
        });
      }
      socket.pipe(inner).pipe(socket);
    });
    front.#listener.listen(port, host);
    await new Promise((resolve) => front.#listener.once('listening', resolve));
    front.port = front.#listener.address().port;
    return front;
  }

  get origin() {
    const host = this.host.includes(':') ? `[${this.host}]` : this.host;  // IPv6 in brackets
    return `https://${host}:${this.port}`;
  }

  async stop() {
    for (const socket of this.#sockets) socket.destroy();
    await new Promise((resolve) => this.#listener.close(resolve));
  }
}
