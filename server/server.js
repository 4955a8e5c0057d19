'use strict';
// The account and project server: the program's local server and the tests' peer.
//   node server.js --mode stateful [--port N] [--host ADDRESS] [--data DIR]
//                  [--deliver-links-with PROGRAM] [--smtp URL] [--mail-from ADDRESS]
//   node server.js --mode scripted --test-control [--port N]
// Prints "listening <port>" once ready. Stateful mode keeps its state in DIR
// (in memory without --data). The control routes under /__control, with which
// tests script replies and read back what arrived, exist only with --test-control.

const http = require('http');
const express = require('express');
const { Server } = require('socket.io');
const { bodyOf, createRecorder, installControl } = require('./control');
const { withinDepth } = require('./project_data');

// Bodies are bounded before they are read: a caller without a session sends
// little; a project's data may be large, but only its members send it.
const LIMITS = { anonymous: 64 * 1024, signedIn: 1024 * 1024, projectData: 50 * 1024 * 1024, scripted: 50 * 1024 * 1024 };

function parseArgs(argv) {
  const out = { port: 0, host: '127.0.0.1', mode: 'scripted', data: null, testControl: false,
    deliverLinksWith: null, smtp: null, mailFrom: 'Framewright <no-reply@localhost>' };
  const valued = { '--port': 'port', '--host': 'host', '--mode': 'mode', '--data': 'data',
    '--deliver-links-with': 'deliverLinksWith', '--smtp': 'smtp', '--mail-from': 'mailFrom' };
  for (let i = 2; i < argv.length; i++) {
    const eq = argv[i].indexOf('=');
    const k = eq < 0 ? argv[i] : argv[i].slice(0, eq);
    if (k === '--test-control') {
      out.testControl = true;
      continue;
    }
    if (!valued[k]) throw new Error(`unknown option ${k}`);
    const v = eq < 0 ? argv[++i] : argv[i].slice(eq + 1);
    if (v === undefined) throw new Error(`${k} needs a value`);
    out[valued[k]] = k === '--port' ? Number(v) : v;
  }
  if (out.mode !== 'stateful' && out.mode !== 'scripted') throw new Error(`unknown mode ${out.mode}`);
  if (out.mode === 'scripted' && !out.testControl) throw new Error('scripted mode is for tests: it needs --test-control');
  if (!Number.isInteger(out.port) || out.port < 0 || out.port > 65535) throw new Error('--port takes a port number');
  return out;
}

// Reads the body into req.body (a Buffer) when it fits `limitOf(req)` (null:
// there is nothing to send a body to, answered 404 unread); a larger
// one is refused before it is read (by its length) or as soon as it outgrows
// the limit, and the connection is closed so nothing more of it is taken in.
function boundedBody(limitOf) {
  return (req, res, next) => {
    const refuseLarge = () => {
      res.on('finish', () => req.socket.destroy());
      res.set('Connection', 'close').status(413).type('text/plain').send('payload_too_large');
    };
    const limit = limitOf(req);
    if (limit === null) {
      res.on('finish', () => req.socket.destroy());
      return res.set('Connection', 'close').status(404).type('text/plain').send('not_found');
    }
    const declared = req.headers['content-length'];
    if (declared !== undefined && Number(declared) > limit) return refuseLarge();
    const chunks = [];
    let length = 0;
    let done = false;
    req.on('data', (chunk) => {
      if (done) return;
      length += chunk.length;
      if (length > limit) {
        done = true;
        chunks.length = 0;
        refuseLarge();
        return;
      }
      chunks.push(chunk);
    });
    req.on('end', () => {
      if (done) return;
      done = true;
      req.body = Buffer.concat(chunks, length);
      // A JSON body nested deeper than any record is refused unread by the routes.
      const { json } = bodyOf(req);
      if (json !== null && !withinDepth(json)) return res.status(400).type('text/plain').send('invalid_data');
      return next();
    });
    req.on('error', () => { done = true; });
    return undefined;
  };
}

function start(options, store) {
  const app = express();
  app.disable('x-powered-by');
  // A TLS proxy in front of a team server runs on the same machine.
  app.set('trust proxy', 'loopback');
  const server = http.createServer(app);
  const io = new Server(server, {
    path: '/socket.io', transports: ['websocket'], pingInterval: 25000, pingTimeout: 20000,
  });
  const recorder = createRecorder();

  if (options.mode === 'stateful') {
    const stateful = require('./stateful');
    const sessionOf = (req) => {
      const token = stateful.bearer(req.get('authorization'));
      return token ? store.session(token) : null;
    };
    app.use(boundedBody((req) => {
      if (req.method === 'PUT' && req.path.startsWith('/uploads/')) {
        return store.upload(req.path.slice('/uploads/'.length))?.length ?? null;
      }
      const session = sessionOf(req);
      if (!session) return options.testControl && req.path.startsWith('/__control') ? LIMITS.scripted : LIMITS.anonymous;
      const data = req.method === 'POST' && req.path.match(/^\/projects\/([^/]+)\/data$/);
      let projectId = null;
      try { projectId = data ? decodeURIComponent(data[1]) : null; } catch (_) { /* not an id */ }
      const member = projectId !== null && store.project(projectId)?.members.some((m) => m.userId === session.userId);
      return member ? LIMITS.projectData : LIMITS.signedIn;
    }));
  } else {
    app.use(boundedBody(() => LIMITS.scripted));
  }
  if (options.testControl) {
    // Every request with its body, for the tests to read back.
    app.use((req, res, next) => {
      if (!req.path.startsWith('/__control')) recorder.recordRequest(req);
      next();
    });
    installControl(app, io, recorder);
  }
  if (options.mode === 'stateful') {
    require('./stateful').install(app, io, recorder, store, options);
  } else {
    recorder.installScriptedRoutes(app, io);
  }

  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(options.port, options.host, () => resolve({ app, server, io, port: server.address().port }));
  });
}

function main() {
  let options;
  try {
    options = parseArgs(process.argv);
  } catch (e) {
    process.stderr.write(`server.js: ${e.message}\n`);
    process.exit(64);
  }
  let store = null;
  if (options.mode === 'stateful') {
    try {
      store = require('./store').open(options.data);
    } catch (e) {
      process.stderr.write(`${e.message}\n`);
      process.exit(70);
    }
  }
  const stop = () => {
    if (store) store.close();
    process.exit(0);
  };
  start(options, store).then(({ port }) => {
    process.stdout.write(`listening ${port}\n`);
  }, (e) => {
    process.stderr.write(`The server cannot listen on ${options.host}:${options.port}: ${e.message}\n`);
    process.exit(69);
  });
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
  // Started through a pipe (the tests, scripts/run), it ends with its parent.
  try {
    const stdin = require('fs').fstatSync(0);
    if (stdin.isFIFO() || stdin.isSocket()) {
      process.stdin.on('end', stop);
      process.stdin.resume();
    }
  } catch (_) { /* no stdin */ }
}

if (require.main === module) main();

module.exports = { start, parseArgs };
