'use strict';
// Stateful mode: a small in-memory account and project server for local runs and
// tests. Mails it would send (sign-in, e-mail change, account deletion, project
// invitations) are printed to stdout, one line each, and listed at
// GET /__control/mails. Refusals are a non-2xx status with the bare error code
// as text.

const crypto = require('crypto');
const { bodyOf } = require('./control');
const data = require('./project_data');

const { isObject, isText } = data;
const DEVICE_TYPES = ['android', 'ios', 'web', 'macos', 'windows', 'linux'];
const ROLES = ['owner', 'editor', 'viewer'];
const LINK_LIFETIME_MS = 15 * 60 * 1000;
const SESSION_LIFETIME_MS = 30 * 24 * 60 * 60 * 1000;
const IMAGE_LIMIT = 5 * 1024 * 1024;

const nowIso = () => new Date().toISOString();
const newId = (prefix) => `${prefix}_${crypto.randomBytes(10).toString('hex')}`;
const secret = () => crypto.randomBytes(32).toString('hex');
const isLength = (v) => Number.isSafeInteger(v) && v >= 0;

class Refusal extends Error {
  constructor(status, code) {
    super(code);
    this.status = status;
    this.code = code;
  }
}
const refuse = (status, code) => { throw new Refusal(status, code); };
const invalid = () => refuse(400, 'invalid_data');

function withLink(callbackUrl, token) {
  return `${callbackUrl}${callbackUrl.includes('?') ? '&' : '?'}token=${encodeURIComponent(token)}`;
}

function createState(io, log) {
  const users = new Map();     // id -> WardenUser
  const sessions = new Map();  // token -> WardenSession
  const links = new Map();     // one-time mail token -> {purpose, expires, ...}
  const projects = new Map();  // id -> {project, content}
  const uploads = new Map();   // upload id -> {length, contentType, done(url)}
  const files = new Map();     // file id -> {bytes, contentType}
  const layoutOwner = new Map();

  // Addresses are matched without regard to letter case everywhere.
  const sameEmail = (a, b) => typeof a === 'string' && typeof b === 'string' && a.toLowerCase() === b.toLowerCase();
  const userByEmail = (email) => [...users.values()].find((u) => sameEmail(u.email, email));

  function sessionOf(header) {
    if (typeof header !== 'string' || !header.startsWith('Bearer ')) return null;
    const session = sessions.get(header.slice('Bearer '.length));
    if (!session) return null;
    if (Date.parse(session.expiresAt) <= Date.now()) {
      sessions.delete(session.token);
      return null;
    }
    return session;
  }

  const mails = [];  // what was "sent", for tests that cannot read the log
  function mailLink(purpose, email, callbackUrl, fields) {
    if (!isText(callbackUrl)) invalid();
    const token = secret();
    links.set(token, { purpose, email, expires: Date.now() + LINK_LIFETIME_MS, ...fields });
    mail(email, purpose, withLink(callbackUrl, token));
  }

  function mail(to, purpose, text) {
    mails.push({ to, purpose, text });
    log(`mail to ${to} (${purpose}): ${text}`);
  }

  function takeLink(token, purpose) {
    if (!isText(token)) invalid();
    const link = links.get(token);
    if (!link || link.purpose !== purpose) refuse(400, 'code_expired');
    links.delete(token);
    if (link.expires <= Date.now()) refuse(400, 'code_expired');
    return link;
  }

  // Projects as the API sends them: members carry their user's current record.
  function projectJson(entry) {
    const p = entry.project;
    return {
      ...p,
      members: p.members.map((m) => ({ ...m, user: m.userId ? users.get(m.userId) ?? null : null })),
    };
  }

  // Who hears of a project: its accepted members and invited users with an account.
  function audience(entry) {
    const ids = new Set();
    for (const m of entry.project.members) {
      if (m.userId) ids.add(m.userId);
      else {
        const u = userByEmail(m.email);
        if (u) ids.add(u.id);
      }
    }
    return [...ids];
  }

  function announceProject(entry, extraUserIds = []) {
    const json = projectJson(entry);
    for (const id of audience(entry)) io.to(`user:${id}`).emit('project:save', json);
    for (const id of extraUserIds) io.to(`user:${id}`).emit('project:delete', entry.project.id);
  }

  function memberOf(entry, userId) {
    return entry.project.members.find((m) => m.userId === userId);
  }

  // The access rule of every project route: outsiders learn nothing of the project.
  function access(projectId, user, need) {
    const entry = projects.get(projectId);
    const member = entry && memberOf(entry, user.id);
    if (!member) refuse(404, 'project_not_found');
    if (need === 'edit' && member.role === 'viewer') refuse(403, 'editor_access_required');
    if (need === 'owner' && member.role !== 'owner') refuse(403, 'owner_access_required');
    return { entry, member };
  }

  const owners = (entry) => entry.project.members.filter((m) => m.userId && m.role === 'owner');

  function removeFromRoom(projectId, userId) {
    io.in(`user:${userId}`).socketsLeave(`project:${projectId}`);
  }

  async function announcePresence(projectId) {
    const sockets = await io.in(`project:${projectId}`).fetchSockets();
    const online = [...new Set(sockets.map((s) => s.data.userId))];
    io.to(`project:${projectId}`).emit('projectData:realtime', { type: 'users', users: online });
  }

  function uploadUrl(req, id) {
    return `http://127.0.0.1:${req.socket.localPort}/uploads/${id}`;
  }

  function offerUpload(req, length, contentType, done) {
    const id = secret();
    uploads.set(id, { length, contentType, done });
    return uploadUrl(req, id);
  }

  function checkImage(image) {
    if (!isObject(image) || !isText(image.type) || !isLength(image.length)) invalid();
    if (!image.type.startsWith('image/')) refuse(400, 'invalid_image');
    if (image.length > IMAGE_LIMIT) refuse(413, 'image_too_large');
  }

  function deleteProject(entry) {
    const listeners = audience(entry);
    projects.delete(entry.project.id);
    for (const id of entry.content.layout.keys()) layoutOwner.delete(id);
    for (const id of listeners) {
      io.to(`user:${id}`).emit('project:delete', entry.project.id);
      removeFromRoom(entry.project.id, id);
    }
  }

  return {
    mail, mails, sameEmail, users, sessions, projects, uploads, files, layoutOwner, userByEmail, sessionOf, mailLink, takeLink,
    projectJson, audience, announceProject, memberOf, access, owners, removeFromRoom, announcePresence,
    offerUpload, checkImage, deleteProject,
  };
}

