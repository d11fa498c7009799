// Runs in every finished page of a known installation in the app's main
// window, after a prefix that sets window.__TOLVA_APP__ ({platform, version}).
// It tells the installation that it runs inside the app (a once-flag, the
// tolva_app cookie and the window event "tolva-app-ready"). On phones it also
// keeps the page clear of the status bar, opens new-tab links in place and
// adds a back and a switch button where the page has no way out of its own.
(function () {
  const app = window.__TOLVA_APP__;
  // Frames and repeated evaluations in the same document do nothing.
  if (window.top !== window || !app || window.__tolvaAppReady) return;
  window.__tolvaAppReady = true;

  // Host-only, so it belongs to the page's own host; readable by the page.
  document.cookie =
    "tolva_app=" +
    encodeURIComponent(app.platform + "/" + app.version) +
    "; path=/; max-age=31536000; SameSite=Lax" +
    (location.protocol === "https:" ? "; Secure" : "");
  window.dispatchEvent(new Event("tolva-app-ready"));

  if (app.platform !== "ios" && app.platform !== "android") return;

  // Adopted sheets survive the web application's in-page navigation, which
  // swaps the head (and any style element in it).
  function adopt(rules) {
    const sheet = new CSSStyleSheet();
    sheet.replaceSync(rules);
    document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];
  }

  // The same rules as the installation's own shell style sheet, so pages
  // whose sheet already has them are not padded twice.
  adopt(
    ".tolva-shell-sidebar { padding-top: env(safe-area-inset-top); }" +
      "body:not(:has(.tolva-shell)) { padding: env(safe-area-inset-top) " +
      "env(safe-area-inset-right) env(safe-area-inset-bottom) env(safe-area-inset-left); }",
  );

  // Phone webviews have no second window: links meant for a new tab open in place.
  document.addEventListener(
    "click",
    (event) => {
      if (!(event.target instanceof Element)) return;
      const link = event.target.closest('a[target="_blank"]');
      if (!link || !link.href || event.defaultPrevented) return;
      event.preventDefault();
      location.href = link.href;
    },
    true,
  );

  window.open = function (address) {
    if (address) location.href = new URL(address, location.href).href;
    return null;
  };

  if (document.getElementById("tolva-app-switch")) return;

  // A page of the installation's shell has back and forward arrows of its
  // own; when its switcher also lists the installations, it needs nothing.
  const shell = document.querySelector(".tolva-shell");
  if (shell && document.querySelector('[data-tolva="app-installations"]')) return;

  // The shell's open menu sheet has its own footer where the buttons sit.
  adopt(
    "body.tolva-shell-sheet-open :is(#tolva-app-back, #tolva-app-switch) " +
      "{ display: none !important; }",
  );

  const BUTTON_STYLE = {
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

  function button(id, href, label, paths, left) {
    const link = document.createElement("a");
    link.id = id;
    link.href = href;
    link.title = label;
    link.setAttribute("aria-label", label);
    link.innerHTML =
      '<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20" viewBox="0 0 24 24" ' +
      'fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" ' +
      'stroke-linejoin="round" aria-hidden="true">' +
      paths.map((d) => '<path d="' + d + '"/>').join("") +
      "</svg>";
    // Set through the style object rather than the attribute, which a
    // page's content security policy may forbid.
    link.style.setProperty("left", "calc(" + left + "px + env(safe-area-inset-left))");
    for (const name in BUTTON_STYLE) link.style.setProperty(name, BUTTON_STYLE[name]);
    document.body.appendChild(link);
    return link;
  }

  let back = null;
  if (history.length > 1 && !shell) {
    back = button("tolva-app-back", "#", "Zurück", ["M15 6l-6 6l6 6"], 12);
    back.addEventListener("click", (event) => {
      event.preventDefault();
      history.back();
    });
  }
  button(
    "tolva-app-switch",
    "tolva://switch",
    "Installation wechseln",
    ["M7 10h14l-4 -4", "M17 14h-14l4 4"],
    back ? 60 : 12,
  );
})();
