// Notifications of installation pages reach the desktop as the app's own: a
// stand-in notification service on the session's bus records what the app
// sends and clicks as the desktop would. The pages act by themselves (their
// own timers), since script that the test evaluated would count as a click
// and as a load the app started; only the person's click on a foreign page's
// button is real input.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { InstallationServer, REPORT } from './support/installation-server.mjs';
import { haveService, NotificationService, serviceBinary } from './support/notification-service.mjs';
import { clickElement, typeAddress } from './support/pointer.mjs';
import {
  haveBinary, Session, testBinary, waitFor, holds, at, startPageReady,
} from './support/session.mjs';

const skip = !haveBinary ? `the test build ${testBinary} is missing`
  : !haveService ? `the stand-in service ${serviceBinary} is missing` : false;

const page = (title, script, body = '') => `<!doctype html><html><head><meta charset="utf-8">
<title>${title}</title></head><body><h1>${title}</h1>${body}<script>
${REPORT}
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
setTimeout(async () => { ${script} }, 300);
</script></body></html>`;

const focused = async (app, label) =>
  (await app.windows()).find((window) => window.label === label)?.focused === true;

describe('notifications of installation pages', { skip }, () => {
  let session;
  let service;
  let server;
  let site;
  let added;
  let app;

  before(async () => {
    session = await Session.start();
    service = await NotificationService.start(session);
    server = await InstallationServer.start();
    site = await InstallationServer.start({ host: '127.0.0.2' });
    added = await InstallationServer.start({ host: '127.0.0.3' });

    server.route('/', page('Postfach', `
      await report('permission', Notification.permission);
      await report('query', (await navigator.permissions.query({ name: 'notifications' })).state);
      new Notification('Neue Nachricht', { body: 'Hallo von Anna', tag: 'chat' });
      await pause(400);
      new Notification('Neue Nachricht', { body: 'Zwei neue Nachrichten', tag: 'chat' });
      await pause(400);
      const reminder = new Notification('Erinnerung', { body: 'Gleich beginnt die Besprechung' });
      await pause(400);
      reminder.close();
      await pause(400);
      const call = new Notification('Anruf', { body: 'Anna ruft an' });
      call.onclick = async () => {
        await report('clicked', 'Anruf');
        document.getElementById('away').click();
      };
      // Another window of the app comes over the main window.
      window.open('/other');`,
    `<a id="away" href="${site.origin}/foreign">Weiter</a>`));
    server.route('/other', page('Anderes Fenster', ''));
    site.route('/foreign', page('Fremd', `
      await report('permission', Notification.permission);
      await report('query', (await navigator.permissions.query({ name: 'notifications' })).state);
      new Notification('Fremd', { body: 'von einer fremden Seite' });`,
    `<button id="ask" style="font-size:40px" onclick="Notification.requestPermission().then(async (answer) => {
      await report('asked', answer);
      await report('after', Notification.permission);
      new Notification('Fremd gefragt', { body: 'nach der Frage' });
    })">Mitteilungen erlauben</button>`));

    added.route('/', page('Neu', `
      await report('permission', Notification.permission);
      await report('query', (await navigator.permissions.query({ name: 'notifications' })).state);
      new Notification('Neu dabei', { body: 'Willkommen' });
      // A replacement at once, before the desktop can have answered.
      new Notification('Neu dabei', { body: 'Willkommen, Anna', tag: 'welcome' });
      new Notification('Neu dabei', { body: 'Willkommen, Anna und Ben', tag: 'welcome' });`));

    fs.mkdirSync(path.dirname(session.installationsFile()), { recursive: true });
    fs.writeFileSync(session.installationsFile(),
      JSON.stringify({ list: [server.origin], last: server.origin, standard: null }));
    app = await session.launch();
  });
  after(async () => {
    await service?.stop();
    await session?.stop();
    for (const each of [server, site, added]) await each?.stop();
  });

  test('a known installation may notify from its first load, and its notifications reach the desktop', async () => {
    await waitFor(() => server.reported().query, { what: 'the installation page to report' });
    assert.deepEqual(server.reported(), { permission: 'granted', query: 'granted' });

    const first = await service.waitForNotify('Neue Nachricht');
    assert.equal(first.app_name, 'Tolva');
    assert.equal(first.app_icon, 'org.tolva.TolvaApp');
    assert.equal(first.body, 'Hallo von Anna');
    assert.equal(first.hints['desktop-entry'], 'org.tolva.TolvaApp');
    assert.equal(first.hints['x-kde-origin-name'], new URL(server.origin).host);
    assert.deepEqual(first.actions.slice(0, 1), ['default']);

    // The same tag replaces the earlier notification in place.
    const second = await waitFor(() => service.notified().find((call) => call.body === 'Zwei neue Nachrichten'),
      { what: 'the replacing notification' });
    assert.equal(second.replaces_id, first.id);

    // close() withdraws it from the desktop.
    const reminder = await service.waitForNotify('Erinnerung');
    await waitFor(() => service.calls.some((call) => call.call === 'CloseNotification' && call.id === reminder.id),
      { what: 'the reminder to be withdrawn' });
    assert.ok(!service.calls.some((call) => call.call === 'CloseNotification' && call.id === first.id),
      'the replaced notification was updated, not closed');
  });

  test('a click on the desktop runs the page\'s onclick and brings the window main to the front', async () => {
    const call = await service.waitForNotify('Anruf');
    const other = await waitFor(async () => (await app.windows()).find((window) => window.label !== 'main'),
      { what: 'the other window' });
    await waitFor(() => focused(app, other.label), { what: 'the other window to have the focus' });

    await service.click(call.id);
    await waitFor(() => server.reported().clicked === 'Anruf', { what: 'the page\'s onclick' });
    await waitFor(() => focused(app, 'main'), { what: 'the window main to have the focus' });
    assert.equal(await focused(app, other.label), false);
  });

  test('a foreign page reached by a link gets nothing, and the page that went away leaves nothing behind', async () => {
    await at(app, `${site.origin}/foreign`);
    await waitFor(() => site.reported().query, { what: 'the foreign page to report' });
    assert.notEqual(site.reported().permission, 'granted');
    assert.notEqual(site.reported().query, 'granted');

    // The installation page's notifications went with it; a late click on
    // one of them is ignored.
    const call = service.notified().find((each) => each.summary === 'Anruf');
    await waitFor(() => service.calls.some((each) => each.call === 'CloseNotification' && each.id === call.id),
      { what: 'the notifications of the page that went away to be withdrawn' });
    await service.click(call.id);

    // Asked by the person's click, the foreign page is denied without a question.
    await clickElement(session, app, '#ask');
    await waitFor(() => site.reported().after, { what: 'the foreign page\'s answer' });
    assert.equal(site.reported().asked, 'denied');
    assert.equal(site.reported().after, 'denied');
    await holds(() => !service.notified().some((each) => each.summary.startsWith('Fremd')), 1000,
      'no notification of the foreign page reaches the desktop');
    assert.equal(app.exitCode, null, 'the app runs on');
  });

  test('an installation added while the app runs may notify from its next page load', async () => {
    await app.request({ op: 'menu', id: 'switch' });
    await startPageReady(app);
    await typeAddress(session, app, added.origin);
    await waitFor(() => added.reported().query, { what: 'the added installation\'s page to report' });
    assert.deepEqual(added.reported(), { permission: 'granted', query: 'granted' });
    const welcome = await service.waitForNotify('Neu dabei');
    assert.equal(welcome.hints['x-kde-origin-name'], new URL(added.origin).host);

    // A notification replaced at once by its tag is updated in place too.
    const replacement = await waitFor(() => service.notified().find((call) => call.body === 'Willkommen, Anna und Ben'),
      { what: 'the replacing notification' });
    const replaced = service.notified().find((call) => call.body === 'Willkommen, Anna');
    assert.ok(replaced, 'the first of the pair reached the desktop');
    assert.equal(replacement.replaces_id, replaced.id);
    await holds(() => !service.calls.some((call) => call.call === 'CloseNotification' && call.id === replaced.id),
      1000, 'the replaced notification is updated, not closed');
  });
});
