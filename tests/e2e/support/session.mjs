// A private desktop session for one end-to-end test: an Xvfb display, a D-Bus
// session bus, a fresh home with XDG directories, a desktop entry that records
// what the system's default handlers were asked to open, and the test build
// of the app with its control channel.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { afterEach } from 'node:test';
import { setTimeout as delay } from 'node:timers/promises';

export const buildDir = process.env.TOLVA_BUILD_DIR ?? path.resolve(import.meta.dirname, '../../../build');
export const testBinary = path.join(buildDir, 'src/app/tolva-testing');
export const haveBinary = fs.existsSync(testBinary);

// A build with AddressSanitizer and UndefinedBehaviorSanitizer
// (TOLVA_SANITIZE), as its CMake cache says.
export const sanitized = (() => {
  try {
    return /^TOLVA_SANITIZE:BOOL=ON$/m.test(fs.readFileSync(path.join(buildDir, 'CMakeCache.txt'), 'utf8'));
  } catch {
    return false;
  }
})();

// A sanitizer build answers about three times slower, and its start takes
// several seconds of the main thread: every wait and every period in which
// something must not happen stretches by this factor, so that a check keeps
// its strength instead of giving up too early or passing too soon.
export const slowdown = sanitized ? 3 : 1;

// The environment of a sanitizer build. A report ends the app at once, with
// its stack (UBSan prints none unless asked), and the test fails on it.
// Leak detection stays off: the tests end most launches with SIGTERM, where
// no leak check runs, and a suppression for GLib would match every
// allocation of ours, since all of it happens below GLib's main loop; the
// unit tests check the core for leaks. GTK draws with cairo instead of GL:
// under AddressSanitizer's allocator, Mesa's shader compiler kept the main
// thread busy for ten seconds and more at every start, and the renderer is
// not ours to check.
const SANITIZER_ENV = {
  ASAN_OPTIONS: 'detect_leaks=0:halt_on_error=1',
  UBSAN_OPTIONS: 'halt_on_error=1:print_stacktrace=1',
  GSK_RENDERER: 'cairo',
};

// The report of AddressSanitizer or UndefinedBehaviorSanitizer in a
// program's output, from its first line to the end, or null.
export function sanitizerReport(output) {
  const start = output.search(/^(=+\n)?==\d+==ERROR: \w+Sanitizer|^.*:\d+:\d+: runtime error: /m);
  return start < 0 ? null : output.slice(start);
}

// The sanitizer reports in the output of the programs that no test has
// failed for yet, marked as reported now.
function newReports(programs) {
  const reports = [];
  for (const program of programs) {
    const report = sanitizerReport(program.output);
    if (report && !program.reported) {
      program.reported = true;
      reports.push(`${program.name} (pid ${program.child.pid}) printed:\n${report}`);
    }
  }
  return reports.length ? new Error(`sanitizer report\n${reports.join('\n')}`) : null;
}

// The sessions under way. After each test of a test file (the benchmarks
// use sessions too, outside the test runner), a sanitizer report that one of
// their app processes printed fails that test, also when the test did not
// talk to the app any more after the fault; a session that stops fails on
// the reports that came since.
const running = new Set();
if (process.argv[1]?.endsWith('.test.mjs')) {
  afterEach(() => {
    const error = newReports([...running].flatMap((session) => session.programs));
    if (error) throw error;
  });
}

// The app ended while a test still talked to it: waits give up at once.
export class AppEnded extends Error {}

// Starts a process and resolves with the first line it prints on the given fd.
async function firstLine(command, args, fd = 1) {
  const stdio = ['ignore', 'pipe', 'pipe'];
  if (fd === 3) stdio.push('pipe');
  const child = spawn(command, args, { stdio });
  let text = '';
  const stream = child.stdio[fd];
  const line = await new Promise((resolve, reject) => {
    stream.on('data', (chunk) => {
      text += chunk;
      const end = text.indexOf('\n');
      if (end >= 0) resolve(text.slice(0, end).trim());
    });
    child.on('exit', (code) => reject(new Error(`${command} ended with ${code}`)));
  });
  return { child, line };
}

