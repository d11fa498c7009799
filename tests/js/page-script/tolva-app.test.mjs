// The installation page script in a DOM: the desktop path (global, once-flag,
// cookie, event and nothing else) and the phone path (safe-area sheet,
// new-tab links, window.open, the back and switch buttons).
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { JSDOM, VirtualConsole } from "jsdom";

const SCRIPT = readFileSync(new URL("../../../page-script/tolva-app.js", import.meta.url), "utf8");

// The page-script text as the app evaluates it: the prefix with the global,
// then the script unchanged.
function pageScriptText(platform, version) {
  return `window.__TOLVA_APP__ = ${JSON.stringify({ platform, version })};\n${SCRIPT}`;
}

// jsdom has neither constructable style sheets with replaceSync nor
// document.adoptedStyleSheets. This stand-in keeps the adopted list as a
// frozen array (as older engines do, so the script must assign a new list)
// and mirrors each sheet into a style element so that computed styles see it.
function shimAdoptedStyleSheets(window) {
  const { document } = window;
  window.CSSStyleSheet = class {
    replaceSync(text) {
      this.text = text;
    }
  };
  let sheets = Object.freeze([]);
  Object.defineProperty(document, "adoptedStyleSheets", {
    get: () => sheets,
    set: (list) => {
      sheets = Object.freeze([...list]);
      for (const old of document.querySelectorAll("style[data-adopted]")) old.remove();
      for (const sheet of sheets) {
        const style = document.createElement("style");
        style.dataset.adopted = "";
        style.textContent = sheet.text;
        document.head.append(style);
      }
    },
  });
}

// A page at `url` with `body` as its markup; `entries` history entries.
// Records the cookie texts that the page assigns, the events it sees and
// the navigations to other documents (which jsdom only reports as missing).
function page({ url = "https://tolva.example/app/page", body = "", entries = 1 } = {}) {
  const log = [];
  const virtualConsole = new VirtualConsole();
  virtualConsole.on("jsdomError", (error) => {
    if (/navigation/.test(error.message)) log.push("navigation to another document");
  });
  const dom = new JSDOM(`<!doctype html><html><head></head><body>${body}</body></html>`, {
    url,
    runScripts: "outside-only",
    virtualConsole,
  });
  const { window } = dom;
  shimAdoptedStyleSheets(window);
  for (let i = 1; i < entries; i++) window.history.pushState(null, "", `#entry-${i}`);
  Object.defineProperty(window.document, "cookie", {
    get: () => "",
    set: (text) => log.push(`cookie ${text}`),
  });
  window.addEventListener("tolva-app-ready", (event) =>
    log.push(`event bubbles=${event.bubbles} cancelable=${event.cancelable}`),
  );
  const originalOpen = window.open;
  return {
    window,
    document: window.document,
    log,
    originalOpen,
    run(platform = "linux", version = "0.1.0") {
      window.eval(pageScriptText(platform, version));
    },
  };
}

function click(window, element) {
  const event = new window.MouseEvent("click", { bubbles: true, cancelable: true });
  element.dispatchEvent(event);
  return event;
}

test("desktop: the global, the once-flag, the cookie and the event, in that order", () => {
  const cases = [
    {
      platform: "linux",
      version: "0.1.0",
      url: "https://tolva.example/app",
      cookie: "tolva_app=linux%2F0.1.0; path=/; max-age=31536000; SameSite=Lax; Secure",
    },
    {
      platform: "macos",
      version: "0.1.0",
      url: "http://127.0.0.1:8080/",
      cookie: "tolva_app=macos%2F0.1.0; path=/; max-age=31536000; SameSite=Lax",
    },
    {
      platform: "linux",
      version: "1.2.3-rc.1+build 7",
      url: "https://tolva.example/",
      cookie:
        "tolva_app=linux%2F1.2.3-rc.1%2Bbuild%207; path=/; max-age=31536000; SameSite=Lax; Secure",
    },
  ];
  for (const c of cases) {
    const p = page({ url: c.url });
    p.run(c.platform, c.version);
    assert.deepEqual(
      p.log,
      [`cookie ${c.cookie}`, "event bubbles=false cancelable=false"],
      c.cookie,
    );
    assert.deepEqual({ ...p.window.__TOLVA_APP__ }, { platform: c.platform, version: c.version });
    assert.equal(p.window.__tolvaAppReady, true);
  }
});

