// The real app started on an installations.json that the reader refuses for
// a number beyond what the JSON library holds: the window shows the empty
// start page, and the first change keeps the old bytes as
// installations.json.bak before the file is written anew.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';

import { useDesktop } from './support/fixtures.mjs';
import { typeAddress } from './support/pointer.mjs';
import { haveBinary, testBinary, waitFor, startPageReady } from './support/session.mjs';

const skip = haveBinary ? false : `the test build ${testBinary} is missing`;

describe('an installations file the reader refuses', { skip }, () => {
  const desktop = useDesktop();

  test('1e400: the app starts empty and keeps the file as .bak at the first change', async () => {
    const { session, server } = desktop;
    const refused = '{\n  "list": ["https://kept.example"],\n  "size": 1e400\n}\n';
    fs.mkdirSync(path.dirname(session.installationsFile()), { recursive: true });
    fs.writeFileSync(session.installationsFile(), refused);

    const app = await session.launch();
    await startPageReady(app);
    assert.equal(await app.eval("return !document.getElementById('empty').hidden"), true);
    assert.equal(fs.readFileSync(session.installationsFile(), 'utf8'), refused);

    const team = `${server.origin}/team`;
    await typeAddress(session, app, team);
    await waitFor(() => session.readInstallations()?.last === team,
      { what: 'installations.json rewritten' });
    assert.deepEqual(session.readInstallations(), { list: [team], last: team, standard: null });
    assert.equal(fs.readFileSync(`${session.installationsFile()}.bak`, 'utf8'), refused);
    assert.equal(app.exitCode, null);
  });
});
