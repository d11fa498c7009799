// Loads the shipped start page (ui/index.html with ui/links.js and ui/app.js) into jsdom with a
// fake shell script object, and records the page's navigations away from itself.
//
// jsdom runs no module scripts, so the two modules are evaluated as one classic script: the
// "export" keywords of links.js and the import line of app.js are taken out, nothing else
// changes. jsdom cannot navigate to another document either; the page's location object hands
// such navigations to a recorder instead, while fragment changes still go through jsdom (and so
// still fire "hashchange"). The hook sits in jsdom's own Location implementation, whose version
// package-lock.json fixes; the `location` that the page sees stays the real one.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { JSDOM, VirtualConsole } from 'jsdom';

const require = createRequire(import.meta.url);
const { implForWrapper } = require('jsdom/lib/jsdom/living/generated/utils.js');
const { serializeURL } = require('whatwg-url');

const ui = new URL('../../../ui/', import.meta.url);
const read = (name) => readFileSync(new URL(name, ui), 'utf8');

export const PAGE = 'app://localhost/index.html';
export const CODE = 'c0ffee'.padEnd(64, '0');

const IMPORT_LINE = /^import \{[^}]*\} from '\.\/links\.js';$/m;

function pageScript() {
  const links = read('links.js').replace(/^export /gm, '');
  const app = read('app.js');
  if (!IMPORT_LINE.test(app)) throw new Error('app.js no longer imports links.js as expected');
  return `(() => {\n'use strict';\n${links}\n${app.replace(IMPORT_LINE, '')}\n})();`;
}

export const DEFAULT_ANSWERS = {
  installations: { list: [], last: null, standard: null },
  app_info: { platform: 'linux', version: '0.1.0' },
  remember_installation: null,
  set_standard_installation: null,
  forget_installation: null,
};

// The address as the location object holds it after a navigation (a bare origin gains a "/").
export const href = (address) => new URL(address).href;

// A failing answer: the shell rejects with its error text.
export const fail = (text) => () => Promise.reject(text);

// A shell script object that answers from a table. An answer may be a value, or a function of
// the arguments that returns a value or a promise. Every call is recorded. Unless the table says
// otherwise, take_pending_link hands out `pendingLink` once, as the shell does.
export function fakeShell(answers = {}, { pendingLink = null } = {}) {
  const shell = {
    pendingLink,
    calls: [],
    commands: () => shell.calls.map(([command]) => command),
    argsOf: (command) => shell.calls.filter(([name]) => name === command).map(([, args]) => args),
    invoke(command, args) {
      // Arguments cross the bridge as JSON, which also makes them plain objects of this realm.
      const sent = args === undefined ? undefined : JSON.parse(JSON.stringify(args));
      shell.calls.push([command, sent]);
      if (!(command in table)) return Promise.reject(`Command ${command} not found`);
      const answer = table[command];
      try {
        const value = typeof answer === 'function' ? answer(args) : structuredClone(answer);
        return Promise.resolve(value);
      } catch (error) {
        return Promise.reject(error);
      }
    },
  };
  const takePendingLink = () => {
    const route = shell.pendingLink;
    shell.pendingLink = null;
    return route;
  };
  const table = { ...DEFAULT_ANSWERS, take_pending_link: takePendingLink, ...answers };
  return shell;
}

// A promise with its resolve and reject at hand, for answers that arrive when the test says so.
export function deferred() {
  let resolve;
  let reject;
  const promise = new Promise((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

// Lets every pending promise, timer and event of the page run.
export async function settle() {
  for (let round = 0; round < 5; round++) await new Promise((done) => setTimeout(done, 0));
}

const openPages = [];

// For afterEach: the pages that the test opened reported no script error; they are closed.
export function closePages() {
  const pages = openPages.splice(0);
  for (const page of pages) page.close();
  for (const page of pages) assert.deepEqual(page.errors, [], 'the page reported a script error');
}

// Opens the page the way the shell does and waits for its start sequence. The page's clock
// (performance.now) stands still until the test lets time pass.
export async function openPage({ shell = fakeShell(), url = PAGE, visible = true } = {}) {
  const navigations = [];
  const errors = [];
  const scrolled = [];
  let now = 1000;
  let visibility = visible ? 'visible' : 'hidden';
  const virtualConsole = new VirtualConsole();
  virtualConsole.on('jsdomError', (error) => errors.push(error));
  const dom = new JSDOM(read('index.html'), {
    url,
    runScripts: 'outside-only',
    virtualConsole,
    beforeParse(window) {
      window.__SHELL__ = shell;
      // jsdom lays nothing out and has no scrollIntoView: the page's requests are recorded, by the
      // id of the element that was to be brought into view.
      window.Element.prototype.scrollIntoView = function scrollIntoView() {
        scrolled.push(this.id);
      };
      Object.defineProperty(window.performance, 'now', { value: () => now, configurable: true });
      // Whether the window shows the page: the shell may show it only after its start sequence.
      Object.defineProperty(window.document, 'visibilityState', {
        get: () => visibility,
        configurable: true,
      });
      const location = implForWrapper(window.location);
      const navigate = location._locationObjectNavigate.bind(location);
      location._locationObjectNavigate = (target, flags = {}) => {
        const url = serializeURL(target);
        if (withoutFragment(url) === withoutFragment(window.location.href)) {
          return navigate(target, flags);
        }
        navigations.push({ url, replace: flags.replacement === true });
        return undefined;
      };
      window.eval(pageScript());
    },
  });
  await settle();
  const { window } = dom;
  const document = window.document;
  const byId = (id) => document.getElementById(id);
  const page = {
    window,
    document,
    shell,
    navigations,
    errors,
    scrolled,
    byId,
    rows: () => [...byId('installations').children],
    labels: () => [...byId('installations').querySelectorAll('.item')].map((b) => b.textContent),
    shown: (id) => !byId(id).hidden,
    // Submits the add form as the Enter key would; answers whether the page prevented the
    // browser's own submission.
    submit(text) {
      byId('address').value = text;
      const event = new window.Event('submit', { bubbles: true, cancelable: true });
      return !byId('add').dispatchEvent(event);
    },
    // The shell brings a route to the page that is already shown: it leaves the route waiting
    // and navigates to the page with the route as fragment.
    async arrive(route, { pending = true } = {}) {
      if (pending) shell.pendingLink = route;
      window.location.href = `${PAGE}#${route}`;
      await settle();
    },
    // Time passes for the page's clock.
    pass(milliseconds) {
      now += milliseconds;
    },
    // The window shows or hides the page.
    setVisible(shown) {
      visibility = shown ? 'visible' : 'hidden';
      document.dispatchEvent(new window.Event('visibilitychange'));
    },
    // A key pressed on the focused element, as a browser handles it: the page sees the key
    // first, and unless it prevents that, Enter activates a focused button.
    press(key) {
      const target = document.activeElement ?? document.body;
      const event = new window.KeyboardEvent('keydown', { key, bubbles: true, cancelable: true });
      if (target.dispatchEvent(event) && key === 'Enter' && target.localName === 'button') {
        target.click();
      }
    },
    close: () => window.close(),
  };
  openPages.push(page);
  return page;
}

function withoutFragment(address) {
  const url = new URL(address);
  url.hash = '';
  return url.href;
}
