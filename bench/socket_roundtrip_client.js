'use strict';
// The npm socket.io-client side of bench_socket_roundtrip: connects to the
// URL given, prints "ready", then for every "run <n>" line on stdin sends n
// acknowledged emits one after another and prints the elapsed nanoseconds.
const readline = require('readline');
const { io } = require('socket.io-client');

const socket = io(process.argv[2], { transports: ['websocket'], forceNew: true, reconnection: false });
socket.on('connect', () => process.stdout.write('ready\n'));
socket.on('connect_error', (e) => {
  process.stderr.write(`connect_error: ${e.message}\n`);
  process.exit(1);
});

const lines = readline.createInterface({ input: process.stdin });
lines.on('line', async (line) => {
  const [cmd, n] = line.trim().split(' ');
  if (cmd !== 'run') return;
  const count = Number(n);
  const start = process.hrtime.bigint();
  for (let i = 0; i < count; i++) await socket.emitWithAck('bench', i);
  process.stdout.write(`${process.hrtime.bigint() - start}\n`);
});
lines.on('close', () => {
  socket.close();
  process.exit(0);
});
