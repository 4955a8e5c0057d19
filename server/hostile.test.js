'use strict';
// Hostile input against the server as scripts/run starts it (stateful, a data
// folder, no control routes): after each case the server is up, every member
// downloads the project's data, and nothing of a refused request is in it.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const {
  tempDir, startServer, call, signIn, socketOf, layoutSave, pageSave, elementSave, withDeep, waitFor,
} = require('./testing');

// Sends a request that declares `declared` bytes (or streams chunks when
// undefined) and writes up to `send` bytes; resolves with the status, or
// with null when the server closed the connection first.
function oversized(server, { path, declared, send, token }) {
  return new Promise((resolve) => {
    const headers = { 'Content-Type': 'application/json' };
    if (declared !== undefined) headers['Content-Length'] = String(declared);
    if (token) headers.Authorization = `Bearer ${token}`;
    const req = http.request(`${server.base}${path}`, { method: 'POST', headers });
    req.flushHeaders();
    let settled = false;
    const settle = (v) => { if (!settled) { settled = true; resolve(v); } };
    req.on('response', (res) => { res.resume(); settle(res.statusCode); });
    req.on('error', () => settle(null));
    const chunk = Buffer.alloc(64 * 1024, 'a');
    let written = 0;
    const pump = () => {
      while (written < send) {
        written += chunk.length;
        if (!req.write(chunk)) return req.once('drain', pump);
      }
      if (declared === undefined) req.end();
      return undefined;
    };
    pump();
  });
}

test('hostile requests leave the server up and every member\'s data as it was', async (t) => {
  const dir = tempDir('hostile');
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const server = await startServer(['--mode', 'stateful', '--port', '0', '--data', dir]);
  t.after(() => server.stop());

  const alice = await signIn(server, 'alice@example.com');
  const bob = await signIn(server, 'bob@example.com');
  const eve = await signIn(server, 'eve@example.com');
  const project = (await call(server, 'POST', '/projects', { token: alice.token, body: { name: 'Shop' } })).json;
  await call(server, 'POST', `/projects/${project.id}/members`, { token: alice.token, body: { emails: [bob.user.email], role: 'editor' } });
  await call(server, 'POST', `/projects/${project.id}/members/accept`, { token: bob.token });
  const own = (await call(server, 'POST', '/projects', { token: eve.token, body: { name: 'Mine' } })).json;
  const seeded = await call(server, 'POST', `/projects/${project.id}/data`,
    { token: alice.token, body: [layoutSave(project.id, 'layout_1'), pageSave('layout_1', 'page_1'), elementSave('layout_1', 'page_1', 'el_1', 100)] });
  assert.equal(seeded.status, 200, seeded.text);
  await call(server, 'POST', `/projects/${own.id}/data`, { token: eve.token, body: [layoutSave(own.id, 'layout_e')] });

  const aliceSocket = await socketOf(server, alice.token);
  const bobSocket = await socketOf(server, bob.token);
  for (const s of [aliceSocket, bobSocket]) s.emit('join', project.id);
  await waitFor(() => aliceSocket.received.some((e) => e.event === 'projectData:realtime' && e.args[0].users?.length === 2), 'presence');
  t.after(() => { aliceSocket.disconnect(); bobSocket.disconnect(); });

  const download = async (who, id = project.id) => {
    const r = await call(server, 'GET', `/projects/${id}/data`, { token: who.token });
    assert.equal(r.status, 200, r.text);
    return r.text;
  };
  let expected = { [project.id]: await download(alice), [own.id]: await download(eve, own.id) };
  const deepSteps = withDeep([pageSave('layout_1', 'page_deep', { fill: 'DEEP' })], 5000);
  const selection = { layoutId: 'layout_1', pageOrComponentId: 'page_1', elementId: null, type: 'selection' };

  const cases = [
    ['a deep record over HTTP', async () => {
      const r = await call(server, 'POST', `/projects/${project.id}/data`, { token: bob.token, text: deepSteps });
      assert.deepEqual([r.status, r.text], [400, 'invalid_data']);
      const anonymous = await call(server, 'POST', '/warden/sign-in/magic-link', { text: withDeep({ email: 'DEEP' }, 5000) });
      assert.deepEqual([anonymous.status, anonymous.text], [400, 'invalid_data']);
    }],
    ['a deep record over the socket', async () => {
      aliceSocket.received.length = 0;
      // Written as raw packets: the client library would recurse over it too.
      const raw = (packet) => bobSocket.io.engine.send(`2${packet}`);
      raw(JSON.stringify(['realtime-change', { projectId: project.id, userId: bob.user.id, data: 'STEPS' }]).replace('"STEPS"', deepSteps));
      raw(withDeep(['realtime-selection', { projectId: project.id, userId: bob.user.id, data: { ...selection, extra: 'DEEP' } }], 5000));
      bobSocket.emit('realtime-selection', { projectId: project.id, userId: bob.user.id, data: selection });
      const heard = await waitFor(() => aliceSocket.received.find((e) => e.event === 'projectData:realtime' && e.args[0].userId), 'relay');
      assert.deepEqual(heard.args[0], { userId: bob.user.id, data: selection });
      assert.ok(bobSocket.connected);
    }],
    ['oversized bodies without a token', async () => {
      const claims = Array.from({ length: 84 }, () => oversized(server, { path: '/warden/sign-in/magic-link', declared: 49 * 1024 * 1024, send: 64 * 1024 }));
      for (const status of await Promise.all(claims)) assert.ok(status === 413 || status === null, String(status));
      const streamed = await oversized(server, { path: '/warden/magic-link/verify', send: 8 * 1024 * 1024 });
      assert.ok(streamed === 413 || streamed === null, String(streamed));
      // A member's token lifts the bound only where large bodies belong.
      assert.equal(await oversized(server, { path: '/projects', declared: 2 * 1024 * 1024, send: 0, token: bob.token }), 413);
      assert.equal(await oversized(server, { path: `/projects/${project.id}/data`, declared: 2 * 1024 * 1024, send: 0, token: eve.token }), 413);
    }],
    ['the control routes', async () => {
      aliceSocket.received.length = 0;
      const tries = [
        ['GET', '/__control/requests'], ['GET', '/__control/mails'], ['GET', '/__control/events'], ['GET', '/__control/sockets'],
        ['POST', '/__control/emit', { event: 'auth:delete', room: `user:${alice.user.id}` }],
        ['POST', '/__control/script', { method: 'GET', path: `/projects/${project.id}/data`, status: 200, body: { layouts: [] } }],
        ['POST', '/__control/disconnect', {}],
      ];
      for (const [method, route, body] of tries) {
        const r = await call(server, method, route, { body });
        assert.deepEqual([r.status, r.text], [404, 'not_found'], route);
      }
      await new Promise((r) => setTimeout(r, 100));
      assert.deepEqual(aliceSocket.received, []);
      assert.ok(aliceSocket.connected);
    }],
    ['a cross-project delete', async () => {
      const del = (step) => ({ ...step, action: 'delete' });
      const steps = [
        [del(layoutSave(own.id, 'layout_1'))],
        [del(pageSave('layout_1', 'page_1'))],
        [del(elementSave('layout_1', 'page_1', 'el_1', 100))],
        [layoutSave(own.id, 'layout_1')],
        [pageSave('layout_1', 'page_eve')],
      ];
      for (const body of steps) {
        const r = await call(server, 'POST', `/projects/${own.id}/data`, { token: eve.token, body });
        assert.deepEqual([r.status, r.text], [400, 'invalid_data'], JSON.stringify(body[0].data.data.type));
      }
      const r = await call(server, 'POST', `/projects/${project.id}/data`, { token: eve.token, body: [del(pageSave('layout_1', 'page_1'))] });
      assert.deepEqual([r.status, r.text], [404, 'project_not_found']);
    }],
    ['an HTML upload', async () => {
      const page = Buffer.from('<html><script>alert(document.cookie)</script></html>');
      const offered = await call(server, 'POST', `/projects/${project.id}/data/asset`,
        { token: bob.token, body: { name: 'page', length: page.length, type: 'text/html', layoutId: 'layout_1', assetType: 'image' } });
      assert.equal((await fetch(offered.json.path, { method: 'PUT', body: page })).status, 200);
      const asset = await waitFor(() => aliceSocket.received.find((e) => e.event === 'asset:save'), 'asset');
      const served = await fetch(asset.args[0].path);
      assert.equal(served.headers.get('content-type'), 'application/octet-stream');
      assert.match(served.headers.get('content-disposition'), /^attachment/);
      assert.equal(served.headers.get('x-content-type-options'), 'nosniff');
      assert.match(served.headers.get('content-security-policy'), /sandbox/);
      assert.deepEqual(Buffer.from(await served.arrayBuffer()), page);
      // The upload itself is kept: the data now lists it, for every member alike.
      expected = { ...expected, [project.id]: await download(alice) };
      assert.equal(JSON.parse(expected[project.id]).layouts[0].assets.length, 1);
    }],
  ];

  for (const [name, run] of cases) {
    await t.test(name, async () => {
      await run();
      assert.ok(server.alive(), server.errors);
      for (const who of [alice, bob]) assert.equal(await download(who), expected[project.id], `${name}: ${who.user.email}`);
      assert.equal(await download(eve, own.id), expected[own.id]);
    });
  }
});