function install(app, io, recorder, options = {}) {
  const log = options.log || ((line) => process.stdout.write(`${line}\n`));
  const st = createState(io, log);

  // A scripted reply takes the place of the real one, so a test can make one
  // call fail (a refusal, a delay) while everything else keeps its state. A
  // script with "pass": true only holds the call for its "delayMs", then lets
  // the real route answer.
  app.use((req, res, next) => {
    if (req.path.startsWith('/__control') || !recorder.answerFromScript(req, res, next)) next();
  });

  // Routes throw a Refusal to answer with its code; anything else is a server error.
  const route = (handler) => async (req, res) => {
    try {
      await handler(req, res);
    } catch (e) {
      if (e instanceof Refusal) return res.status(e.status).type('text/plain').send(e.code);
      console.error(e);
      return res.status(500).type('text/plain').send('server_error');
    }
  };
  const body = (req) => {
    const json = bodyOf(req).json;
    if (!isObject(json)) invalid();
    return json;
  };
  const signedIn = (req) => {
    const session = st.sessionOf(req.get('authorization'));
    if (!session) refuse(401, 'unauthenticated');
    return { session, user: st.users.get(session.userId) };
  };
  const emitUser = (user) => io.to(`user:${user.id}`).emit('auth:save', user);
  const touchUser = (user) => {
    user.updatedAt = nowIso();
    emitUser(user);
    for (const entry of st.projects.values()) {
      if (entry.project.members.some((m) => m.userId === user.id)) st.announceProject(entry);
    }
  };

  // ---- Account ----------------------------------------------------------------

  app.post('/warden/sign-in/magic-link', route((req, res) => {
    const b = body(req);
    const d = b.device;
    if (!isText(b.email) || !isObject(d) || !isText(d.name) || !DEVICE_TYPES.includes(d.type)) invalid();
    st.mailLink('sign-in', b.email.trim(), b.callbackUrl, {
      firstName: typeof b.firstName === 'string' ? b.firstName : null,
      lastName: typeof b.lastName === 'string' ? b.lastName : null,
      device: { name: d.name, type: d.type },
    });
    res.json({ success: true });
  }));

  // No identity provider is reachable from a local server.
  app.post('/warden/social/', route(() => refuse(403, 'unauthorized')));

  app.post('/warden/magic-link/verify', route((req, res) => {
    const link = st.takeLink(body(req).token, 'sign-in');
    let user = st.userByEmail(link.email);
    const now = nowIso();
    if (!user) {
      user = {
        id: newId('user'), firstName: link.firstName, lastName: link.lastName, email: link.email,
        emailVerified: true, image: null, createdAt: now, updatedAt: now, twoFactorEnabled: false,
        role: 'user', banned: false, banReason: null, banExpires: null,
      };
      st.users.set(user.id, user);
    }
    const session = {
      id: newId('session'), expiresAt: new Date(Date.now() + SESSION_LIFETIME_MS).toISOString(),
      token: secret(), createdAt: now, updatedAt: now, ipAddress: req.socket.remoteAddress ?? null,
      deviceName: link.device.name, deviceType: link.device.type, userId: user.id, impersonatedBy: null,
    };
    io.to(`user:${user.id}`).emit('session:save', session);
    st.sessions.set(session.token, session);
    res.json({ session, user });
  }));

  app.get('/warden/user/current-user', route((req, res) => res.json(signedIn(req).user)));

  app.post('/warden/user/update-details', route((req, res) => {
    const { user } = signedIn(req);
    const b = body(req);
    if (typeof b.firstName !== 'string' || b.firstName.trim() === '') invalid();
    if (b.lastName !== null && b.lastName !== undefined && typeof b.lastName !== 'string') invalid();
    user.firstName = b.firstName.trim();
    user.lastName = typeof b.lastName === 'string' ? b.lastName.trim() : null;
    touchUser(user);
    res.json(user);
  }));

  app.post('/warden/user/change-email', route((req, res) => {
    const { user } = signedIn(req);
    const b = body(req);
    if (!isText(b.email) || st.userByEmail(b.email.trim())) invalid();
    st.mailLink('change-email', b.email.trim(), b.callbackUrl, { userId: user.id });
    res.json(user);
  }));

  app.post('/warden/user/change-email/verify', route((req, res) => {
    const { user } = signedIn(req);
    const link = st.takeLink(body(req).token, 'change-email');
    if (link.userId !== user.id) refuse(403, 'unauthorized');
    if (st.userByEmail(link.email)) invalid();
    // Memberships follow the account: the app finds its member by e-mail.
    for (const entry of st.projects.values()) {
      for (const m of entry.project.members) if (m.userId === user.id) m.email = link.email;
    }
    user.email = link.email;
    touchUser(user);
    res.json(user);
  }));

  app.delete('/warden/user/delete-user', route((req, res) => {
    const { user } = signedIn(req);
    st.mailLink('delete-user', user.email, body(req).callbackUrl, { userId: user.id });
    res.json({ success: true });
  }));

  app.post('/warden/user/delete-user/verify', route((req, res) => {
    const { user } = signedIn(req);
    const link = st.takeLink(body(req).token, 'delete-user');
    if (link.userId !== user.id) refuse(403, 'unauthorized');
    for (const entry of [...st.projects.values()]) {
      const members = entry.project.members;
      const own = members.find((m) => m.userId === user.id);
      if (!own) continue;
      members.splice(members.indexOf(own), 1);
      const rest = members.filter((m) => m.userId);
      if (rest.length === 0) {
        st.deleteProject(entry);
        continue;
      }
      // A project never stays without an owner.
      if (st.owners(entry).length === 0) rest[0].role = 'owner';
      st.removeFromRoom(entry.project.id, user.id);
      st.announceProject(entry);
    }
    for (const [token, s] of st.sessions) if (s.userId === user.id) st.sessions.delete(token);
    st.users.delete(user.id);
    io.to(`user:${user.id}`).emit('auth:delete');
    io.in(`user:${user.id}`).disconnectSockets(true);
    res.json({ success: true });
  }));

  app.post('/warden/user/update-image', route((req, res) => {
    const { user } = signedIn(req);
    const b = body(req);
    if (b.image === null || b.image === undefined) {
      user.image = null;
      touchUser(user);
      return res.type('text/plain').send('');
    }
    st.checkImage(b.image);
    const userId = user.id;
    const url = st.offerUpload(req, b.image.length, b.image.type, (fileUrl) => {
      const u = st.users.get(userId);
      if (!u) return;
      u.image = fileUrl;
      touchUser(u);
    });
    res.type('text/plain').send(url);
  }));

  app.get('/warden/session/current-session', route((req, res) => res.json(signedIn(req).session)));

  app.get('/warden/session/list-sessions', route((req, res) => {
    const { user } = signedIn(req);
    res.json([...st.sessions.values()].filter((s) => s.userId === user.id));
  }));

  app.post('/warden/session/revoke-session', route((req, res) => {
    const { user } = signedIn(req);
    const token = body(req).token;
    const target = isText(token) ? st.sessions.get(token) : undefined;
    if (!target || target.userId !== user.id) invalid();
    st.sessions.delete(token);
    // The revoked device signs out when it hears this.
    io.to(`session:${target.id}`).emit('auth:delete');
    io.in(`session:${target.id}`).disconnectSockets(true);
    res.json({ success: true });
  }));

  // ---- Projects ---------------------------------------------------------------

  const projectName = (req) => {
    const name = body(req).name;
    if (typeof name !== 'string' || name.trim() === '') invalid();
    return name.trim();
  };

  app.get('/projects', route((req, res) => {
    const { user } = signedIn(req);
    const mine = [...st.projects.values()].filter((e) =>
      e.project.members.some((m) => m.userId === user.id || (!m.userId && st.sameEmail(m.email, user.email))));
    res.json(mine.map(st.projectJson));
  }));

  app.post('/projects', route((req, res) => {
    const { user } = signedIn(req);
    const name = projectName(req);
    const now = nowIso();
    const id = newId('project');
    const project = {
      id, name, createdAt: now, updatedAt: now,
      members: [{
        id: newId('member'), email: user.email, userId: user.id, projectId: id, invitedById: null,
        role: 'owner', createdAt: now, updatedAt: now,
      }],
      image: null, lastEditedById: null,
    };
    const entry = { project, content: data.createProjectData() };
    st.projects.set(id, entry);
    st.announceProject(entry);
    res.json(st.projectJson(entry));
  }));

  app.patch('/projects/:projectId', route((req, res) => {
    const { user } = signedIn(req);
    const { entry } = st.access(req.params.projectId, user, 'owner');
    entry.project.name = projectName(req);
    entry.project.updatedAt = nowIso();
    st.announceProject(entry);
    res.json(st.projectJson(entry));
  }));

  app.delete('/projects/:projectId', route((req, res) => {
    const { user } = signedIn(req);
    const { entry } = st.access(req.params.projectId, user, 'owner');
    st.deleteProject(entry);
    res.json(true);
  }));

  app.post('/projects/:projectId/image', route((req, res) => {
    const { user } = signedIn(req);
    const { entry } = st.access(req.params.projectId, user, 'owner');
    const b = body(req);
    if (b.image === null || b.image === undefined) {
      entry.project.image = null;
      entry.project.updatedAt = nowIso();
      st.announceProject(entry);
      return res.type('text/plain').send('');
    }
    st.checkImage(b.image);
    const url = st.offerUpload(req, b.image.length, b.image.type, (fileUrl) => {
      if (st.projects.get(entry.project.id) !== entry) return;
      entry.project.image = fileUrl;
      entry.project.updatedAt = nowIso();
      st.announceProject(entry);
    });
    res.type('text/plain').send(url);
  }));

  app.post('/projects/:projectId/members/accept', route((req, res) => {
    const { user } = signedIn(req);
    const entry = st.projects.get(req.params.projectId);
    if (!entry) refuse(404, 'project_not_found');
    const invite = entry.project.members.find((m) => !m.userId && st.sameEmail(m.email, user.email));
    if (!invite || st.memberOf(entry, user.id)) refuse(403, 'invitee_access_required');
    invite.userId = user.id;
    invite.updatedAt = nowIso();
    st.announceProject(entry);
    res.json(st.projectJson(entry));
  }));

  app.post('/projects/:projectId/members', route((req, res) => {
    const { user } = signedIn(req);
    const { entry, member } = st.access(req.params.projectId, user, 'owner');
    const b = body(req);
    if (!Array.isArray(b.emails) || !b.emails.every(isText) || !ROLES.includes(b.role)) invalid();
    const now = nowIso();
    for (const raw of b.emails) {
      const email = raw.trim();
      if (entry.project.members.some((m) => st.sameEmail(m.email, email))) continue;
      // The inviter is named by their member id in this project.
      entry.project.members.push({
        id: newId('member'), email, userId: null, projectId: entry.project.id, invitedById: member.id,
        role: b.role, createdAt: now, updatedAt: now,
      });
      st.mail(email, 'invitation', `${user.email} invites you to "${entry.project.name}" as ${b.role}`);
    }
    st.announceProject(entry);
    res.json(st.projectJson(entry));
  }));

  app.patch('/projects/:projectId/members/:memberId', route((req, res) => {
    const { user } = signedIn(req);
    const { entry } = st.access(req.params.projectId, user, 'owner');
    const role = body(req).role;
    if (!ROLES.includes(role)) invalid();
    const target = entry.project.members.find((m) => m.id === req.params.memberId);
    if (!target) refuse(404, 'member_not_found');
    const owners = st.owners(entry);
    if (role !== 'owner' && owners.length === 1 && owners[0] === target) refuse(403, 'only_owner');
    target.role = role;
    target.updatedAt = nowIso();
    st.announceProject(entry);
    res.json(st.projectJson(entry));
  }));

  // The owner removes anybody; a member may leave, an invitee may decline.
  app.delete('/projects/:projectId/members/:memberId', route((req, res) => {
    const { user } = signedIn(req);
    const entry = st.projects.get(req.params.projectId);
    if (!entry) refuse(404, 'project_not_found');
    const members = entry.project.members;
    const own = st.memberOf(entry, user.id);
    const target = members.find((m) => m.id === req.params.memberId);
    const isSelf = target && (target.userId === user.id || (!target.userId && st.sameEmail(target.email, user.email)));
    if (!own && !isSelf) refuse(404, 'project_not_found');
    if (!target) refuse(404, 'member_not_found');
    if (!isSelf && own.role !== 'owner') refuse(403, 'owner_access_required');
    const owners = st.owners(entry);
    if (owners.length === 1 && owners[0] === target) refuse(403, 'only_owner');
    const hearsNoMore = target.userId ?? st.userByEmail(target.email)?.id;
    members.splice(members.indexOf(target), 1);
    entry.project.updatedAt = nowIso();
    st.announceProject(entry, hearsNoMore ? [hearsNoMore] : []);
    if (target.userId) {
      st.removeFromRoom(entry.project.id, target.userId);
      st.announcePresence(entry.project.id);
    }
    res.json(st.projectJson(entry));
  }));

  // ---- Project data -----------------------------------------------------------

  app.get('/projects/:projectId/data', route((req, res) => {
    const { user } = signedIn(req);
    const { entry } = st.access(req.params.projectId, user, 'read');
    res.json(data.projectDataJson(entry.content));
  }));

  app.post('/projects/:projectId/data', route((req, res) => {
    const { user, session } = signedIn(req);
    const { entry } = st.access(req.params.projectId, user, 'edit');
    const steps = bodyOf(req).json;
    const read = data.checkTransaction(entry.content, entry.project.id, steps, st.layoutOwner);
    if (!read) invalid();
    const removed = data.applyTransaction(entry.content, entry.project.id, read, st.layoutOwner);
    const room = `project:${entry.project.id}`;
    io.to(room).except(`session:${session.id}`).emit('projectData:transaction', steps);
    for (const id of removed) io.to(room).emit('asset:delete', id);
    res.json(steps);
  }));

  app.post('/projects/:projectId/data/asset', route((req, res) => {
    const { user } = signedIn(req);
    const { entry } = st.access(req.params.projectId, user, 'edit');
    const b = body(req);
    if (typeof b.name !== 'string' || !isLength(b.length) || !isText(b.type) || !data.ASSET_TYPES.includes(b.assetType)) invalid();
    if (!entry.content.layout.has(b.layoutId)) invalid();
    const id = newId('asset');
    const path = st.offerUpload(req, b.length, b.type, (fileUrl) => {
      if (st.projects.get(entry.project.id) !== entry || !entry.content.layout.has(b.layoutId)) return;
      const asset = { id, name: b.name, path: fileUrl, type: b.assetType, layoutId: b.layoutId };
      entry.content.asset.set(id, asset);
      io.to(`project:${entry.project.id}`).emit('asset:save', asset);
    });
    res.json({ id, path });
  }));

  // ---- Uploads: the addresses handed out above, used once, without a token ----

  app.put('/uploads/:id', route((req, res) => {
    const upload = st.uploads.get(req.params.id);
    if (!upload) refuse(404, 'not_found');
    const bytes = bodyOf(req).raw;
    if (bytes.length !== upload.length) invalid();
    st.uploads.delete(req.params.id);
    const fileId = crypto.randomBytes(16).toString('hex');
    st.files.set(fileId, { bytes, contentType: upload.contentType });
    upload.done(`http://127.0.0.1:${req.socket.localPort}/files/${fileId}`);
    res.status(200).end();
  }));

  app.get('/files/:id', route((req, res) => {
    const file = st.files.get(req.params.id);
    if (!file) refuse(404, 'not_found');
    res.set('X-Content-Type-Options', 'nosniff').type(file.contentType).send(file.bytes);
  }));

  app.get('/__control/mails', (req, res) => res.json(st.mails));
  app.all('*', (req, res) => res.status(404).type('text/plain').send('not_found'));

  installSocket(io, recorder, st);
  return st;
}