// How long a request of the control channel waits for its answer: every
// operation answers at once, or once the page's script has run, so an answer
// that takes longer was lost (a script whose page went away), and a waitFor
// of 20 s has time to ask again.
const REQUEST_TIMEOUT = 5000 * slowdown;

export async function waitFor(check, { timeout = 20000, interval = 100, what = 'condition' } = {}) {
  const end = Date.now() + timeout * slowdown;
  let last;
  for (;;) {
    try {
      last = await check();
      if (last) return last;
    } catch (error) {
      if (error instanceof AppEnded) throw error;
      last = error;
    }
    if (Date.now() > end) throw new Error(`timed out waiting for ${what} (last: ${last})`);
    await delay(interval);
  }
}

// Where the window's page is.
export const href = (app, window = 'main') => app.eval('return location.href', window);

// Waits until the main window shows the address.
export const at = (app, address) => waitFor(async () => (await href(app)) === address,
  { what: `the window main to show ${address}` });

// Resolves once the window's view has no load under way; the page-load hooks
// of its last load have run by then.
export const settled = (app, window = 'main') => waitFor(
  async () => (await app.request({ op: 'loading', window })).value === false,
  { what: `${window} to finish loading` });

// Fails if the check turns false at any time within the period: for things
// that must not happen, where there is no event to wait for.
export async function holds(check, milliseconds, what) {
  const end = Date.now() + milliseconds * slowdown;
  while (Date.now() < end) {
    assert.ok(await check(), what);
    await delay(100);
  }
}

// Resolves once the start page shows the version, that is once its first
// commands have been answered, and is in sight: the window keeps its view
// hidden until the start page turns out to stay.
export const startPageReady = (app) => waitFor(
  async () => (await app.eval(
    "return document.getElementById('version')?.textContent + ' ' + document.visibilityState",
  )) === 'Version 0.1.0 visible',
  { what: 'the start page to answer its first commands and be shown' });

export class Session {
  static async start() {
    const session = new Session();
    await session.#start();
    return session;
  }

  root = fs.mkdtempSync(path.join(os.tmpdir(), 'tolva-e2e-'));
  home = path.join(this.root, 'home');
  configHome = path.join(this.home, '.config');
  dataHome = path.join(this.home, '.local/share');
  cacheHome = path.join(this.home, '.cache');
  downloads = path.join(this.home, 'Downloads');
  openedLog = path.join(this.root, 'opened.log');
  #xvfb;
  #dbus;
  #windowManager;
  apps = [];
  // Every app process of the session: the apps and the second launches.
  programs = [];
  env = {};

