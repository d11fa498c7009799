// Shared set-up of end-to-end test blocks.
import { after, before } from 'node:test';

import { InstallationServer } from './installation-server.mjs';
import { Session } from './session.mjs';

// Inside a describe block: a private desktop session and one installation
// server for the block's tests, stopped after them. The fields are set once
// the block's `before` has run.
export function useDesktop() {
  const desktop = { session: null, server: null };
  before(async () => {
    desktop.session = await Session.start();
    desktop.server = await InstallationServer.start();
  });
  after(async () => {
    await desktop.session?.stop();
    await desktop.server?.stop();
  });
  return desktop;
}
