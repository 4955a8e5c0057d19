'use strict';
// Test and local server: plays the account and project server.
//   node server.js [--port N] [--host 127.0.0.1] [--mode scripted|stateful]
// Prints "listening <port>" once ready. Control routes live under /__control.

const http = require('http');
const express = require('express');
const { Server } = require('socket.io');
const { createRecorder, installControl } = require('./control');

function parseArgs(argv) {
  const out = { port: 0, host: '127.0.0.1', mode: 'scripted' };
  for (let i = 2; i < argv.length; i++) {
    const [k, inline] = argv[i].split('=');
    const v = inline !== undefined ? inline : argv[++i];
    if (k === '--port') out.port = Number(v);
    else if (k === '--host') out.host = v;
    else if (k === '--mode') out.mode = v;
  }
  return out;
}

function start(options) {
  const app = express();
  const server = http.createServer(app);
  const io = new Server(server, { path: '/socket.io', transports: ['websocket'], pingInterval: 25000, pingTimeout: 20000 });
  const recorder = createRecorder();

  // Record every request with its raw body before anything else reads it.
  app.use(express.raw({ type: () => true, limit: '50mb' }));
  app.use((req, res, next) => {
    if (!req.path.startsWith('/__control')) recorder.recordRequest(req);
    next();
  });

  installControl(app, io, recorder);
  if (options.mode === 'stateful') {
    require('./stateful').install(app, io, recorder);
  } else {
    recorder.installScriptedRoutes(app, io);
  }

  return new Promise((resolve) => {
    server.listen(options.port, options.host, () => resolve({ app, server, io, port: server.address().port }));
  });
}

if (require.main === module) {
  const options = parseArgs(process.argv);
  start(options).then(({ port }) => {
    process.stdout.write(`listening ${port}\n`);
  });
  // Tests own this process: end with the parent.
  process.stdin.on('end', () => process.exit(0));
  process.stdin.resume();
}

module.exports = { start };