  async #start() {
    for (const dir of [this.configHome, this.dataHome, this.cacheHome, this.downloads]) {
      fs.mkdirSync(dir, { recursive: true });
    }
    this.#installRecorder();
    const xvfb = await firstLine('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'], 3);
    this.#xvfb = xvfb.child;
    this.display = `:${xvfb.line}`;
    const dbus = await firstLine('dbus-daemon', ['--session', '--nofork', '--nopidfile', '--print-address=1']);
    this.#dbus = dbus.child;
    this.env = {
      PATH: process.env.PATH,
      HOME: this.home,
      XDG_CONFIG_HOME: this.configHome,
      XDG_DATA_HOME: this.dataHome,
      XDG_CACHE_HOME: this.cacheHome,
      XDG_RUNTIME_DIR: this.#runtimeDir(),
      DISPLAY: this.display,
      DBUS_SESSION_BUS_ADDRESS: dbus.line,
      GDK_BACKEND: 'x11',
      GSETTINGS_BACKEND: 'memory',
      GTK_IM_MODULE: 'none',
      NO_AT_BRIDGE: '1',
      WEBKIT_DISABLE_COMPOSITING_MODE: '1',
      LANG: 'C.UTF-8',
      ...(sanitized ? SANITIZER_ENV : {}),
    };
    running.add(this);
  }

  #runtimeDir() {
    const dir = path.join(this.root, 'runtime');
    fs.mkdirSync(dir, { mode: 0o700, recursive: true });
    return dir;
  }

  // The system's default handler for every scheme and file type that the
  // tests use is a script that appends what it was asked to open to a log.
  #installRecorder() {
    const script = path.join(this.root, 'record-open.sh');
    fs.writeFileSync(script, `#!/bin/sh\nfor arg in "$@"; do printf '%s\\n' "$arg" >> '${this.openedLog}'; done\n`, { mode: 0o755 });
    const applications = path.join(this.dataHome, 'applications');
    fs.mkdirSync(applications, { recursive: true });
    const types = [
      'x-scheme-handler/mailto', 'x-scheme-handler/tel', 'x-scheme-handler/http', 'x-scheme-handler/https',
      'x-scheme-handler/tolva-test', 'application/pdf', 'text/plain', 'application/octet-stream',
      'application/zip', 'image/png', 'x-scheme-handler/file', 'text/html',
      'application/vnd.debian.binary-package', 'inode/directory',
    ];
    fs.writeFileSync(path.join(applications, 'record-open.desktop'), [
      '[Desktop Entry]', 'Type=Application', 'Name=Record open', `Exec=${script} %u`, 'NoDisplay=true',
      `MimeType=${types.join(';')};`, '',
    ].join('\n'));
    fs.writeFileSync(path.join(this.configHome, 'mimeapps.list'), [
      '[Default Applications]', ...types.map((type) => `${type}=record-open.desktop`), '',
    ].join('\n'));
  }

  opened() {
    try {
      return fs.readFileSync(this.openedLog, 'utf8').split('\n').filter(Boolean);
    } catch {
      return [];
    }
  }

  installationsFile() {
    return path.join(this.configHome, 'org.tolva.TolvaApp', 'installations.json');
  }

  // Writes the installations file before a launch, as a record or as the
  // exact text given.
  writeInstallations(record) {
    fs.mkdirSync(path.dirname(this.installationsFile()), { recursive: true });
    fs.writeFileSync(this.installationsFile(), typeof record === 'string' ? record : JSON.stringify(record));
  }

  readInstallations() {
    try {
      return JSON.parse(fs.readFileSync(this.installationsFile(), 'utf8'));
    } catch {
      return null;
    }
  }

  // Launches the test build of the app. Answers the app with its control
  // client once the window "main" exists. `env` adds to or overrides the
  // session's environment for this launch only (GTK_THEME, for instance).
  async launch(args = [], { waitForWindow = true, env = {} } = {}) {
    const socket = path.join(this.root, `control-${this.apps.length}.sock`);
    const child = spawn(testBinary, args, {
      env: { ...this.env, ...env, TOLVA_TEST_CONTROL: socket },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    const app = new RunningApp(child, socket);
    this.apps.push(app);
    this.programs.push(app);
    if (waitForWindow) {
      await app.connect();
      await waitFor(async () => (await app.windows()).some((w) => w.label === 'main'), { what: 'window main' });
    }
    return app;
  }

  // A new first instance: an app left running by a failed test would turn the
  // launch into a second instance, which only hands over and ends.
  async launchAlone(options) {
    for (const running of this.apps) await running.stop();
    return this.launch([], options);
  }

  // A second launch: a process that ends on its own.
  async launchSecond(args = []) {
    const second = new RunningApp(spawn(testBinary, args, { env: this.env, stdio: ['ignore', 'pipe', 'pipe'] }));
    this.programs.push(second);
    const code = await second.exited;
    return { code, output: second.output };
  }

  // Starts a window manager on the display (evilwm, a small one that keeps
  // the desktop's window states, full screen among them). Sessions go
  // without one otherwise: windows then keep the places and sizes they ask
  // for, and keys go to the window under the pointer.
  async startWindowManager() {
    const child = spawn('evilwm', ['--fn', 'fixed'], { env: this.env, stdio: 'ignore' });
    this.#windowManager = child;
    await waitFor(() => new Promise((resolve) => {
      if (child.exitCode !== null) throw new Error(`evilwm ended with ${child.exitCode}`);
      const check = spawn('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { env: this.env });
      let output = '';
      check.stdout.on('data', (chunk) => (output += chunk));
      check.on('exit', () => resolve(output.includes('window id')));
    }), { what: 'the window manager' });
  }

  async stop() {
    for (const app of this.apps) await app.stop();
    running.delete(this);
    this.#windowManager?.kill();
    this.#dbus?.kill();
    this.#xvfb?.kill();
    fs.rmSync(this.root, { recursive: true, force: true });
    const error = newReports(this.programs);
    if (error) throw error;
  }

  async screenshot(file) {
    fs.mkdirSync(path.dirname(file), { recursive: true });
    const child = spawn('import', ['-display', this.display, '-window', 'root', file], { stdio: 'ignore' });
    const [code] = await once(child, 'exit');
    return code === 0;
  }
}

export class RunningApp {
  output = '';
  exitCode = null;
  name = path.basename(testBinary);
  // Whether a test has already failed for the sanitizer report in the output.
  reported = false;
  #socket;
  #pending = new Map();
  #lastSerial = 0;
  #buffer = '';
  #connection;
  #outputComplete;

  constructor(child, socket) {
    this.child = child;
    this.#socket = socket;
    child.stdout.on('data', (d) => (this.output += d));
    child.stderr.on('data', (d) => (this.output += d));
    const closed = once(child, 'close');
    // The exit code, or the signal that ended the app.
    this.exited = once(child, 'exit').then(([code, signal]) => (this.exitCode = code ?? signal));
    // Requests fail once the app has ended, after what it printed last (a
    // sanitizer report above all) has come through the pipe; its web
    // processes may hold the pipe open a little longer.
    this.#outputComplete = this.exited.then(() => Promise.race([closed, delay(1000)]));
    this.#outputComplete.then(() => {
      for (const { reject } of this.#pending.values()) reject(this.ended());
      this.#pending.clear();
    });
  }

  // The error for a request to the app that has ended, with the sanitizer
  // report where it printed one (so the test that caused it fails with it at
  // once), else with the end of its output.
  ended() {
    const report = sanitizerReport(this.output);
    return new AppEnded(`the app ended with ${this.exitCode}:\n${report ?? this.output.slice(-4000)}`);
  }

  async connect() {
    this.#connection = await waitFor(() => new Promise((resolve) => {
      if (this.exitCode !== null) throw this.ended();
      const connection = net.createConnection(this.#socket);
      connection.once('connect', () => resolve(connection));
      connection.once('error', () => resolve(null));
    }), { what: 'control socket' });
    this.#connection.setEncoding('utf8');
    this.#connection.on('data', (chunk) => {
      this.#buffer += chunk;
      let end;
      while ((end = this.#buffer.indexOf('\n')) >= 0) {
        const line = this.#buffer.slice(0, end);
        this.#buffer = this.#buffer.slice(end + 1);
        const answer = JSON.parse(line);
        // An answer that comes after its request was given up is dropped.
        this.#pending.get(answer.serial)?.resolve(answer);
      }
    });
  }

  // Sends the request and resolves with its answer, matched by serial
  // number. A request that gets no answer within the time fails instead of
  // holding the test (an answer can be lost when a page goes away under a
  // script), and waitFor tries again.
  request(message, { timeout = REQUEST_TIMEOUT } = {}) {
    if (this.exitCode !== null) return this.#outputComplete.then(() => { throw this.ended(); });
    const serial = ++this.#lastSerial;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.#pending.delete(serial);
        reject(new Error(`no answer to ${message.op} within ${timeout} ms`));
      }, timeout);
      this.#pending.set(serial, {
        resolve: (answer) => {
          clearTimeout(timer);
          this.#pending.delete(serial);
          resolve(answer);
        },
        reject: (error) => {
          clearTimeout(timer);
          reject(error);
        },
      });
      this.#connection.write(JSON.stringify({ ...message, serial }) + '\n');
    });
  }

  // Evaluates the script as the body of an async function in the window's
  // page and answers its JSON value; a thrown error rejects.
  async eval(script, window = 'main') {
    const answer = await this.request({ op: 'eval', window, script });
    if (!answer.ok) throw new Error(`eval failed: ${answer.error}`);
    return answer.value;
  }

  async windows() {
    const answer = await this.request({ op: 'windows' });
    return answer.windows ?? answer.value ?? [];
  }

  // Quits through the control channel and waits until the process has ended.
  async quit() {
    await this.request({ op: 'quit' });
    await this.exited;
  }

  async stop() {
    if (this.exitCode === null) {
      this.child.kill('SIGTERM');
      await Promise.race([this.exited, delay(3000)]);
      if (this.exitCode === null) this.child.kill('SIGKILL');
    }
    this.#connection?.destroy();
  }
}
