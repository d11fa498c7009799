// The opener service's part of the global script object.
(function () {
  const shell = window.__SHELL__;
  if (!shell || shell.opener) return;
  shell.opener = {
    openUrl: (url, app) => shell.invoke("opener:open_url", { url, with: app }),
    openPath: (path, app) => shell.invoke("opener:open_path", { path, with: app }),
    revealItemInDir: (path) => shell.invoke("opener:reveal_item_in_dir", { path }),
  };
})();