test("desktop: nothing else is touched, even on a page that would get buttons on a phone", () => {
  for (const platform of ["linux", "macos"]) {
    const p = page({ body: '<a id="new-tab" target="_blank" href="#elsewhere">x</a>', entries: 3 });
    const before = p.document.documentElement.outerHTML;
    p.run(platform);

    assert.equal(p.document.documentElement.outerHTML, before, platform);
    assert.equal(p.document.adoptedStyleSheets.length, 0, platform);
    assert.equal(p.window.open, p.originalOpen, platform);
    const event = click(p.window, p.document.getElementById("new-tab"));
    assert.equal(event.defaultPrevented, false, platform);
    assert.equal(p.window.location.hash, "#entry-2", platform);
  }
});

test("a second evaluation in the same document only assigns the global again", () => {
  for (const platform of ["linux", "ios"]) {
    const p = page({ entries: 2 });
    p.run(platform, "0.1.0");
    p.log.length = 0;
    const sheets = p.document.adoptedStyleSheets.length;
    p.run(platform, "0.2.0");

    assert.deepEqual(p.log, [], platform);
    assert.equal(p.window.__TOLVA_APP__.version, "0.2.0", platform);
    assert.equal(p.document.adoptedStyleSheets.length, sheets, platform);
    const switches = p.document.querySelectorAll("#tolva-app-switch").length;
    assert.equal(switches, platform === "ios" ? 1 : 0, platform);
  }
});

test("inside an embedded frame or without the global the script does nothing", () => {
  const p = page({ body: "<iframe></iframe>" });
  const frame = p.document.querySelector("iframe").contentWindow;
  const frameLog = [];
  frame.addEventListener("tolva-app-ready", () => frameLog.push("event"));
  frame.eval(pageScriptText("ios", "0.1.0"));
  assert.deepEqual(frameLog, []);
  assert.equal(frame.__tolvaAppReady, undefined);
  assert.equal(frame.document.getElementById("tolva-app-switch"), null);

  const bare = page();
  bare.window.eval(SCRIPT);
  assert.deepEqual(bare.log, []);
  assert.equal(bare.window.__tolvaAppReady, undefined);
});

test("phone: the safe-area sheet comes after the page's own adopted sheets", () => {
  for (const platform of ["ios", "android"]) {
    const p = page();
    const own = new p.window.CSSStyleSheet();
    own.replaceSync("p { color: red; }");
    p.document.adoptedStyleSheets = [own];
    p.run(platform);

    const [first, safeArea] = p.document.adoptedStyleSheets;
    assert.equal(first, own, platform);
    assert.equal(
      safeArea.text,
      ".tolva-shell-sidebar { padding-top: env(safe-area-inset-top); }" +
        "body:not(:has(.tolva-shell)) { padding: env(safe-area-inset-top) " +
        "env(safe-area-inset-right) env(safe-area-inset-bottom) env(safe-area-inset-left); }",
      platform,
    );
    assert.equal(
      p.log[0],
      `cookie tolva_app=${platform}%2F0.1.0; path=/; max-age=31536000; SameSite=Lax; Secure`,
    );
  }
});

