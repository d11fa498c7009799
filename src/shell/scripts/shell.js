// The shell's global script object, window.__SHELL__, with invoke(command,
// args): it sends one command over the bridge and answers a promise of the
// command's JSON answer, rejected with the shell's error text. The bridge on
// the other side lives in a script world of its own; the two talk through
// window events whose details are JSON texts.
(function () {
  if (window.__SHELL__) return;

  const pending = new Map();
  let nextId = 1;

  window.addEventListener("__shell:response", (event) => {
    let answer;
    try {
      answer = JSON.parse(event.detail);
    } catch {
      return;
    }
    const call = answer && pending.get(answer.id);
    if (!call) return;
    pending.delete(answer.id);
    if (answer.ok) call.resolve(answer.value);
    else call.reject(answer.error);
  });

  function bytesOf(args) {
    if (args instanceof ArrayBuffer) return new Uint8Array(args);
    if (ArrayBuffer.isView(args)) return new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
    return null;
  }

  function invoke(command, args) {
    return new Promise((resolve, reject) => {
      const id = nextId++;
      const bytes = bytesOf(args);
      const message = bytes
        ? { id, cmd: command, raw: Array.from(bytes) }
        : { id, cmd: command, args: args === undefined ? {} : args };
      let detail;
      try {
        detail = JSON.stringify(message);
      } catch (error) {
        reject(String(error));
        return;
      }
      pending.set(id, { resolve, reject });
      window.dispatchEvent(new CustomEvent("__shell:request", { detail }));
    });
  }

  window.__SHELL__ = { invoke };
})();
