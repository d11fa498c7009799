// The update service's part of the global script object.
(function () {
  const shell = window.__SHELL__;
  if (!shell || shell.updater) return;
  shell.updater = {
    check: (options = {}) => shell.invoke("updater:check", options),
    download: (options = {}) => shell.invoke("updater:download", options),
    install: () => shell.invoke("updater:install"),
    downloadAndInstall: (options = {}) => shell.invoke("updater:download_and_install", options),
  };
})();