test("phone: links meant for a new tab open in place", () => {
  // `hash` is where the click leaves the page at once: the script navigates
  // synchronously, while the DOM's own link following comes later.
  const cases = [
    { name: "the link itself", target: "#plain", hash: "#sec-1", prevented: true },
    { name: "an element inside the link", target: "#inner", hash: "#sec-2", prevented: true },
    { name: "a link that stops propagation", target: "#stops", hash: "#sec-3", prevented: true },
    { name: "a link without an address", target: "#no-address", hash: "", prevented: false },
    { name: "a link in the same tab", target: "#same-tab", hash: "", prevented: false },
    {
      name: "a click another listener prevented",
      target: "#plain",
      hash: "",
      prevented: true,
      preventFirst: true,
    },
  ];
  for (const c of cases) {
    const p = page({
      body:
        '<a id="plain" target="_blank" href="#sec-1">a</a>' +
        '<a target="_blank" href="page#sec-2"><span id="inner">b</span></a>' +
        '<a id="stops" target="_blank" href="#sec-3">c</a>' +
        '<a id="no-address" target="_blank">d</a>' +
        '<a id="same-tab" href="#sec-5">e</a>',
    });
    p.document.getElementById("stops").addEventListener("click", (e) => e.stopPropagation());
    p.run("android");
    // Capture listeners on the window run before the script's listener on the document.
    if (c.preventFirst) p.window.addEventListener("click", (e) => e.preventDefault(), true);
    const event = click(p.window, p.document.querySelector(c.target));
    assert.equal(p.window.location.hash, c.hash, c.name);
    assert.equal(event.defaultPrevented, c.prevented, c.name);
  }
});

test("phone: window.open navigates the same window and returns no window", () => {
  const p = page({ url: "https://tolva.example/app/page" });
  p.run("ios");
  p.log.length = 0;

  assert.equal(p.window.open(), null);
  assert.equal(p.window.open(""), null);
  assert.equal(p.window.location.href, "https://tolva.example/app/page");
  assert.deepEqual(p.log, []);

  assert.equal(p.window.open("/other"), null);
  assert.deepEqual(p.log, ["navigation to another document"]);

  // A relative address resolves against the page; further arguments are ignored.
  assert.equal(p.window.open("page#opened", "_blank", "popup"), null);
  assert.equal(p.window.location.href, "https://tolva.example/app/page#opened");

  assert.throws(() => p.window.open("https://[broken"), { name: "TypeError" });
  assert.equal(p.window.location.href, "https://tolva.example/app/page#opened");
});

test("phone: which page gets which buttons", () => {
  const shell = '<div class="tolva-shell"></div>';
  const switcher = '<a data-tolva="app-installations" href="/switch">x</a>';
  const both = { "tolva-app-back": 12, "tolva-app-switch": 60 };
  const switchOnly = { "tolva-app-switch": 12 };
  const cases = [
    { name: "plain page with history", body: "", entries: 2, buttons: both },
    { name: "plain page, single entry", body: "", entries: 1, buttons: switchOnly },
    { name: "shell with switcher", body: shell + switcher, entries: 3, buttons: null },
    { name: "shell without switcher", body: shell, entries: 3, buttons: switchOnly },
    { name: "switcher without shell", body: switcher, entries: 2, buttons: both },
    { name: "own switch button", body: '<a id="tolva-app-switch"></a>', entries: 2, buttons: null },
  ];
  for (const c of cases) {
    const p = page({ body: c.body, entries: c.entries });
    const before = p.document.body.children.length;
    p.run("ios");

    const added = [...p.document.body.children].slice(before);
    const lefts = Object.fromEntries(
      added.map((a) => [a.id, a.style.getPropertyValue("left")]),
    );
    const expected = Object.fromEntries(
      Object.entries(c.buttons ?? {}).map(([id, left]) => [
        id,
        `calc(${left}px + env(safe-area-inset-left))`,
      ]),
    );
    assert.deepEqual(lefts, expected, c.name);
    // The sheet-open rule comes only with buttons; the safe-area sheet always.
    assert.equal(p.document.adoptedStyleSheets.length, c.buttons ? 2 : 1, c.name);
    // Listener and window.open are in place whatever the buttons.
    assert.notEqual(p.window.open, p.originalOpen, c.name);
  }
});

