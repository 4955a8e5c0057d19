'use strict';
// The stateful mode, driven the way the application drives it: over HTTP and a
// socket.io client, with sign-in links read from the server's log.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const path = require('node:path');
const { io: connect } = require('socket.io-client');

let server;
let base;
const logLines = [];
const sockets = [];

before(async () => {
  server = spawn(process.execPath, [path.join(__dirname, 'server.js'), '--mode', 'stateful', '--port', '0', '--test-control'],
    { stdio: ['pipe', 'pipe', 'inherit'] });
  let pending = '';
  server.stdout.on('data', (chunk) => {
    pending += chunk;
    const lines = pending.split('\n');
    pending = lines.pop();
    logLines.push(...lines);
  });
  // A loaded machine can take long to start node; the steps after it keep the short wait.
  const line = await waitFor(() => logLines.find((l) => l.startsWith('listening ')), 'the server to listen', 30000);
  base = `http://127.0.0.1:${line.split(' ')[1]}`;
});

after(() => {
  for (const s of sockets) s.disconnect();
  server.stdin.end();
});

async function waitFor(find, what = 'condition', ms = 5000) {
  const end = Date.now() + ms;
  for (;;) {
    const found = find();
    if (found) return found;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 10));
  }
}

async function call(method, route, { token, body } = {}) {
  const headers = { 'Content-Type': 'application/json' };
  if (token) headers.Authorization = `Bearer ${token}`;
  const res = await fetch(base + route, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
  const text = await res.text();
  let json = null;
  try { json = JSON.parse(text); } catch (_) { /* an error code or an address */ }
  return { status: res.status, text, json };
}

const device = { name: 'test-box', type: 'linux' };
const callbackUrl = 'framewright-atrium://127.0.0.1/auth/verify';

// Requests a link, reads it from the log and verifies its token.
async function signIn(email) {
  const asked = await call('POST', '/warden/sign-in/magic-link',
    { body: { email, firstName: null, lastName: null, device, callbackUrl } });
  assert.deepEqual(asked.json, { success: true });
  const line = await waitFor(() => logLines.find((l) => l.startsWith(`mail to ${email} (sign-in): `)), 'link');
  logLines.splice(logLines.indexOf(line), 1);
  const link = new URL(line.slice(line.indexOf(': ') + 2));
  assert.equal(`${link.protocol}//${link.host}${link.pathname}`, callbackUrl);
  const verified = await call('POST', '/warden/magic-link/verify', { body: { token: link.searchParams.get('token') } });
  assert.equal(verified.status, 200, verified.text);
  return { ...verified.json, token: verified.json.session.token, linkToken: link.searchParams.get('token') };
}

// A connected socket that keeps every event it receives.
async function socketOf(token) {
  const socket = connect(base, {
    path: '/socket.io', transports: ['websocket'], forceNew: true, reconnection: false,
    extraHeaders: { authtoken: `Bearer ${token}` }, query: { authtoken: `Bearer ${token}` },
  });
  sockets.push(socket);
  socket.received = [];
  socket.onAny((event, ...args) => socket.received.push({ event, args }));
  await new Promise((resolve, reject) => {
    socket.once('connect', resolve);
    socket.once('connect_error', reject);
  });
  return socket;
}

const nextEvent = (socket, event, match = () => true) =>
  waitFor(() => socket.received.find((e) => e.event === event && match(...e.args)), event).then((e) => e.args[0]);

function pageSave(layoutId, id) {
  const page = {
    id, name: 'Home', route: '/', description: null, type: 'normal', layoutId, pageId: null,
    properties: { fill: { runtimeType: 'value' }, parameters: [], variables: [] },
  };
  return { data: { data: { data: page, type: 'page' }, type: 'layout' }, action: 'save' };
}

function layoutSave(projectId, id) {
  const layout = {
    id, name: 'App', projectId, lastEditedById: null,
    properties: { homePageId: 'page_1', colors: [], iconAssets: {}, textStyles: [], version: '1.0.0+1', bundleId: 'com.example.app' },
    createdAt: '2024-05-01T10:00:00.000', updatedAt: '2024-05-01T10:00:00.000',
    folders: [], pages: [], components: [], elements: [], structures: [], apiGroups: [], apis: [], assets: [],
  };
  return { data: { data: { data: layout, type: 'layout' }, type: 'layout' }, action: 'save' };
}

test('signs in by magic link and out by revoking the session', async () => {
  const alice = await signIn('alice@example.com');
  assert.equal(alice.user.email, 'alice@example.com');
  assert.equal(alice.user.firstName, null);
  assert.equal(alice.session.userId, alice.user.id);
  assert.deepEqual([alice.session.deviceName, alice.session.deviceType], ['test-box', 'linux']);
  const mails = (await call('GET', '/__control/mails')).json;
  assert.ok(mails.some((m) => m.to === 'alice@example.com' && m.text.endsWith(alice.linkToken)));

  assert.deepEqual((await call('GET', '/warden/user/current-user', { token: alice.token })).json, alice.user);
  assert.deepEqual((await call('GET', '/warden/session/current-session', { token: alice.token })).json, alice.session);

  const named = await call('POST', '/warden/user/update-details', { token: alice.token, body: { firstName: 'Alice', lastName: null } });
  assert.equal(named.json.firstName, 'Alice');

  // A link works once; a second sign-in of the same address is the same user.
  const reused = await call('POST', '/warden/magic-link/verify', { body: { token: alice.linkToken } });
  assert.deepEqual([reused.status, reused.text], [400, 'code_expired']);
  const again = await signIn('alice@example.com');
  assert.equal(again.user.id, alice.user.id);
  assert.equal((await call('GET', '/warden/session/list-sessions', { token: again.token })).json.length, 2);

  for (const token of [undefined, 'nonsense']) {
    const r = await call('GET', '/warden/user/current-user', { token });
    assert.deepEqual([r.status, r.text], [401, 'unauthenticated']);
  }

  // Revoking a device's session tells that device and closes its socket.
  const socket = await socketOf(again.token);
  const revoked = await call('POST', '/warden/session/revoke-session', { token: alice.token, body: { token: again.token } });
  assert.deepEqual(revoked.json, { success: true });
  await nextEvent(socket, 'auth:delete');
  await waitFor(() => !socket.connected, 'disconnect');
  assert.equal((await call('GET', '/projects', { token: again.token })).text, 'unauthenticated');
  assert.equal((await call('GET', '/projects', { token: alice.token })).status, 200);

  await assert.rejects(socketOf(again.token), /unauthenticated/);
});

test('a project is shared with its members, its data stored and relayed in its room', async (t) => {
  const alice = await signIn('owner@example.com');
  const bob = await signIn('editor@example.com');
  const carol = await signIn('viewer@example.com');
  const dave = await signIn('outsider@example.com');
  const aliceSocket = await socketOf(alice.token);
  const bobSocket = await socketOf(bob.token);
  const carolSocket = await socketOf(carol.token);
  const daveSocket = await socketOf(dave.token);

  const created = await call('POST', '/projects', { token: alice.token, body: { name: '  Shop  ' } });
  const project = created.json;
  assert.equal(project.name, 'Shop');
  assert.deepEqual(project.members.map((m) => [m.email, m.role, m.userId, m.user.id]),
    [['owner@example.com', 'owner', alice.user.id, alice.user.id]]);
  assert.deepEqual((await call('GET', '/projects', { token: alice.token })).json, [project]);
  assert.deepEqual((await call('GET', '/projects', { token: dave.token })).json, []);

  // Invitations reach the invited accounts; accepting makes them members.
  await call('POST', `/projects/${project.id}/members`, { token: alice.token, body: { emails: ['editor@example.com'], role: 'editor' } });
  const invited = await call('POST', `/projects/${project.id}/members`, { token: alice.token, body: { emails: ['viewer@example.com'], role: 'viewer' } });
  assert.deepEqual(invited.json.members.map((m) => [m.email, m.userId, m.user]).slice(1),
    [['editor@example.com', null, null], ['viewer@example.com', null, null]]);
  const offered = await nextEvent(bobSocket, 'project:save');
  assert.equal(offered.id, project.id);
  assert.equal((await call('GET', '/projects', { token: bob.token })).json[0].id, project.id);
  for (const who of [bob, carol]) {
    const accepted = await call('POST', `/projects/${project.id}/members/accept`, { token: who.token });
    assert.equal(accepted.json.members.find((m) => m.email === who.user.email).userId, who.user.id);
  }
  const twice = await call('POST', `/projects/${project.id}/members/accept`, { token: bob.token });
  assert.deepEqual([twice.status, twice.text], [403, 'invitee_access_required']);

  for (const s of [aliceSocket, bobSocket, carolSocket, daveSocket]) s.emit('join', project.id);
  await nextEvent(aliceSocket, 'projectData:realtime', (m) => m.type === 'users' && m.users.length === 3);

  await t.test('a transaction is stored and pushed to the other members in the room', async () => {
    const steps = [layoutSave(project.id, 'layout_1'), pageSave('layout_1', 'page_1')];
    const sent = await call('POST', `/projects/${project.id}/data`, { token: alice.token, body: steps });
    assert.deepEqual(sent.json, steps);
    assert.deepEqual(await nextEvent(bobSocket, 'projectData:transaction'), steps);

    const downloaded = (await call('GET', `/projects/${project.id}/data`, { token: carol.token })).json;
    assert.equal(downloaded.layouts.length, 1);
    assert.deepEqual(downloaded.layouts[0].pages, [steps[1].data.data.data]);
    assert.deepEqual(Object.keys(downloaded.layouts[0]), Object.keys(steps[0].data.data.data));

    // Live edits and selections go to the others under the sender's id.
    bobSocket.emit('realtime-change', { projectId: project.id, userId: bob.user.id, data: [pageSave('layout_1', 'page_1')] });
    const change = await nextEvent(aliceSocket, 'projectData:realtime', (m) => m.userId === bob.user.id);
    assert.deepEqual(change.data, { transactions: [pageSave('layout_1', 'page_1')], type: 'transactions' });
    assert.equal(aliceSocket.received.some((e) => e.event === 'projectData:transaction'), false);
    assert.equal(daveSocket.received.some((e) => e.event.startsWith('projectData:')), false);
  });

  await t.test('outsiders and viewers are refused', async () => {
    const outsider = [
      ['GET', `/projects/${project.id}/data`, undefined],
      ['POST', `/projects/${project.id}/data`, []],
      ['PATCH', `/projects/${project.id}`, { name: 'Mine' }],
      ['DELETE', `/projects/${project.id}`, undefined],
      ['POST', `/projects/${project.id}/members`, { emails: ['x@example.com'], role: 'owner' }],
    ];
    for (const [method, route, body] of outsider) {
      const r = await call(method, route, { token: dave.token, body });
      assert.deepEqual([r.status, r.text], [404, 'project_not_found'], `${method} ${route}`);
    }
    const refusals = [
      [carol, 'POST', `/projects/${project.id}/data`, [pageSave('layout_1', 'page_2')], 'editor_access_required'],
      [carol, 'POST', `/projects/${project.id}/data/asset`, { name: 'a', length: 1, type: 'image/png', layoutId: 'layout_1', assetType: 'image' }, 'editor_access_required'],
      [bob, 'PATCH', `/projects/${project.id}`, { name: 'Mine' }, 'owner_access_required'],
      [bob, 'POST', `/projects/${project.id}/members`, { emails: ['x@example.com'], role: 'owner' }, 'owner_access_required'],
      [alice, 'PATCH', `/projects/${project.id}/members/${project.members[0].id}`, { role: 'editor' }, 'only_owner'],
    ];
    for (const [who, method, route, body, code] of refusals) {
      const r = await call(method, route, { token: who.token, body });
      assert.deepEqual([r.status, r.text], [403, code], `${who.user.email} ${method} ${route}`);
    }
    const data = (await call('GET', `/projects/${project.id}/data`, { token: alice.token })).json;
    assert.deepEqual(data.layouts[0].pages.map((p) => p.id), ['page_1']);

    // The viewer's live edit and the outsider's selection are dropped; the
    // viewer's selection, sent last, is the first thing the owner hears.
    const selection = { layoutId: 'layout_1', pageOrComponentId: 'page_1', elementId: null, type: 'selection' };
    // The acknowledgement comes after the server handled the event, so anything it
    // relayed would reach the owner before what the viewer sends next.
    await daveSocket.timeout(2000).emitWithAck('realtime-selection', { projectId: project.id, userId: dave.user.id, data: selection });
    carolSocket.emit('realtime-change', { projectId: project.id, userId: carol.user.id, data: [pageSave('layout_1', 'page_3')] });
    carolSocket.emit('realtime-selection', { projectId: project.id, userId: carol.user.id, data: selection });
    const heard = await nextEvent(aliceSocket, 'projectData:realtime', (m) => m.userId && m.userId !== bob.user.id);
    assert.deepEqual(heard, { userId: carol.user.id, data: selection });
  });

  await t.test('a transaction is checked whole before anything is stored', async () => {
    const other = (await call('POST', '/projects', { token: dave.token, body: { name: 'Other' } })).json;
    const bad = [
      [pageSave('layout_1', 'page_4'), { ...pageSave('layout_1', 'page_5'), action: 'update' }],
      [pageSave('layout_9', 'page_4')],
      [layoutSave(other.id, 'layout_2')],
      { not: 'a list' },
    ];
    for (const body of bad) {
      const r = await call('POST', `/projects/${project.id}/data`, { token: bob.token, body });
      assert.deepEqual([r.status, r.text], [400, 'invalid_data'], JSON.stringify(body));
    }
    // A layout id held by another project cannot be taken over from here.
    await call('POST', `/projects/${other.id}/data`, { token: dave.token, body: [layoutSave(other.id, 'layout_3')] });
    const taken = await call('POST', `/projects/${project.id}/data`, { token: bob.token, body: [layoutSave(project.id, 'layout_3')] });
    assert.equal(taken.text, 'invalid_data');
    const data = (await call('GET', `/projects/${project.id}/data`, { token: alice.token })).json;
    assert.deepEqual(data.layouts.map((l) => [l.id, l.pages.map((p) => p.id)]), [['layout_1', ['page_1']]]);
  });

  await t.test('a scripted reply stands in for one call and the state stays as it was', async () => {
    await call('POST', '/__control/script',
      { body: { method: 'POST', path: `/projects/${project.id}/data`, status: 403, body: 'editor_access_required', times: 1 } });
    const refused = await call('POST', `/projects/${project.id}/data`, { token: bob.token, body: [pageSave('layout_1', 'page_6')] });
    assert.deepEqual([refused.status, refused.text], [403, 'editor_access_required']);
    const data = (await call('GET', `/projects/${project.id}/data`, { token: alice.token })).json;
    assert.deepEqual(data.layouts[0].pages.map((p) => p.id), ['page_1']);
    // Used once: the next call is the server's own again.
    const next = await call('POST', `/projects/${project.id}/data`, { token: bob.token, body: [pageSave('layout_1', 'page_1')] });
    assert.equal(next.status, 200, next.text);
    await nextEvent(aliceSocket, 'projectData:transaction');
    aliceSocket.received.length = 0;
  });

  await t.test('an asset is uploaded to the address handed out and announced to the room', async () => {
    const bytes = Buffer.from('\x89PNG fake image bytes');
    const offered = await call('POST', `/projects/${project.id}/data/asset`,
      { token: bob.token, body: { name: 'logo', length: bytes.length, type: 'image/png', layoutId: 'layout_1', assetType: 'image' } });
    const target = new URL(offered.json.path);
    assert.equal(target.host, new URL(base).host);

    const short = await fetch(target, { method: 'PUT', headers: { 'Content-Type': 'application/octet-stream' }, body: bytes.subarray(1) });
    assert.equal(short.status, 400);
    const put = await fetch(target, { method: 'PUT', headers: { 'Content-Type': 'application/octet-stream' }, body: bytes });
    assert.equal(put.status, 200);

    const asset = await nextEvent(aliceSocket, 'asset:save');
    assert.deepEqual({ ...asset, path: undefined }, { id: offered.json.id, name: 'logo', path: undefined, type: 'image', layoutId: 'layout_1' });
    const file = await fetch(asset.path);
    assert.equal(file.headers.get('content-type'), 'image/png');
    assert.deepEqual(Buffer.from(await file.arrayBuffer()), bytes);
    const data = (await call('GET', `/projects/${project.id}/data`, { token: carol.token })).json;
    assert.deepEqual(data.layouts[0].assets, [asset]);
  });

  await t.test('deleting a layout takes its content and assets with it', async () => {
    const asset = (await call('GET', `/projects/${project.id}/data`, { token: bob.token })).json.layouts[0].assets[0];
    const del = (step) => ({ ...step, action: 'delete' });
    const steps = [del(layoutSave(project.id, 'layout_1')), del(pageSave('layout_1', 'page_1'))];
    const sent = await call('POST', `/projects/${project.id}/data`, { token: bob.token, body: steps });
    assert.equal(sent.status, 200, sent.text);
    assert.deepEqual(await nextEvent(aliceSocket, 'projectData:transaction'), steps);
    assert.equal(await nextEvent(aliceSocket, 'asset:delete'), asset.id);
    assert.deepEqual((await call('GET', `/projects/${project.id}/data`, { token: alice.token })).json, { layouts: [] });
  });

  await t.test('a removed member leaves the project and its room', async () => {
    aliceSocket.received.length = 0;
    const carolMember = (await call('GET', '/projects', { token: alice.token })).json[0].members.find((m) => m.userId === carol.user.id);
    const removed = await call('DELETE', `/projects/${project.id}/members/${carolMember.id}`, { token: alice.token });
    assert.equal(removed.json.members.some((m) => m.userId === carol.user.id), false);
    assert.equal(await nextEvent(carolSocket, 'project:delete'), project.id);
    await nextEvent(aliceSocket, 'projectData:realtime', (m) => m.type === 'users' && m.users.length === 2);
    const r = await call('GET', `/projects/${project.id}/data`, { token: carol.token });
    assert.equal(r.text, 'project_not_found');
  });
});

test('invitations match addresses without regard to case and name the inviting member', async () => {
  const owner = await signIn('olga@example.com');
  const project = (await call('POST', '/projects', { token: owner.token, body: { name: 'Case' } })).json;
  const ownMember = project.members[0];
  const invited = await call('POST', `/projects/${project.id}/members`,
    { token: owner.token, body: { emails: ['Pia@Example.com', 'pia@example.COM'], role: 'viewer' } });
  assert.equal(invited.status, 200, invited.text);
  const invites = invited.json.members.filter((m) => !m.userId);
  assert.equal(invites.length, 1);  // the same address twice is one invitation
  assert.equal(invites[0].invitedById, ownMember.id);

  const pia = await signIn('pia@example.com');
  const listed = await call('GET', '/projects', { token: pia.token });
  assert.deepEqual(listed.json.map((p) => p.id), [project.id]);
  const accepted = await call('POST', `/projects/${project.id}/members/accept`, { token: pia.token });
  assert.equal(accepted.status, 200, accepted.text);
  assert.equal(accepted.json.members.find((m) => m.id === invites[0].id).userId, pia.user.id);
});

test('a passing script holds a call for its delay, then the real route answers', async () => {
  const owner = await signIn('held@example.com');
  await call('POST', '/__control/script', { body: { method: 'POST', path: '/projects', pass: true, delayMs: 300, times: 1 } });
  const started = Date.now();
  const made = await call('POST', '/projects', { token: owner.token, body: { name: 'Held' } });
  assert.ok(Date.now() - started >= 290);
  assert.equal(made.status, 200, made.text);
  assert.equal(made.json.name, 'Held');
  const again = Date.now();
  await call('POST', '/projects', { token: owner.token, body: { name: 'Quick' } });
  assert.ok(Date.now() - again < 290);  // used once
});
