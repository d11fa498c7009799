// The shell's global-script-API scripts against a stand-in window: the
// request and response events of the bridge, raw bytes, answers out of
// order, and the service scripts' keys against the command catalogue.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, readdirSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const root = join(dirname(fileURLToPath(import.meta.url)), "../../..");
const scriptsDir = join(root, "src/shell/scripts");
const serviceScripts = ["deep-link.js", "dialog.js", "opener.js", "updater.js"];

// Runs the scripts with `window` bound to a fresh event target, and records
// the requests the bridge would receive.
function page(names = ["shell.js", ...serviceScripts]) {
  const window = new EventTarget();
  const requests = [];
  window.addEventListener("__shell:request", (event) => requests.push(JSON.parse(event.detail)));
  for (const name of names) {
    new Function("window", readFileSync(join(scriptsDir, name), "utf8"))(window);
  }
  const answer = (reply) =>
    window.dispatchEvent(new CustomEvent("__shell:response", { detail: JSON.stringify(reply) }));
  return { window, requests, answer };
}

test("invoke sends a request and settles with the answer or the error text", async () => {
  const { window, requests, answer } = page(["shell.js"]);
  const first = window.__SHELL__.invoke("app_info");
  const second = window.__SHELL__.invoke("remember_installation", { url: "https://x.example" });
  assert.deepEqual(requests, [
    { id: requests[0].id, cmd: "app_info", args: {} },
    { id: requests[1].id, cmd: "remember_installation", args: { url: "https://x.example" } },
  ]);
  assert.notEqual(requests[0].id, requests[1].id);

  // Answered out of order; a stray id and a malformed detail change nothing.
  answer({ id: requests[1].id, ok: false, error: "Command remember_installation not allowed by ACL" });
  answer({ id: 9999, ok: true, value: "stray" });
  window.dispatchEvent(new CustomEvent("__shell:response", { detail: "{not json" }));
  answer({ id: requests[0].id, ok: true, value: { platform: "linux", version: "0.1.0" } });

  assert.deepEqual(await first, { platform: "linux", version: "0.1.0" });
  await assert.rejects(second, (error) => error === "Command remember_installation not allowed by ACL");

  // A settled call is forgotten: a repeated answer does not reach it again.
  answer({ id: requests[0].id, ok: true, value: "again" });
});

test("invoke sends byte buffers as raw bytes", () => {
  const { window, requests } = page(["shell.js"]);
  window.__SHELL__.invoke("image:from_bytes", new Uint8Array([1, 2, 255]));
  window.__SHELL__.invoke("image:from_bytes", new Uint8Array([9, 8, 7, 6]).subarray(1, 3));
  window.__SHELL__.invoke("image:from_bytes", new Uint16Array([258]).buffer);
  assert.deepEqual(
    requests.map((request) => [request.raw, "args" in request]),
    [
      [[1, 2, 255], false],
      [[8, 7], false],
      [[2, 1], false],
    ],
  );
});

test("an argument that cannot become JSON rejects without a request", async () => {
  const { window, requests } = page(["shell.js"]);
  const cyclic = {};
  cyclic.self = cyclic;
  await assert.rejects(window.__SHELL__.invoke("app_info", cyclic), (error) => typeof error === "string");
  assert.equal(requests.length, 0);
});

test("the global object is defined once", () => {
  const { window } = page(["shell.js"]);
  const shell = window.__SHELL__;
  new Function("window", readFileSync(join(scriptsDir, "shell.js"), "utf8"))(window);
  assert.equal(window.__SHELL__, shell);
});

test("service scripts do nothing without the global object", () => {
  const { window } = page(serviceScripts);
  assert.equal(window.__SHELL__, undefined);
});

test("every service function calls a command of its service in the catalogue", () => {
  const catalogue = new Map();
  for (const file of readdirSync(join(root, "src/shell/permissions")).filter((f) => f.endsWith(".json"))) {
    const group = JSON.parse(readFileSync(join(root, "src/shell/permissions", file), "utf8"));
    catalogue.set(group.group, group);
  }
  const { window, requests } = page();
  const services = { deepLink: "deep-link", dialog: "dialog", opener: "opener", updater: "updater" };
  for (const [property, service] of Object.entries(services)) {
    const functions = Object.values(window.__SHELL__[property]);
    assert.ok(functions.length > 0, property);
    for (const call of functions) {
      requests.length = 0;
      call("argument");
      assert.equal(requests.length, 1);
      const [group, command] = requests[0].cmd.split(":");
      assert.equal(group, service);
      assert.equal(catalogue.get(group).kind, "service");
      assert.ok(command in catalogue.get(group).commands, requests[0].cmd);
    }
  }
});
