// Pages that act by themselves, for the tests and the benchmark of hostile
// pages: a plain page with a script, and a page that floods from its timer.

export const html = (title, script = '', body = '') => `<!doctype html><html><head><meta charset="utf-8">
<title>${title}</title></head><body><h1>${title}</h1>${body}<script>${script}</script></body></html>`;

// A page that, from its own timer, takes the step 200 times 10 ms apart (`n`
// counts them), and then tells its server how long the flood took
// ("/flood-done?ms="). The page may move the end (`window.floodUntil`) while
// it floods.
export const flood = (title, step, { body = '', until = 200 } = {}) => html(title, `
  window.floodUntil = ${until};
  const started = performance.now();
  let n = 0;
  const timer = setInterval(() => {
    ${step}
    n += 1;
    if (n < window.floodUntil) return;
    clearInterval(timer);
    fetch('/flood-done?ms=' + Math.round(performance.now() - started));
  }, 10);`, body);

// What a page can flood the app with, 200 times from its timer: each step
// (using `n`) given the start of the addresses it hands to the system that
// way, or for windows of the installation the address of the pop-up.
export const FLOODS = {
  windows: (popup) => `window.open(${JSON.stringify(popup)} + '?n=' + n);`,
  foreignWindows: (prefix) => `window.open(${JSON.stringify(prefix)} + n);`,
  mail: (prefix) => `location.href = ${JSON.stringify(prefix)} + n + '@example.org';`,
  scheme: (prefix) => `location.href = ${JSON.stringify(prefix)} + n;`,
  frames: (prefix) => `const frame = document.createElement('iframe');
    frame.src = ${JSON.stringify(prefix)} + n + '@example.org';
    document.body.append(frame);`,
};
