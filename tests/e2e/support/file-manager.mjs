// The desktop's file manager as a test sees it: a stand-in
// (tests/support/file_manager.cpp) on a session's D-Bus bus that records
// the items it was asked to show.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import fs from 'node:fs';
import path from 'node:path';

import { buildDir, waitFor } from './session.mjs';

export const fileManagerBinary = path.join(buildDir, 'tests/support/tolva-file-manager');
export const haveFileManager = fs.existsSync(fileManagerBinary);

export class FileManager {
  #child;
  #lines = [];

  static async start(session) {
    const manager = new FileManager();
    manager.#child = spawn(fileManagerBinary, [], { env: session.env, stdio: ['pipe', 'pipe', 'inherit'] });
    let buffer = '';
    manager.#child.stdout.setEncoding('utf8');
    manager.#child.stdout.on('data', (chunk) => {
      buffer += chunk;
      let end;
      while ((end = buffer.indexOf('\n')) >= 0) {
        manager.#lines.push(buffer.slice(0, end));
        buffer = buffer.slice(end + 1);
      }
    });
    await waitFor(() => manager.#lines.includes('ready'), { what: 'the file manager on the bus' });
    return manager;
  }

  // The addresses of each ShowItems call, in order.
  shown() {
    return this.#lines.filter((line) => line.startsWith('show ')).map((line) => line.split(' ').slice(1));
  }

  async stop() {
    this.#child.stdin.end();
    await Promise.race([once(this.#child, 'exit'), new Promise((r) => setTimeout(r, 3000))]);
    if (this.#child.exitCode === null) this.#child.kill();
  }
}
