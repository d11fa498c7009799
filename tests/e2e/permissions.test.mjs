// Installation pages that ask for the microphone or the camera: the person
// is asked in a modal dialog over the window main and answers with a real
// click or key; the answer holds for that origin and kind until the app
// ends; a request whose page goes away is denied and its dialog closes; a
// foreign page is denied without a question. WebKit's stand-in devices of
// the test build give every page a camera and a microphone. The pages act by
// themselves and report what they got to their server.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { InstallationServer, REPORT } from './support/installation-server.mjs';
import { haveBinary, Session, testBinary, waitFor, at } from './support/session.mjs';
import { clickText, dialogs, pressKeys } from './support/widgets.mjs';

const skip = haveBinary ? false : `the test build ${testBinary} is missing`;

const page = (title, script, body = '') => `<!doctype html><html><head><meta charset="utf-8">
<title>${title}</title></head><body><h1>${title}</h1>${body}<script>
${REPORT}
async function ask(what, constraints) {
  try {
    const stream = await navigator.mediaDevices.getUserMedia(constraints);
    const tracks = stream.getTracks();
    tracks.forEach((track) => track.stop());
    await report(what, 'granted ' + tracks.map((track) => track.kind).join(','));
  } catch (error) {
    await report(what, error.name);
  }
}
const follow = (id) => document.getElementById(id).click();
setTimeout(async () => { ${script} }, 300);
</script></body></html>`;


const reportOf = (server, what) => waitFor(() => server.reported()[what], { what: `the page to report ${what}` });

// Waits for the one open dialog and answers it as described.
async function question(app) {
  const [open] = await waitFor(async () => {
    const list = await dialogs(app);
    return list.length === 1 && list;
  }, { what: 'the question' });
  return open;
}

describe('installation pages that ask for the microphone or the camera', { skip }, () => {
  let session;
  let app;
  let first;
  let second;
  let site;

  before(async () => {
    session = await Session.start();
    first = await InstallationServer.start();
    second = await InstallationServer.start({ host: '127.0.0.3' });
    site = await InstallationServer.start({ host: '127.0.0.2' });

    // WebKit itself remembers a page's denials until the next page, so the
    // app's memory shows on the pages after it.
    first.route('/', page('Erste', `
      await ask('microphone', { audio: true });
      follow('next');`, '<a id="next" href="/again">Nochmal</a>'));
    first.route('/again', page('Erste nochmal', `
      await ask('microphone again', { audio: true });
      follow('next');`, '<a id="next" href="/both">Beides</a>'));
    first.route('/both', page('Erste beides', `
      await ask('camera and microphone', { audio: true, video: true });
      follow('next');`, `<a id="next" href="${second.origin}/">Zweite</a>`));
    second.route('/', page('Zweite', `
      await ask('microphone', { audio: true });
      follow('next');`, '<a id="next" href="/again">Nochmal</a>'));
    second.route('/again', page('Zweite nochmal', `
      await ask('microphone again', { audio: true });
      ask('camera', { video: true });
      setTimeout(() => follow('next'), 3000);`, '<a id="next" href="/left">Weiter</a>'));
    second.route('/left', page('Verlassen', `
      await ask('camera after leaving', { video: true });
      follow('next');`, `<a id="next" href="${site.origin}/foreign">Fremd</a>`));
    site.route('/foreign', page('Fremd', `await ask('microphone', { audio: true });`));

    fs.mkdirSync(path.dirname(session.installationsFile()), { recursive: true });
    fs.writeFileSync(session.installationsFile(), JSON.stringify(
      { list: [first.origin, second.origin], last: first.origin, standard: null }));
    app = await session.launch();
  });
  after(async () => {
    await session?.stop();
    for (const each of [first, second, site]) await each?.stop();
  });

  test('"Ablehnen" denies, and the answer holds for that origin and kind', async () => {
    const open = await question(app);
    const host = new URL(first.origin).host;
    assert.equal(open.title, 'Zugriff erlauben?');
    assert.deepEqual(open.texts, ['Zugriff erlauben?', `${host} möchte dein Mikrofon verwenden.`]);
    assert.deepEqual([...open.buttons].sort(), ['Ablehnen', 'Erlauben']);
    assert.equal(open.parent, 'main');
    assert.equal(open.modal, true);

    await clickText(session, app, 'Ablehnen');
    assert.equal(await reportOf(first, 'microphone'), 'NotAllowedError');
    // Asked again on the next page: no question stands in the way this time.
    assert.equal(await reportOf(first, 'microphone again'), 'NotAllowedError');

    // Escape answers "Ablehnen" too; the camera with the microphone is a
    // question of its own.
    const both = await question(app);
    assert.deepEqual(both.texts, ['Zugriff erlauben?',
      `${host} möchte deine Kamera und dein Mikrofon verwenden.`]);
    await pressKeys(session, 'Escape');
    assert.equal(await reportOf(first, 'camera and microphone'), 'NotAllowedError');
  });

  test('"Erlauben" allows and is remembered for the run', async () => {
    const open = await question(app);
    assert.deepEqual(open.texts, ['Zugriff erlauben?',
      `${new URL(second.origin).host} möchte dein Mikrofon verwenden.`]);
    await clickText(session, app, 'Erlauben');
    assert.equal(await reportOf(second, 'microphone'), 'granted audio');
    assert.equal(await reportOf(second, 'microphone again'), 'granted audio');
  });

  test('a request whose page goes away is denied and its question closes unanswered', async () => {
    const open = await question(app);
    assert.match(open.texts[1], /möchte deine Kamera verwenden\.$/);
    // The page leaves by itself while the question is open.
    await waitFor(async () => (await dialogs(app)).length === 0, { what: 'the question to close' });
    await at(app, `${second.origin}/left`);
    // Nobody answered, so the next page is asked again.
    await question(app);
    await clickText(session, app, 'Ablehnen');
    assert.equal(await reportOf(second, 'camera after leaving'), 'NotAllowedError');
  });

  test('a foreign page is denied without a question', async () => {
    assert.equal(await reportOf(site, 'microphone'), 'NotAllowedError');
    assert.deepEqual(await dialogs(app), []);
  });
});
