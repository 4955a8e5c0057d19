'use strict';
// Helpers of the server's own tests: a server process on a loopback port with
// its log, calls as the program makes them, and sign-in through the printed link.

const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { io: connect } = require('socket.io-client');

async function waitFor(find, what = 'condition', ms = 5000) {
  const end = Date.now() + ms;
  for (;;) {
    const found = await find();
    if (found) return found;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 10));
  }
}

const tempDir = (name) => fs.mkdtempSync(path.join(os.tmpdir(), `fw-${name}-`));

// Starts server.js with `args`; resolves once it listens. `exited` resolves
// with the exit code and the error output.
async function startServer(args) {
  const proc = spawn(process.execPath, [path.join(__dirname, 'server.js'), ...args], { stdio: ['pipe', 'pipe', 'pipe'] });
  const lines = [];
  let errors = '';
  let pending = '';
  proc.stdout.on('data', (chunk) => {
    pending += chunk;
    const parts = pending.split('\n');
    pending = parts.pop();
    lines.push(...parts);
  });
  proc.stderr.on('data', (chunk) => { errors += chunk; });
  const exited = new Promise((resolve) => proc.on('exit', (code, signal) => resolve({ code, signal, errors })));
  let ended = null;
  exited.then((e) => { ended = e; });
  // A loaded machine can take long to start node.
  const line = await waitFor(() => ended || lines.find((l) => l.startsWith('listening ')), 'the server to listen', 30000);
  if (ended) throw new Error(`the server ended (${ended.code}): ${ended.errors}`);
  const port = Number(line.split(' ')[1]);
  return {
    proc, lines, exited, port, base: `http://127.0.0.1:${port}`,
    get errors() { return errors; },
    alive: () => ended === null,
    async kill() {
      proc.kill('SIGKILL');
      await exited;
    },
    async stop() {
      if (ended) return;
      proc.stdin.end();
      await exited;
    },
  };
}

// `body` is sent as JSON; `text` as it is.
async function call(server, method, route, { token, body, text: raw, headers = {} } = {}) {
  const h = { 'Content-Type': 'application/json', ...headers };
  if (token) h.Authorization = `Bearer ${token}`;
  const payload = raw ?? (body === undefined ? undefined : JSON.stringify(body));
  const res = await fetch(server.base + route, { method, headers: h, body: payload });
  const text = await res.text();
  let json = null;
  try { json = JSON.parse(text); } catch (_) { /* an error code or an address */ }
  return { status: res.status, text, json, headers: res.headers };
}

const device = { name: 'test-box', type: 'linux' };
const callbackUrl = 'framewright-atrium://127.0.0.1/auth/verify';

// Asks for a sign-in link and reads it from the server's log.
async function requestLink(server, email, callback = callbackUrl) {
  const asked = await call(server, 'POST', '/warden/sign-in/magic-link',
    { body: { email, firstName: null, lastName: null, device, callbackUrl: callback } });
  assert.deepEqual(asked.json, { success: true });
  const prefix = `mail to ${email} (sign-in): `;
  const line = await waitFor(() => server.lines.find((l) => l.startsWith(prefix)), 'link');
  server.lines.splice(server.lines.indexOf(line), 1);
  return decodeURIComponent(line.match(/[?&]token=([^&]+)$/)[1]);
}

async function verifyLink(server, linkToken) {
  const verified = await call(server, 'POST', '/warden/magic-link/verify', { body: { token: linkToken } });
  assert.equal(verified.status, 200, verified.text);
  return { ...verified.json, token: verified.json.session.token };
}

const signIn = async (server, email) => verifyLink(server, await requestLink(server, email));

// A connected socket that keeps every event it receives.
async function socketOf(server, token) {
  const socket = connect(server.base, {
    path: '/socket.io', transports: ['websocket'], forceNew: true, reconnection: false,
    extraHeaders: { authtoken: `Bearer ${token}` },
  });
  socket.received = [];
  socket.onAny((event, ...args) => socket.received.push({ event, args }));
  await new Promise((resolve, reject) => {
    socket.once('connect', resolve);
    socket.once('connect_error', reject);
  });
  return socket;
}

const wrap = (type, record, action = 'save') => ({ data: { data: { data: record, type }, type: 'layout' }, action });

function layoutSave(projectId, id) {
  return wrap('layout', {
    id, name: 'App', projectId, lastEditedById: null,
    properties: { homePageId: 'page_1', colors: [], iconAssets: {}, textStyles: [], version: '1.0.0+1', bundleId: 'com.example.app' },
    createdAt: '2024-05-01T10:00:00.000', updatedAt: '2024-05-01T10:00:00.000',
    folders: [], pages: [], components: [], elements: [], structures: [], apiGroups: [], apis: [], assets: [],
  });
}

function pageSave(layoutId, id, properties = { fill: { runtimeType: 'value' }, parameters: [], variables: [] }) {
  return wrap('page', { id, name: 'Home', route: '/', description: null, type: 'normal', layoutId, pageId: null, properties });
}

function elementSave(layoutId, pageId, id, width) {
  return wrap('element', {
    id, layoutId, pageOrComponentId: pageId, parentId: null, type: 'container', name: `Box ${id}`,
    properties: { width: { runtimeType: 'value', value: width }, padding: [8, 8, 8, 8], children: [] },
  });
}

// JSON text of `value` with its "DEEP" string replaced by objects nested
// `depth` levels deep: written out by hand, since JSON.stringify recurses.
function withDeep(value, depth) {
  return JSON.stringify(value).replace('"DEEP"', `${'{"inner":'.repeat(depth)}"bottom"${'}'.repeat(depth)}`);
}

module.exports = {
  waitFor, tempDir, startServer, call, requestLink, verifyLink, signIn, socketOf, layoutSave, pageSave, elementSave, withDeep,
  wrap, callbackUrl, device,
};
