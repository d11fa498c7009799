// The desktop's notification service as a test sees it: a stand-in
// (tests/support/notification_service.cpp) on a session's D-Bus bus that
// records every call the app makes and clicks or dismisses a notification
// the way a desktop reports it.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import fs from 'node:fs';
import path from 'node:path';

import { buildDir, waitFor } from './session.mjs';

export const serviceBinary = path.join(buildDir, 'tests/support/tolva-notification-service');
export const haveService = fs.existsSync(serviceBinary);

export class NotificationService {
  // Every call received, in order: {call: 'Notify', id, app_name, ...} or
  // {call: 'CloseNotification', id}.
  calls = [];
  #child;
  #lines = [];

  static async start(session) {
    const service = new NotificationService();
    service.#child = spawn(serviceBinary, [], { env: session.env, stdio: ['pipe', 'pipe', 'inherit'] });
    let buffer = '';
    service.#child.stdout.setEncoding('utf8');
    service.#child.stdout.on('data', (chunk) => {
      buffer += chunk;
      let end;
      while ((end = buffer.indexOf('\n')) >= 0) {
        const line = buffer.slice(0, end);
        buffer = buffer.slice(end + 1);
        if (line.startsWith('{')) service.calls.push(JSON.parse(line));
        else service.#lines.push(line);
      }
    });
    await waitFor(() => service.#lines.includes('ready'), { what: 'the notification service' });
    return service;
  }

  notified() {
    return this.calls.filter((call) => call.call === 'Notify');
  }

  // Waits for the first Notify whose summary is the title.
  waitForNotify(summary) {
    return waitFor(() => this.notified().find((call) => call.summary === summary),
      { what: `a notification "${summary}"` });
  }

  // Clicks the notification as the person would on the desktop.
  click(id) {
    return this.#command(`click ${id}`);
  }

  dismiss(id) {
    return this.#command(`dismiss ${id}`);
  }

  async #command(line) {
    this.#child.stdin.write(`${line}\n`);
    await waitFor(() => this.#lines.includes(`done ${line}`), { what: `the service to do "${line}"` });
  }

  async stop() {
    this.#child.stdin.end();
    await Promise.race([once(this.#child, 'exit'), new Promise((r) => setTimeout(r, 3000))]);
    if (this.#child.exitCode === null) this.#child.kill();
  }
}
