// The message-dialog service's part of the global script object.
(function () {
  const shell = window.__SHELL__;
  if (!shell || shell.dialog) return;
  shell.dialog = {
    message: (text, options = {}) => shell.invoke("dialog:message", { ...options, text }),
    ask: (text, options = {}) => shell.invoke("dialog:ask", { ...options, text }),
    confirm: (text, options = {}) => shell.invoke("dialog:confirm", { ...options, text }),
    open: (options = {}) => shell.invoke("dialog:open", { options }),
    save: (options = {}) => shell.invoke("dialog:save", { options }),
  };
})();
