'use strict';
// The stateful server keeps what it answered: across kill -9 and restarts on
// the same data folder, and nothing of a transaction that was not committed.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const Database = require('better-sqlite3');
const {
  tempDir, startServer, call, requestLink, verifyLink, signIn, socketOf, layoutSave, pageSave, elementSave, waitFor,
} = require('./testing');

const stateful = (dir, port = 0) => ['--mode', 'stateful', '--port', String(port), '--data', dir];

// Every byte under the folder, database and its write-ahead log included.
function folderBytes(dir) {
  return fs.readdirSync(dir, { recursive: true })
    .map((name) => path.join(dir, name))
    .filter((file) => fs.statSync(file).isFile())
    .map((file) => fs.readFileSync(file).toString('latin1'))
    .join('\n');
}

test('a restart after kill -9 keeps accounts, sessions, links, projects, data and files', async (t) => {
  const dir = tempDir('restart');
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  let server = await startServer(stateful(dir));
  t.after(() => server.stop());
  const port = server.port;

  const alice = await signIn(server, 'alice@example.com');
  const project = (await call(server, 'POST', '/projects', { token: alice.token, body: { name: 'Shop' } })).json;
  const steps = [layoutSave(project.id, 'layout_1'), pageSave('layout_1', 'page_1'),
    elementSave('layout_1', 'page_1', 'el_1', 120), elementSave('layout_1', 'page_1', 'el_2', 'ü "quoted" \u2028')];
  assert.equal((await call(server, 'POST', `/projects/${project.id}/data`, { token: alice.token, body: steps })).status, 200);
  const bytes = Buffer.from('\x89PNG\r\n\x1a\n restart image');
  const offered = await call(server, 'POST', `/projects/${project.id}/data/asset`,
    { token: alice.token, body: { name: 'logo', length: bytes.length, type: 'image/png', layoutId: 'layout_1', assetType: 'image' } });
  assert.equal((await fetch(offered.json.path, { method: 'PUT', body: bytes })).status, 200);
  const before = await call(server, 'GET', `/projects/${project.id}/data`, { token: alice.token });
  assert.equal(JSON.parse(before.text).layouts[0].assets.length, 1);
  const projects = (await call(server, 'GET', '/projects', { token: alice.token })).text;
  const pendingLink = await requestLink(server, 'bob@example.com');

  // Tokens and link secrets are not kept in clear anywhere in the folder.
  const stored = folderBytes(dir);
  for (const secret of [alice.token, pendingLink, new URL(offered.json.path).pathname.split('/').pop()]) {
    assert.equal(stored.includes(secret), false);
  }

  await server.kill();
  server = await startServer(stateful(dir, port));

  assert.equal((await call(server, 'GET', '/projects', { token: alice.token })).text, projects);
  const after = await call(server, 'GET', `/projects/${project.id}/data`, { token: alice.token });
  assert.equal(after.status, 200);
  assert.equal(after.text, before.text);
  const image = await fetch(JSON.parse(after.text).layouts[0].assets[0].path);
  assert.equal(image.headers.get('content-type'), 'image/png');
  assert.deepEqual(Buffer.from(await image.arrayBuffer()), bytes);
  // The session still opens a socket; the link mailed before the crash still works, once.
  (await socketOf(server, alice.token)).disconnect();
  const bob = await verifyLink(server, pendingLink);
  assert.equal(bob.user.email, 'bob@example.com');
  const reused = await call(server, 'POST', '/warden/magic-link/verify', { body: { token: pendingLink } });
  assert.deepEqual([reused.status, reused.text], [400, 'code_expired']);
  // The used upload address stays used.
  assert.equal((await fetch(offered.json.path, { method: 'PUT', body: bytes })).status, 404);

  // A revoked session stays revoked across a restart.
  await call(server, 'POST', '/warden/session/revoke-session', { token: bob.token, body: { token: bob.token } });
  await server.stop();
  server = await startServer(stateful(dir, port));
  assert.equal((await call(server, 'GET', '/projects', { token: bob.token })).status, 401);
  assert.equal((await call(server, 'GET', '/projects', { token: alice.token })).status, 200);
});

test('the database, its journals and the uploaded files are readable by their owner only, also ones made wider before', async (t) => {
  const dir = tempDir('modes');
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const modes = () => fs.readdirSync(dir, { recursive: true })
    .map((name) => [name, fs.statSync(path.join(dir, name)).mode & 0o777])
    .filter(([name]) => name !== 'server.log');
  let server = await startServer(stateful(dir));
  t.after(() => server.stop());
  const alice = await signIn(server, 'alice@example.com');
  const project = (await call(server, 'POST', '/projects', { token: alice.token, body: { name: 'Shop' } })).json;
  await call(server, 'POST', `/projects/${project.id}/data`, { token: alice.token, body: [layoutSave(project.id, 'layout_1')] });
  const bytes = Buffer.from('\x89PNG\r\n\x1a\n modes');
  const offered = await call(server, 'POST', `/projects/${project.id}/data/asset`,
    { token: alice.token, body: { name: 'logo', length: bytes.length, type: 'image/png', layoutId: 'layout_1', assetType: 'image' } });
  assert.equal((await fetch(offered.json.path, { method: 'PUT', body: bytes })).status, 200);
  const made = modes();
  assert.ok(made.some(([name]) => name.endsWith('-wal')), 'the journal exists');
  for (const [name, mode] of made) assert.equal(mode & 0o077, 0, `${name} is ${mode.toString(8)}`);

  // Files left wider by an earlier run are narrowed when the server starts
  // (after a kill the journal is still there).
  await server.kill();
  for (const [name] of made) fs.chmodSync(path.join(dir, name), name === 'files' ? 0o755 : 0o644);
  server = await startServer(stateful(dir));
  for (const [name, mode] of modes()) assert.equal(mode & 0o077, 0, `${name} is ${mode.toString(8)} after a restart`);
});

