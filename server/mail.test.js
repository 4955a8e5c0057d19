'use strict';
// Where the server's mails go: printed, handed to the link command (the
// program itself under scripts/run), or sent through an SMTP server.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const net = require('node:net');
const path = require('node:path');
const { tempDir, startServer, call, requestLink, verifyLink, signIn, device, callbackUrl, waitFor } = require('./testing');

test('sign-in and e-mail change links of the program\'s scheme go to the link command as its one argument', async (t) => {
  const dir = tempDir('links');
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const received = path.join(dir, 'received');
  const command = path.join(dir, 'deliver');
  // One line per run: the argument count, then each argument, written at once
  // so that two runs at the same time do not interleave.
  fs.writeFileSync(command, `#!/bin/sh\nline="$#"\nfor a in "$@"; do line="$line $a"; done\nprintf '%s\\n' "$line" >> '${received}'\n`, { mode: 0o755 });
  const server = await startServer(['--mode', 'stateful', '--port', '0', '--data', path.join(dir, 'data'), '--deliver-links-with', command]);
  t.after(() => server.stop());
  // Only whole lines: a run still writing has not ended its line yet.
  const runs = () => (fs.existsSync(received) ? fs.readFileSync(received, 'utf8').split('\n').slice(0, -1) : []);

  // Links of any other scheme are printed only; one with shell syntax in it is
  // one argument and runs nothing.
  const shellish = `${callbackUrl};touch${'${IFS}'}${path.join(dir, 'pwned')}`;
  for (const callback of ['https://example.com/auth/verify', '--help', 'file:///etc/passwd', shellish]) {
    await requestLink(server, 'someone@example.com', callback);
  }
  const token = await requestLink(server, 'alice@example.com');
  await waitFor(() => runs().length === 2, 'the link command', 10000);
  const [shellRun, aliceRun] = [...runs()].sort((a, b) => b.length - a.length);
  assert.match(shellRun, /^1 \S+\?token=[0-9a-f]{64}$/);
  assert.ok(shellRun.startsWith(`1 ${shellish}?token=`), shellRun);
  assert.equal(aliceRun, `1 ${callbackUrl}?token=${token}`);
  assert.equal(fs.existsSync(path.join(dir, 'pwned')), false);

  const alice = await verifyLink(server, token);
  const changed = await call(server, 'POST', '/warden/user/change-email',
    { token: alice.token, body: { email: 'alice@example.org', callbackUrl: 'framewright-atrium://127.0.0.1/auth/change-email' } });
  assert.equal(changed.status, 200, changed.text);
  await waitFor(() => runs().length === 3, 'the e-mail change link', 10000);
  assert.match(runs()[2], /^1 framewright-atrium:\/\/127\.0\.0\.1\/auth\/change-email\?token=[0-9a-f]{64}$/);
});

// A mail server that takes every message and keeps its text.
function fakeSmtp() {
  const messages = [];
  const server = net.createServer((socket) => {
    socket.write('220 fake ESMTP\r\n');
    let pending = '';
    let data = null;
    socket.on('data', (chunk) => {
      pending += chunk;
      for (let end = pending.indexOf('\r\n'); end >= 0; end = pending.indexOf('\r\n')) {
        const line = pending.slice(0, end);
        pending = pending.slice(end + 2);
        if (data !== null) {
          if (line === '.') {
            messages.push(data);
            data = null;
            socket.write('250 queued\r\n');
          } else {
            data += `${line}\n`;
          }
          continue;
        }
        const verb = line.slice(0, 4).toUpperCase();
        if (verb === 'DATA') {
          data = '';
          socket.write('354 go on\r\n');
        } else if (verb === 'QUIT') {
          socket.end('221 bye\r\n');
        } else {
          socket.write('250 ok\r\n');
        }
      }
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({ server, messages, port: server.address().port })));
}

// Quoted-printable soft breaks and escapes undone, enough to find a link.
const unquote = (text) => text.replace(/=\r?\n/g, '').replace(/=([0-9A-F]{2})/g, (_, h) => String.fromCharCode(parseInt(h, 16)));

test('with an SMTP server the mails go through it and the links are not printed', async (t) => {
  const smtp = await fakeSmtp();
  t.after(() => smtp.server.close());
  const dir = tempDir('smtp');
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const server = await startServer(['--mode', 'stateful', '--port', '0', '--data', dir,
    '--smtp', `smtp://127.0.0.1:${smtp.port}`, '--mail-from', 'Team <team@example.com>']);
  t.after(() => server.stop());

  const asked = await call(server, 'POST', '/warden/sign-in/magic-link',
    { body: { email: 'alice@example.com', firstName: null, lastName: null, device, callbackUrl } });
  assert.equal(asked.status, 200, asked.text);
  const message = unquote(await waitFor(() => smtp.messages[0], 'the mail', 10000));
  assert.match(message, /^To: alice@example\.com$/m);
  assert.match(message, /^From: Team <team@example\.com>$/m);
  const token = message.match(/token=([0-9a-f]{64})/)[1];
  await waitFor(() => server.lines.some((l) => l === 'mail to alice@example.com (sign-in) sent'), 'the log line');
  assert.equal(server.lines.some((l) => l.includes(token)), false);
  const alice = await verifyLink(server, token);
  assert.equal(alice.user.email, 'alice@example.com');

  // Without it, nothing leaves the machine: the mail is printed.
  const local = await startServer(['--mode', 'stateful', '--port', '0']);
  t.after(() => local.stop());
  await signIn(local, 'bob@example.com');
  assert.equal(smtp.messages.length, 1);
});
