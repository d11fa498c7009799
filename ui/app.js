// Logic of the start page: draws the known installations, opens one (at start the standard or
// last one), takes routes from app links, asks before it redeems a pairing link from outside,
// adds installations by typed address or pairing link and, on phones, by scanning a QR code.
// Everything native goes through the shell's command bridge; the page keeps no data of its own.

import { installationUrl, label, pairing, pairingTarget } from './links.js';

const element = (id) => document.getElementById(id);

// Looked up at each call: the shell's script object is the only way out of the page.
async function invoke(command, args) {
  return window.__SHELL__.invoke(command, args);
}

// Failures that the page answers with silence (a failed command leaves the page as it is).
function quietly(promise) {
  Promise.resolve(promise).catch(() => {});
}

// The page keeps its route out of the address and out of the history: going back from an
// installation must not bounce into the start page again or repeat a pairing.
function dropRoute() {
  try {
    history.replaceState(null, '', location.pathname);
  } catch {
    // Some engines refuse to rewrite the query of a page on a non-web scheme; the address then
    // keeps it, which is harmless.
  }
}

// The page opens by itself only addresses of the web (http and https, written out in full): an
// entry of a hand-edited file that names the start page, or a path relative to it, would have the
// page load itself over and over.
function webAddress(address) {
  try {
    const { protocol } = new URL(address);
    return protocol === 'https:' || protocol === 'http:';
  } catch {
    return false;
  }
}

function fragment() {
  return location.hash.slice(1);
}

async function open(url, target = url) {
  await invoke('remember_installation', { url });
  window.location.replace(target);
}

// A text typed or scanned on the page: a pairing link is redeemed at once (the person entered it
// here), anything else must be an installation address.
function connect(text) {
  const link = pairing(text);
  if (link) return open(link.url, pairingTarget(link));
  const address = String(text ?? '').trim().startsWith('tolva://') ? null : installationUrl(text);
  if (address === null) {
    showError('Das ist keine gültige Adresse und kein gültiger Link aus Tolva.');
    return undefined;
  }
  return open(address);
}

function showError(text) {
  const paragraph = element('error');
  paragraph.textContent = text;
  paragraph.hidden = text === '';
  // Under a long list the form lies far below the top of the page: a message out of sight would
  // look as if nothing had happened.
  if (text !== '') paragraph.scrollIntoView({ block: 'nearest' });
}

function button(className, text, onClick) {
  const node = document.createElement('button');
  node.type = 'button';
  node.className = className;
  node.textContent = text;
  node.addEventListener('click', onClick);
  return node;
}

// The names of the rows: each installation's label, and where the labels of two different
// addresses would read the same (one host with http and with https), the scheme in front, so that
// the rows can be told apart.
function names(list) {
  const labels = list.map(label);
  const alike = (index) =>
    labels.some((other, at) => other === labels[index] && list[at] !== list[index]);
  return list.map((address, index) => {
    const name = labels[index];
    if (!alike(index)) return name;
    try {
      return `${new URL(address).protocol}//${name}`;
    } catch {
      return name;
    }
  });
}

function render(record) {
  const refresh = () => quietly(invoke('installations').then(render));
  const change = (command, url) => quietly(invoke(command, { url }).then(refresh));

  const shownNames = names(record.list);
  const rows = record.list.map((address, index) => {
    const name = shownNames[index];
    const standard = address === record.standard;
    const starClass = `btn btn-ghost star${standard ? ' active' : ''}`;
    const star = button(starClass, standard ? '★' : '☆', () =>
      change('set_standard_installation', standard ? null : address),
    );
    star.title = standard ? 'Standard: öffnet beim Start' : 'Beim Start öffnen';
    star.setAttribute('aria-pressed', String(standard));
    star.setAttribute('aria-label', `${name} beim Start öffnen`);
    const remove = button('btn btn-ghost', 'Entfernen', () =>
      change('forget_installation', address),
    );
    remove.setAttribute('aria-label', `${name} entfernen`);

    const row = document.createElement('li');
    row.append(button('item', name, () => quietly(open(address))), star, remove);
    return row;
  });
  element('installations').replaceChildren(...rows);
  element('empty').hidden = rows.length > 0;
  element('standard-hint').hidden = rows.length < 2;
}

// How long the card must have been on screen, with the pairing it shows, before its buttons take
// an answer: the delay of the browsers' security prompts. A page that asks the person to press
// Enter and opens a pairing link at that moment must not have the key press meant for it confirm
// the card.
const CONFIRM_DELAY_MS = 1000;