test('after kill -9 during a stream of transactions, each is there whole if answered and none is in part', async (t) => {
  const dir = tempDir('crash');
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  let server = await startServer(stateful(dir));
  t.after(() => server.stop());
  const alice = await signIn(server, 'alice@example.com');
  const project = (await call(server, 'POST', '/projects', { token: alice.token, body: { name: 'Crash' } })).json;
  await call(server, 'POST', `/projects/${project.id}/data`, { token: alice.token, body: [layoutSave(project.id, 'layout_1')] });

  // Each transaction is a page with three elements; four writers send them back to back.
  const transaction = (n) => [pageSave('layout_1', `page_${n}`), ...[1, 2, 3].map((i) => elementSave('layout_1', `page_${n}`, `el_${n}_${i}`, n * 10 + i))];
  const sent = new Set();
  const answered = new Set();
  let next = 0;
  let stopped = false;
  const writer = async () => {
    while (!stopped && next < 2000) {
      const n = next++;
      sent.add(n);
      try {
        const r = await fetch(`${server.base}/projects/${project.id}/data`, {
          method: 'POST', headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${alice.token}` },
          body: JSON.stringify(transaction(n)),
        });
        if (r.status === 200) answered.add(n);
        await r.arrayBuffer();
      } catch (_) {
        return;  // the server is gone
      }
    }
  };
  const writers = [writer(), writer(), writer(), writer()];
  await waitFor(() => answered.size >= 40, 'answered transactions', 20000);
  await server.kill();
  stopped = true;
  await Promise.all(writers);

  server = await startServer(stateful(dir));
  const layout = (await call(server, 'GET', `/projects/${project.id}/data`, { token: alice.token })).json.layouts[0];
  const pages = new Set(layout.pages.map((p) => Number(p.id.slice('page_'.length))));
  for (const n of answered) assert.ok(pages.has(n), `answered transaction ${n} is missing`);
  for (const n of pages) {
    assert.ok(sent.has(n), `transaction ${n} was never sent`);
    const elements = layout.elements.filter((e) => e.pageOrComponentId === `page_${n}`);
    assert.deepEqual(elements, transaction(n).slice(1).map((s) => s.data.data.data), `transaction ${n} is in part`);
  }
  assert.equal(layout.elements.length, pages.size * 3);
});

test('a folder it cannot use or a newer schema stops the server with a message naming the folder', async (t) => {
  const dir = tempDir('refused');
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const blocker = path.join(dir, 'a-file');
  fs.writeFileSync(blocker, 'not a folder');
  const newer = path.join(dir, 'newer');
  const server = await startServer(stateful(newer));
  await server.stop();
  const db = new Database(path.join(newer, 'framewright.sqlite'));
  db.pragma('user_version = 99');
  db.close();

  const cases = [
    [path.join(blocker, 'data'), /cannot be used/],
    [newer, /schema version 99, newer than this server's/],
  ];
  for (const [folder, message] of cases) {
    const failed = await startServer(stateful(folder)).then(() => null, (e) => e);
    assert.ok(failed, `the server started on ${folder}`);
    assert.match(failed.message, message);
    assert.ok(failed.message.includes(folder), failed.message);
  }
});

test('a folder that cannot be written any more stops the server with a message naming it', async (t) => {
  const dir = tempDir('unwritable');
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const server = await startServer(stateful(dir));
  t.after(() => server.stop());
  const alice = await signIn(server, 'alice@example.com');
  const offered = await call(server, 'POST', '/warden/user/update-image',
    { token: alice.token, body: { image: { type: 'image/png', length: 3 } } });
  fs.rmSync(path.join(dir, 'files'), { recursive: true });
  fs.writeFileSync(path.join(dir, 'files'), 'in the way');
  await fetch(offered.text, { method: 'PUT', body: 'png' }).catch(() => null);
  const { code, errors } = await server.exited;
  assert.notEqual(code, 0);
  assert.match(errors, new RegExp(`The data folder ${dir} cannot be written`));
});

test('a second server on the same folder is refused while the first runs', async (t) => {
  const dir = tempDir('twice');
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const first = await startServer(stateful(dir));
  t.after(() => first.stop());
  const alice = await signIn(first, 'alice@example.com');
  const second = await startServer(stateful(dir)).then(() => null, (e) => e);
  assert.match(second.message, new RegExp(`${dir}.*locked`));
  assert.equal((await call(first, 'GET', '/projects', { token: alice.token })).status, 200);
});
