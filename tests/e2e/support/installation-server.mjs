// A stand-in for an installation of the web application: an HTTP server on
// 127.0.0.1 that records every request with its cookies and the moment it
// arrived (CLOCK_MONOTONIC, in nanoseconds), and serves small pages,
// attachments and redirects by path.
import http from 'node:http';

// Page script that defines report(what, value): tells the page's server, which
// answers it and keeps it for `reported`.
export const REPORT = `const report = (what, value) =>
  fetch('/report?' + new URLSearchParams({ what, value }));`;

export class InstallationServer {
  requests = [];
  host = '127.0.0.1';
  #server;
  #routes = new Map();
  #handlers = new Map();

  // Listens on 127.0.0.1 unless another loopback address is given: cookies
  // ignore the port, so a site that must not share the installations'
  // cookies needs a host of its own (127.0.0.2, for instance, or ::1).
  // A port may be given: a server that comes up where nothing listened.
  static async start({ host = '127.0.0.1', port = 0 } = {}) {
    const server = new InstallationServer();
    server.host = host;
    await server.#listen(port);
    return server;
  }

  // A port on the host where nothing listens: taken from the system and
  // given back at once, so that a connection to it is refused (unlike a port
  // the engine blocks before it connects, such as 9).
  static async closedPort(host = '127.0.0.1') {
    const probe = http.createServer();
    probe.listen(0, host);
    await new Promise((resolve) => probe.once('listening', resolve));
    const { port } = probe.address();
    await new Promise((resolve) => probe.close(resolve));
    return port;
  }

  // Serves `body` for the path with the given headers. A function as body
  // is asked for each request, with the number of earlier requests to the
  // path, so a page can change from one load to the next.
  route(path, body, headers = { 'content-type': 'text/html; charset=utf-8' }, status = 200) {
    this.#routes.set(path, { body, headers, status });
  }

  // Answers the path with the handler itself, `handler(request, response)`,
  // for bodies that arrive slowly or break off.
  handle(path, handler) {
    this.#handlers.set(path, handler);
  }

  // Answers the path with a redirect to the address.
  redirect(path, location, status = 302) {
    this.route(path, '', { location }, status);
  }

  get origin() {
    const host = this.host.includes(':') ? `[${this.host}]` : this.host;  // IPv6 in brackets
    return `http://${host}:${this.port}`;
  }

  // What pages told the server through REPORT, by name: the last value of
  // each.
  reported() {
    const values = {};
    for (const request of this.requestsTo('/report')) {
      const params = new URLSearchParams(request.search);
      values[params.get('what')] = params.get('value');
    }
    return values;
  }

  // The requests whose path starts with the prefix.
  requestsTo(prefix) {
    return this.requests.filter((request) => request.path.startsWith(prefix));
  }

  async #listen(port) {
    this.#server = http.createServer((request, response) => {
      const address = new URL(request.url, this.origin);
      this.requests.push({
        method: request.method,
        path: address.pathname,
        search: address.search,
        cookie: request.headers.cookie ?? '',
        headers: request.headers,
        received: process.hrtime.bigint(),
      });
      if (address.pathname === '/report') {
        response.writeHead(200, { 'content-type': 'text/plain' });
        response.end('ok');
        return;
      }
      const handler = this.#handlers.get(address.pathname);
      if (handler) {
        handler(request, response);
        return;
      }
      const route = this.#routes.get(address.pathname);
      if (route) {
        const earlier = this.requests.filter((each) => each.path === address.pathname).length - 1;
        response.writeHead(route.status, route.headers);
        response.end(typeof route.body === 'function' ? route.body(earlier) : route.body);
        return;
      }
      response.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
      response.end(`<!doctype html><html><head><title>Installation ${address.pathname}</title></head>` +
        `<body><h1>Installation</h1><p id="path">${address.pathname}</p></body></html>`);
    });
    this.#server.listen(port, this.host);
    await new Promise((resolve) => this.#server.once('listening', resolve));
    this.port = this.#server.address().port;
  }

  async stop() {
    this.#server.closeAllConnections?.();
    await new Promise((resolve) => this.#server.close(resolve));
  }
}
