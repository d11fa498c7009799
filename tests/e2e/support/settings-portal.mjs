// The desktop's colour-scheme preference as a test sets it: a stand-in for
// the settings portal (tests/support/settings_portal.cpp) on a session's
// D-Bus bus, with the key's value given at start and changed while it runs.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import fs from 'node:fs';
import path from 'node:path';

import { buildDir } from './session.mjs';

export const portalBinary = path.join(buildDir, 'tests/support/tolva-settings-portal');
export const havePortal = fs.existsSync(portalBinary);

// The values of org.freedesktop.appearance color-scheme.
export const NO_PREFERENCE = 0;
export const PREFER_DARK = 1;
export const PREFER_LIGHT = 2;

export class SettingsPortal {
  #child;
  #lines = [];
  #waiting = [];

  static async start(session, colorScheme) {
    const portal = new SettingsPortal();
    portal.#child = spawn(portalBinary, [String(colorScheme)], {
      env: session.env, stdio: ['pipe', 'pipe', 'inherit'],
    });
    let buffer = '';
    portal.#child.stdout.setEncoding('utf8');
    portal.#child.stdout.on('data', (chunk) => {
      buffer += chunk;
      let end;
      while ((end = buffer.indexOf('\n')) >= 0) {
        portal.#lines.push(buffer.slice(0, end));
        buffer = buffer.slice(end + 1);
      }
      portal.#deliver();
    });
    await portal.#line('ready');
    return portal;
  }

  // Changes the value; resolves once the portal has announced the change.
  async set(colorScheme) {
    this.#child.stdin.write(`${colorScheme}\n`);
    await this.#line(`changed ${colorScheme}`);
  }

  async stop() {
    this.#child.stdin.end();
    await Promise.race([once(this.#child, 'exit'), new Promise((r) => setTimeout(r, 3000))]);
    if (this.#child.exitCode === null) this.#child.kill();
  }

  #line(expected) {
    return new Promise((resolve, reject) => {
      this.#waiting.push({ expected, resolve, reject });
      this.#deliver();
    });
  }

  #deliver() {
    while (this.#lines.length && this.#waiting.length) {
      const line = this.#lines.shift();
      const { expected, resolve, reject } = this.#waiting.shift();
      if (line === expected) resolve();
      else reject(new Error(`settings portal said "${line}", not "${expected}"`));
    }
  }
}