test('uploads are served as the image and font types they are, anything else as a download', async (t) => {
  const dir = tempDir('types');
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const server = await startServer(['--mode', 'stateful', '--port', '0', '--data', dir]);
  t.after(() => server.stop());
  const alice = await signIn(server, 'alice@example.com');
  const project = (await call(server, 'POST', '/projects', { token: alice.token, body: { name: 'Types' } })).json;
  await call(server, 'POST', `/projects/${project.id}/data`, { token: alice.token, body: [layoutSave(project.id, 'layout_1')] });
  const cases = [
    ['image/png', 'image/png', null],
    ['image/svg+xml', 'image/svg+xml', null],
    ['font/woff2', 'font/woff2', null],
    ['text/html', 'application/octet-stream', 'attachment'],
    ['application/javascript', 'application/octet-stream', 'attachment'],
    ['image/png; charset=x', 'application/octet-stream', 'attachment'],
  ];
  for (const [declared, served, disposition] of cases) {
    const bytes = Buffer.from(`bytes of ${declared}`);
    const offered = await call(server, 'POST', `/projects/${project.id}/data/asset`,
      { token: alice.token, body: { name: 'f', length: bytes.length, type: declared, layoutId: 'layout_1', assetType: 'image' } });
    assert.equal((await fetch(offered.json.path, { method: 'PUT', body: bytes })).status, 200);
    const data = (await call(server, 'GET', `/projects/${project.id}/data`, { token: alice.token })).json;
    const asset = data.layouts[0].assets.find((a) => a.id === offered.json.id);
    const file = await fetch(asset.path);
    assert.equal(file.headers.get('content-type').split(';')[0], served, declared);
    assert.equal(file.headers.get('content-disposition')?.split(';')[0] ?? null, disposition, declared);
    assert.equal(file.headers.get('x-content-type-options'), 'nosniff');
  }
});
