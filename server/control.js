'use strict';
// Scripted replies and the record of what the server received.

const path = require('path');

// The request's body as bytes, text and JSON (null when it is not JSON), read once.
function bodyOf(req) {
  if (req.fwBody) return req.fwBody;
  const raw = Buffer.isBuffer(req.body) ? req.body : Buffer.alloc(0);
  const text = raw.toString('utf8');
  let json = null;
  if (text.length > 0) {
    try { json = JSON.parse(text); } catch (_) { json = null; }
  }
  req.fwBody = { raw, text, json };
  return req.fwBody;
}

function createRecorder() {
  const state = { requests: [], events: [], scripts: [], acks: {}, ackDelays: {}, refuse: null };

  return {
    state,
    recordRequest(req) {
      const { raw, text, json } = bodyOf(req);
      state.requests.push({
        method: req.method,
        path: req.path,
        url: req.originalUrl,
        query: req.query,
        headers: req.headers,
        body: text,
        bodyLength: raw.length,
        json,
      });
    },
    recordEvent(socket, event, args) {
      state.events.push({
        socketId: socket.id,
        namespace: socket.nsp.name,
        event,
        args,
        handshake: { headers: socket.handshake.headers, query: socket.handshake.query, auth: socket.handshake.auth },
      });
    },
    reset() {
      state.requests.length = 0;
      state.events.length = 0;
      state.scripts.length = 0;
      state.acks = {};
      state.ackDelays = {};
      state.refuse = null;
    },
    // Answers from the newest script for the request, if any: a script with
    // "times" is used that many times, then dropped; one with "skip" lets that
    // many matching requests pass first; one with "pass" holds the request for
    // its delay, then lets the real route answer, and with "replyDelayMs" holds
    // that answer, read at once, for so long. Returns whether it answered.
    answerFromScript(req, res, next) {
      const idx = findScript(state.scripts, req.method, req.path);
      if (idx < 0) return false;
      const s = state.scripts[idx];
      if (typeof s.skip === 'number' && s.skip > 0) { s.skip--; return false; }
      if (typeof s.times === 'number' && --s.times <= 0) state.scripts.splice(idx, 1);
      if (s.pass && next) {
        if (s.replyDelayMs) res.locals.replyDelayMs = s.replyDelayMs;
        setTimeout(next, s.delayMs || 0);
        return true;
      }
      const send = () => {
        if (s.headers) res.set(s.headers);
        res.status(s.status || 200);
        if (s.body === undefined || s.body === null) return res.end();
        if (typeof s.body === 'string' && !s.json) return res.type(s.contentType || 'text/plain').send(s.body);
        return res.json(s.body);
      };
      if (s.delayMs) setTimeout(send, s.delayMs); else send();
      return true;
    },
    // Scripted mode: every route answers from the scripts, newest first.
    installScriptedRoutes(app, io) {
      app.all('*', (req, res) => {
        if (!this.answerFromScript(req, res)) res.status(404).type('text/plain').send('not_scripted');
      });
      installScriptedSocket(io, this);
    },
  };
}

function findScript(scripts, method, path) {
  for (let i = scripts.length - 1; i >= 0; i--) {
    const s = scripts[i];
    if ((s.method || 'GET').toUpperCase() === method && s.path === path) return i;
  }
  return -1;
}

function installScriptedSocket(io, recorder) {
  const { state } = recorder;
  io.use((socket, next) => {
    recorder.recordEvent(socket, 'connect', []);
    if (state.refuse) {
      const err = new Error(state.refuse.message || 'unauthenticated');
      if (state.refuse.data !== undefined) err.data = state.refuse.data;
      return next(err);
    }
    next();
  });
  io.on('connection', (socket) => {
    socket.onAny((event, ...args) => {
      const last = args.length > 0 ? args[args.length - 1] : undefined;
      const ack = typeof last === 'function' ? args.pop() : null;
      recorder.recordEvent(socket, event, args);
      if (event === 'join' && typeof args[0] === 'string') socket.join(args[0]);
      if (ack) {
        const reply = Object.prototype.hasOwnProperty.call(state.acks, event) ? state.acks[event] : args;
        const send = () => ack(...(Array.isArray(reply) ? reply : [reply]));
        const delay = state.ackDelays[event];
        if (delay) setTimeout(send, delay); else send();
      }
    });
    socket.on('disconnect', (reason) => recorder.recordEvent(socket, 'disconnect', [reason]));
  });
}

