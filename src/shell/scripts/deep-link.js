// The app-link service's part of the global script object.
(function () {
  const shell = window.__SHELL__;
  if (!shell || shell.deepLink) return;
  shell.deepLink = {
    getCurrent: () => shell.invoke("deep-link:get_current"),
    isRegistered: (scheme) => shell.invoke("deep-link:is_registered", { scheme }),
    register: (scheme) => shell.invoke("deep-link:register", { scheme }),
    unregister: (scheme) => shell.invoke("deep-link:unregister", { scheme }),
  };
})();