test("phone: the buttons' markup, style and actions", () => {
  const p = page({ entries: 2 });
  let backs = 0;
  p.window.history.back = () => backs++;
  p.run("android");

  const buttons = {
    "tolva-app-back": { href: "#", label: "Zurück", paths: ["M15 6l-6 6l6 6"], left: 12 },
    "tolva-app-switch": {
      href: "tolva://switch",
      label: "Installation wechseln",
      paths: ["M7 10h14l-4 -4", "M17 14h-14l4 4"],
      left: 60,
    },
  };
  const style = {
    position: "fixed",
    bottom: "calc(12px + env(safe-area-inset-bottom))",
    "z-index": "1030",
    display: "flex",
    "align-items": "center",
    "justify-content": "center",
    width: "40px",
    height: "40px",
    "border-radius": "50%",
    background: "#206bc4",
    color: "#fff",
    "box-shadow": "0 2px 8px rgba(0,0,0,.25)",
    opacity: ".85",
  };
  // The DOM normalises some values (colours, numbers); compare with what it
  // makes of the expected text.
  const probe = p.document.createElement("a");
  for (const [id, b] of Object.entries(buttons)) {
    const a = p.document.getElementById(id);
    assert.equal(a.tagName, "A");
    assert.equal(a.parentElement, p.document.body);
    assert.equal(a.getAttribute("href"), b.href, id);
    assert.equal(a.title, b.label, id);
    assert.equal(a.getAttribute("aria-label"), b.label, id);

    const svg = a.firstElementChild;
    assert.equal(a.children.length, 1, id);
    assert.equal(svg.namespaceURI, "http://www.w3.org/2000/svg", id);
    assert.deepEqual(
      [...svg.attributes].map((attr) => [attr.name, attr.value]),
      [
        ["xmlns", "http://www.w3.org/2000/svg"],
        ["width", "20"],
        ["height", "20"],
        ["viewBox", "0 0 24 24"],
        ["fill", "none"],
        ["stroke", "currentColor"],
        ["stroke-width", "2"],
        ["stroke-linecap", "round"],
        ["stroke-linejoin", "round"],
        ["aria-hidden", "true"],
      ],
      id,
    );
    assert.deepEqual(
      [...svg.children].map((path) => [path.tagName, path.getAttribute("d")]),
      b.paths.map((d) => ["path", d]),
      id,
    );

    const expected = { ...style, left: `calc(${b.left}px + env(safe-area-inset-left))` };
    for (const [name, value] of Object.entries(expected)) {
      probe.style.setProperty(name, value);
      const want = probe.style.getPropertyValue(name);
      assert.equal(a.style.getPropertyValue(name), want, `${id} ${name}`);
    }
    assert.equal(a.style.length, Object.keys(expected).length, id);
  }

  const backClick = click(p.window, p.document.getElementById("tolva-app-back"));
  assert.equal(backClick.defaultPrevented, true);
  assert.equal(backs, 1);
});

test("phone: an open menu sheet hides both buttons", () => {
  const p = page({ entries: 2 });
  p.run("ios");
  const buttons = ["tolva-app-back", "tolva-app-switch"].map((id) => p.document.getElementById(id));
  const rule = p.document.adoptedStyleSheets[1].text;
  assert.equal(
    rule,
    "body.tolva-shell-sheet-open :is(#tolva-app-back, #tolva-app-switch) " +
      "{ display: none !important; }",
  );
  // jsdom lets the buttons' inline style win over !important, so check what
  // the rule's selector picks instead of the computed display.
  const selector = rule.slice(0, rule.indexOf("{")).trim();
  assert.deepEqual(buttons.map((b) => b.matches(selector)), [false, false]);
  p.document.body.classList.add("tolva-shell-sheet-open");
  assert.deepEqual(buttons.map((b) => b.matches(selector)), [true, true]);
});
