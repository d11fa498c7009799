// Rules on text for the start page: the page-side normal form of an installation address, the
// grammar of pairing links, the page that redeems a pairing code, and the label of an
// installation. Pure functions on the webview's own URL parser; no other effect.

const SCHEME_PREFIX = /^[A-Za-z][A-Za-z0-9+.-]*:\/\//;
const PAIRING_CODE = /^[0-9a-f]{64}$/;

function text(input) {
  return String(input ?? '').trim();
}

// The normal form of an installation address (scheme, host, non-default port, path without
// trailing slashes), or null when the text is no http or https address. A text without a scheme
// counts as https.
export function installationUrl(input) {
  const address = text(input);
  if (address === '') return null;
  let url;
  try {
    url = new URL(SCHEME_PREFIX.test(address) ? address : `https://${address}`);
  } catch {
    return null;
  }
  if ((url.protocol !== 'http:' && url.protocol !== 'https:') || url.hostname === '') return null;
  return (url.origin + url.pathname).replace(/\/+$/, '');
}

// The installation address and code of a pairing link ("tolva://pair?..." or the route
// "pair?..."), or null when the link is malformed.
export function pairing(input) {
  const link = text(input);
  let query;
  if (link.startsWith('tolva://pair?')) query = link.slice('tolva://pair?'.length);
  else if (link.startsWith('pair?')) query = link.slice('pair?'.length);
  else return null;
  // URLSearchParams drops one leading "?" of its argument; the leading "&" keeps the query
  // intact, so that a name such as "?url" stays a name of its own.
  const params = new URLSearchParams(`&${query}`);
  const url = installationUrl(params.get('url'));
  const code = params.get('code') ?? '';
  if (url === null || !PAIRING_CODE.test(code)) return null;
  return { url, code };
}

// The installation page that redeems the code. The code travels in the fragment, so that it
// never reaches a server log.
export function pairingTarget({ url, code }) {
  return `${url}/app/pair#${code}`;
}

// The short name of an installation: host (with a non-default port) and path.
export function label(url) {
  let parsed;
  try {
    parsed = new URL(url);
  } catch {
    // The record from disk is used as it stands, so an entry may not parse; show it verbatim
    // rather than fail to draw the whole list.
    return String(url);
  }
  return parsed.host + (parsed.pathname === '/' ? '' : parsed.pathname);
}