// ---- Realtime -----------------------------------------------------------------

function installSocket(io, recorder, st) {
  io.use((socket, next) => {
    recorder.recordEvent(socket, 'connect', []);
    const h = socket.handshake;
    const session = st.sessionOf(h.headers.authtoken ?? h.query.authtoken);
    if (!session) return next(new Error('unauthenticated'));
    socket.data.userId = session.userId;
    socket.data.sessionToken = session.token;
    socket.join([`user:${session.userId}`, `session:${session.id}`]);
    next();
  });

  io.on('connection', (socket) => {
    const userId = socket.data.userId;
    const joined = new Set();
    // A session revoked after the handshake ends what its socket may do.
    const live = () => st.sessions.has(socket.data.sessionToken);
    // The member behind this socket in a project it joined, or null.
    const memberIn = (projectId) => {
      const entry = joined.has(projectId) ? st.projects.get(projectId) : undefined;
      return (entry && live() && st.memberOf(entry, userId)) || null;
    };

    socket.onAny((event, ...args) => {
      const ack = typeof args[args.length - 1] === 'function' ? args.pop() : null;
      recorder.recordEvent(socket, event, args);
      if (ack) ack();
    });

    socket.on('join', (projectId) => {
      const entry = typeof projectId === 'string' ? st.projects.get(projectId) : undefined;
      if (!entry || !live() || !st.memberOf(entry, userId)) return;
      joined.add(projectId);
      socket.join(`project:${projectId}`);
      st.announcePresence(projectId);
    });

    // Edits and selections go to the others in the room, under the sender's real id.
    socket.on('realtime-change', (message) => {
      if (!isObject(message) || message.userId !== userId) return;
      const member = memberIn(message.projectId);
      if (!member || member.role === 'viewer') return;
      const entry = st.projects.get(message.projectId);
      if (!data.checkTransaction(entry.content, entry.project.id, message.data, st.layoutOwner)) return;
      socket.to(`project:${message.projectId}`).emit('projectData:realtime', {
        userId, data: { transactions: message.data, type: 'transactions' },
      });
    });

    socket.on('realtime-selection', (message) => {
      if (!isObject(message) || message.userId !== userId) return;
      const s = message.data;
      if (!memberIn(message.projectId) || !isObject(s) || s.type !== 'selection') return;
      if (!isText(s.layoutId) || !isText(s.pageOrComponentId)) return;
      socket.to(`project:${message.projectId}`).emit('projectData:realtime', { userId, data: s });
    });

    socket.on('disconnect', (reason) => {
      recorder.recordEvent(socket, 'disconnect', [reason]);
      for (const projectId of joined) if (st.projects.has(projectId)) st.announcePresence(projectId);
    });
  });
}

module.exports = { install };