// Control routes: script replies, read the record, push socket events.
function installControl(app, io, recorder) {
  const { state } = recorder;
  installStatic(app);
  const json = (req) => {
    const { json: j } = bodyOf(req);
    return j || {};
  };
  app.post('/__control/script', (req, res) => {
    const b = json(req);
    const items = Array.isArray(b) ? b : [b];
    for (const s of items) state.scripts.push(s);
    res.json({ ok: true });
  });
  app.get('/__control/requests', (req, res) => res.json(state.requests));
  app.get('/__control/events', (req, res) => res.json(state.events));
  app.post('/__control/reset', (req, res) => { recorder.reset(); res.json({ ok: true }); });
  app.post('/__control/ack', (req, res) => {
    const b = json(req);
    state.acks[b.event] = b.reply;
    if (typeof b.delayMs === 'number') state.ackDelays[b.event] = b.delayMs;
    res.json({ ok: true });
  });
  app.post('/__control/refuse', (req, res) => {
    const b = json(req);
    state.refuse = b.message ? b : null;
    res.json({ ok: true });
  });
  app.post('/__control/emit', (req, res) => {
    const b = json(req);
    const target = b.room ? io.to(b.room) : io;
    target.emit(b.event, ...(b.args || []));
    res.json({ ok: true });
  });
  app.post('/__control/disconnect', async (req, res) => {
    const sockets = await io.fetchSockets();
    for (const s of sockets) s.disconnect(true);
    res.json({ ok: true, count: sockets.length });
  });
  // Transport faults for reconnection tests: "drop" closes every connection
  // without a socket.io goodbye; "engine" refuses new WebSocket handshakes
  // ({"accept": false}) and sets the heartbeat of new connections.
  app.post('/__control/drop', (req, res) => {
    const clients = Object.values(io.engine.clients);
    for (const c of clients) c.close();
    res.json({ ok: true, count: clients.length });
  });
  app.post('/__control/engine', (req, res) => {
    const b = json(req);
    if (b.accept === false) io.engine.opts.allowRequest = (r, cb) => cb('refused', false);
    else if (b.accept === true) delete io.engine.opts.allowRequest;
    if (typeof b.pingInterval === 'number') io.engine.opts.pingInterval = b.pingInterval;
    if (typeof b.pingTimeout === 'number') io.engine.opts.pingTimeout = b.pingTimeout;
    res.json({ ok: true });
  });
  app.get('/__control/sockets', async (req, res) => {
    const sockets = await io.fetchSockets();
    res.json(sockets.map((s) => ({ id: s.id, rooms: [...s.rooms], headers: s.handshake.headers, query: s.handshake.query })));
  });
}

// Files for tests, such as font files, from the folder named by
// FW_TEST_STATIC_DIR: GET /__static/<path inside it>. The path is resolved
// inside that folder and nothing outside it is served.
function installStatic(app) {
  app.get('/__static/*', (req, res) => {
    const root = process.env.FW_TEST_STATIC_DIR;
    if (!root) return res.status(404).type('text/plain').send('no_static_dir');
    let rel;
    try {
      rel = decodeURIComponent(req.path.slice('/__static/'.length));
    } catch (_) {
      return res.status(400).type('text/plain').send('bad_path');
    }
    if (rel.includes('\0')) return res.status(400).type('text/plain').send('bad_path');
    const base = path.resolve(root);
    const file = path.resolve(base, rel);
    if (!file.startsWith(base + path.sep)) return res.status(403).type('text/plain').send('outside');
    return res.sendFile(file, { dotfiles: 'deny' }, (err) => {
      if (err && !res.headersSent) res.status(err.status || 404).type('text/plain').send('not_found');
    });
  });
}

module.exports = { bodyOf, createRecorder, installControl };