// Shows the card for a pairing link from outside. Assigning the handlers (rather than adding
// listeners) keeps exactly one pairing armed: a later link replaces an earlier one (and starts the
// delay again), and either answer disarms both buttons, so a declined link can never be redeemed
// afterwards.
function confirmPairing(link) {
  const card = element('confirm');
  const yes = element('confirm-yes');
  const no = element('confirm-no');
  // The delay counts while the person can see the card: the window may show the page only after
  // its start sequence has run, and a page hidden in between starts the delay again.
  const visibleNow = () => (document.visibilityState === 'visible' ? performance.now() : Infinity);
  let shownAt = visibleNow();
  const early = () => performance.now() - shownAt < CONFIRM_DELAY_MS;
  const disarm = () => {
    yes.onclick = null;
    no.onclick = null;
  };
  element('confirm-host').textContent = label(link.url);
  card.hidden = false;
  // A key press on the focused button arrives as a click too.
  const accept = () => {
    if (early()) return;
    disarm();
    quietly(open(link.url, pairingTarget(link)));
  };
  yes.onclick = accept;
  const onVisibility = () => {
    // The listener of a card that was answered or replaced takes itself away.
    if (yes.onclick !== accept) document.removeEventListener('visibilitychange', onVisibility);
    else shownAt = visibleNow();
  };
  document.addEventListener('visibilitychange', onVisibility);
  no.onclick = () => {
    if (early()) return;
    disarm();
    card.hidden = true;
  };
  yes.focus();
}

function handlePairing(route) {
  if (!route.startsWith('pair?')) return;
  const link = pairing(route);
  if (link) confirmPairing(link);
  else showError('Der Link zum Verbinden ist ungültig. Erzeuge in Tolva einen neuen.');
}

// The barcode-scanning service exists on phones only. The scan runs windowed: the camera picture
// lies behind the transparent page, and the overlay's own button stays on screen.
function setUpScanner(platform) {
  if (platform !== 'ios' && platform !== 'android') return;
  const scan = element('scan');
  const overlay = element('scanner');
  const root = document.documentElement;
  scan.hidden = false;
  element('scan-cancel').addEventListener('click', () => quietly(invoke('barcode-scanner:cancel')));
  scan.addEventListener('click', async () => {
    showError('');
    root.classList.add('scanning');
    overlay.hidden = false;
    try {
      const answer = await invoke('barcode-scanner:scan', { windowed: true, formats: ['QR_CODE'] });
      await connect(answer.content);
    } catch (error) {
      // A scan that the person closed ends with a "cancel" error, which is no failure.
      if (!String(error).toLowerCase().includes('cancel')) {
        showError('Scannen hat nicht geklappt. Erlaube den Kamerazugriff oder füge den Link ein.');
      }
    } finally {
      overlay.hidden = true;
      root.classList.remove('scanning');
    }
  });
}

// A link that arrives while the page is shown only changes the fragment.
async function onHashChange() {
  let pending;
  try {
    pending = await invoke('take_pending_link');
  } catch {
    return;
  }
  const next = typeof pending === 'string' ? pending : fragment();
  dropRoute();
  handlePairing(next);
}

function onSubmit(event) {
  event.preventDefault();
  showError('');
  quietly(connect(element('address').value));
}

// The page comes hidden (the body's "hidden" attribute) and shows itself once it knows that it
// stays. A start that opens an installation at once then never lays the page out, so the
// installation's request does not wait for the page's fonts and layout.
function reveal() {
  document.body.hidden = false;
}

// A page that replaced its location is gone once the installation's page arrives. Still here after
// this long, it has not been taken away (the installation cannot be reached, or is slow to answer),
// and the list it drew before leaving belongs on screen.
const LEAVING_MS = 1000;

async function start() {
  dropRoute();
  let record;
  let info;
  let pending;
  try {
    [record, info, pending] = await Promise.all([
      invoke('installations'),
      invoke('app_info'),
      invoke('take_pending_link'),
    ]);
  } catch {
    reveal(); // the static page stays as it is
    return;
  }
  // The shell leaves the route waiting before it shows the page; a fragment counts only when a
  // navigation changed it while the three calls were under way.
  const route = typeof pending === 'string' ? pending : fragment();
  render(record);
  setUpScanner(info.platform);
  element('version').textContent = `Version ${info.version}`;

  const startAddress = [record.standard, record.last].find(
    (address) =>
      typeof address === 'string' && record.list.includes(address) && webAddress(address),
  );
  if (route === '' && startAddress) {
    window.location.replace(startAddress);
    setTimeout(reveal, LEAVING_MS);
    return;
  }
  reveal();
  handlePairing(route);
  window.addEventListener('hashchange', onHashChange);
  element('add').addEventListener('submit', onSubmit);
}

document.addEventListener('DOMContentLoaded', start);
