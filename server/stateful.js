'use strict';
// Stateful mode: the account and project server the program runs on, its state
// in the store (store.js). Every request runs in one transaction; its answer,
// and what it tells the sockets, goes out only once that is committed. Mails it
// would send (sign-in, e-mail change, account deletion, project invitations)
// are printed to stdout, one line each, or sent through an SMTP server.
// Refusals are a non-2xx status with the bare error code as text.

const crypto = require('crypto');
const { spawn } = require('child_process');
const { bodyOf } = require('./control');
const data = require('./project_data');

const { isObject, isText, withinDepth } = data;
const DEVICE_TYPES = ['android', 'ios', 'web', 'macos', 'windows', 'linux'];
const ROLES = ['owner', 'editor', 'viewer'];
const LINK_LIFETIME_MS = 15 * 60 * 1000;
const SESSION_LIFETIME_MS = 30 * 24 * 60 * 60 * 1000;
const IMAGE_LIMIT = 5 * 1024 * 1024;
// The scheme of the program's own links: nothing else is handed to the link command.
const APP_LINK_SCHEME = 'framewright-atrium:';
// Types served as themselves; anything else is a download.
const SERVED_TYPES = /^(image\/(png|jpeg|gif|webp|bmp|avif|svg\+xml|x-icon|vnd\.microsoft\.icon)|font\/(ttf|otf|woff|woff2|collection|sfnt))$/;

const nowIso = () => new Date().toISOString();
const newId = (prefix) => `${prefix}_${crypto.randomBytes(10).toString('hex')}`;
const secret = () => crypto.randomBytes(32).toString('hex');
const isLength = (v) => Number.isSafeInteger(v) && v >= 0;
const sameEmail = (a, b) => typeof a === 'string' && typeof b === 'string' && a.toLowerCase() === b.toLowerCase();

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

// The bearer token of an Authorization header, or null.
function bearer(header) {
  return typeof header === 'string' && header.startsWith('Bearer ') ? header.slice('Bearer '.length) : null;
}

// This server's address as the client reached it (through a TLS proxy on this
// machine, its scheme), for the addresses it hands out.
function originOf(req) {
  const host = req.get('host');
  if (typeof host === 'string' && /^[A-Za-z0-9.\-[\]:]+$/.test(host)) return `${req.protocol}://${host}`;
  return `http://127.0.0.1:${req.socket.localPort}`;
}

// A database that cannot be written ends the server: what it answered stays
// committed, and it must not go on answering from a state it cannot keep.
const FATAL_SQLITE = /^SQLITE_(IOERR|FULL|READONLY|CANTOPEN|CORRUPT|NOTADB|PERM|NOLFS|PROTOCOL)/;
function fatalIfStoreFailed(store, e) {
  if (!e || typeof e.code !== 'string' || !(FATAL_SQLITE.test(e.code) || e.syscall)) return;
  process.stderr.write(`The data folder ${store.where ?? '(in memory)'} cannot be written: ${e.message}\n`);
  process.exit(70);
}

// Mails go to the log (nothing leaves the machine) or through an SMTP server;
// sign-in and e-mail change links are also handed to the link command.
function createMailer(options, log) {
  const mails = [];  // kept for the control routes only
  let transport = null;
  if (options.smtp) {
    transport = require('nodemailer').createTransport(options.smtp, { from: options.mailFrom });
  }
  const deliver = (link) => {
    if (!options.deliverLinksWith) return;
    let scheme;
    try { scheme = new URL(link).protocol; } catch (_) { scheme = null; }
    if (scheme !== APP_LINK_SCHEME) {
      log(`link not handed to ${options.deliverLinksWith}: not a ${APP_LINK_SCHEME} link`);
      return;
    }
    // No shell: the link is the program's one argument, whatever it holds.
    const child = spawn(options.deliverLinksWith, [link], { stdio: 'ignore', detached: true });
    child.on('error', (e) => log(`the link command failed: ${e.message}`));
    child.on('exit', (code) => { if (code) log(`the link command ended with ${code}`); });
    child.unref();
  };
  return {
    mails,
    send(to, purpose, text, link) {
      if (options.testControl) mails.push({ to, purpose, text });
      if (transport) {
        transport.sendMail({ to, subject: subjectOf(purpose), text }).then(
          () => log(`mail to ${to} (${purpose}) sent`),
          (e) => log(`mail to ${to} (${purpose}) failed: ${e.message}`));
      } else {
        log(`mail to ${to} (${purpose}): ${text}`);
      }
      if (link) deliver(link);
    },
  };
}

function subjectOf(purpose) {
  return {
    'sign-in': 'Your Framewright sign-in link',
    'change-email': 'Confirm your new Framewright e-mail address',
    'delete-user': 'Confirm the deletion of your Framewright account',
    invitation: 'You are invited to a Framewright project',
  }[purpose] ?? 'Framewright';
}

function install(app, io, recorder, store, options = {}) {
  const log = options.log || ((line) => process.stdout.write(`${line}\n`));
  const mailer = createMailer(options, log);

  // Socket messages wait for the commit of the request that caused them.
  let pending = null;
  const later = (fn) => (pending ? pending.push(fn) : fn());
  const out = {
    emit: (room, event, ...args) => later(() => io.to(room).emit(event, ...args)),
    emitExcept: (room, except, event, ...args) => later(() => io.to(room).except(except).emit(event, ...args)),
    leave: (room, left) => later(() => io.in(room).socketsLeave(left)),
    disconnect: (room) => later(() => io.in(room).disconnectSockets(true)),
    presence: (projectId) => later(() => announcePresence(projectId)),
  };
  const mail = (to, purpose, text, link) => later(() => mailer.send(to, purpose, text, link));
  function committed(fn) {
    pending = [];
    let after;
    try {
      const result = store.transaction(fn);
      after = pending;
      pending = null;
      for (const f of after) f();
      return result;
    } finally {
      pending = null;
    }
  }

  // ---- State ------------------------------------------------------------------

  const sessionOf = (header) => {
    const token = bearer(header);
    return token ? store.session(token) : null;
  };

  function mailLink(purpose, email, callbackUrl, fields) {
    if (!isText(callbackUrl)) invalid();
    store.deleteExpiredLinks();
    const token = secret();
    store.putLink(token, purpose, Date.now() + LINK_LIFETIME_MS, { email, ...fields });
    const link = withLink(callbackUrl, token);
    mail(email, purpose, link, purpose === 'delete-user' ? null : link);
  }

  function takeLink(token, purpose) {
    if (!isText(token)) invalid();
    const link = store.takeLink(token);
    if (!link || link.purpose !== purpose || link.expires <= Date.now()) refuse(400, 'code_expired');
    return link;
  }

  // Projects as the API sends them: members carry their user's current record.
  const projectJson = (p) => ({ ...p, members: p.members.map((m) => ({ ...m, user: m.userId ? store.user(m.userId) ?? null : null })) });
  const memberOf = (p, userId) => p.members.find((m) => m.userId === userId);
  const owners = (p) => p.members.filter((m) => m.userId && m.role === 'owner');

  // Who hears of a project: its accepted members and invited users with an account.
  function audience(p) {
    const ids = new Set();
    for (const m of p.members) {
      if (m.userId) ids.add(m.userId);
      else {
        const u = store.userByEmail(m.email);
        if (u) ids.add(u.id);
      }
    }
    return [...ids];
  }

  function announceProject(p, extraUserIds = []) {
    const json = projectJson(p);
    for (const id of audience(p)) out.emit(`user:${id}`, 'project:save', json);
    for (const id of extraUserIds) out.emit(`user:${id}`, 'project:delete', p.id);
  }

  // The access rule of every project route: outsiders learn nothing of the project.
  function access(projectId, user, need) {
    const project = store.project(projectId);
    const member = project && memberOf(project, user.id);
    if (!member) refuse(404, 'project_not_found');
    if (need === 'edit' && member.role === 'viewer') refuse(403, 'editor_access_required');
    if (need === 'owner' && member.role !== 'owner') refuse(403, 'owner_access_required');
    return { project, member };
  }

  const removeFromRoom = (projectId, userId) => out.leave(`user:${userId}`, `project:${projectId}`);

  async function announcePresence(projectId) {
    const sockets = await io.in(`project:${projectId}`).fetchSockets();
    const online = [...new Set(sockets.map((s) => s.data.userId))];
    io.to(`project:${projectId}`).emit('projectData:realtime', { type: 'users', users: online });
  }

  // An address to PUT the bytes to, used once; `target` says what they become.
  function offerUpload(req, length, contentType, target) {
    const id = secret();
    store.putUpload(id, length, contentType, target);
    return `${originOf(req)}/uploads/${id}`;
  }

  function checkImage(image) {
    if (!isObject(image) || !isText(image.type) || !isLength(image.length)) invalid();
    if (!image.type.startsWith('image/')) refuse(400, 'invalid_image');
    if (image.length > IMAGE_LIMIT) refuse(413, 'image_too_large');
  }

  function deleteProject(p) {
    const listeners = audience(p);
    store.deleteProject(p.id);
    for (const id of listeners) {
      out.emit(`user:${id}`, 'project:delete', p.id);
      removeFromRoom(p.id, id);
    }
  }

  // ---- Routes -----------------------------------------------------------------

  // A scripted reply takes the place of the real one, so a test can make one
  // call fail (a refusal, a delay) while everything else keeps its state. A
  // script with "pass": true only holds the call for its "delayMs", then lets
  // the real route answer (and holds that answer for its "replyDelayMs").
  if (options.testControl) {
    app.use((req, res, next) => {
      if (req.path.startsWith('/__control') || !recorder.answerFromScript(req, res, next)) next();
    });
  }

  // Routes throw a Refusal to answer with its code; anything else is a server
  // error and undoes the whole request. The reply is held until the commit.
  const route = (handler) => (req, res) => {
    const reply = heldReply();
    try {
      committed(() => handler(req, reply));
    } catch (e) {
      if (e instanceof Refusal) return res.status(e.status).type('text/plain').send(e.code);
      fatalIfStoreFailed(store, e);
      console.error(e);
      return res.status(500).type('text/plain').send('server_error');
    }
    if (res.locals.replyDelayMs) return setTimeout(() => reply.replay(res), res.locals.replyDelayMs);
    return reply.replay(res);
  };
  const body = (req) => {
    const json = bodyOf(req).json;
    if (!isObject(json) || !withinDepth(json)) invalid();
    return json;
  };
  const signedIn = (req) => {
    const session = sessionOf(req.get('authorization'));
    if (!session) refuse(401, 'unauthenticated');
    return { session, user: store.user(session.userId) };
  };
  const emitUser = (user) => out.emit(`user:${user.id}`, 'auth:save', user);
  const touchUser = (user) => {
    user.updatedAt = nowIso();
    store.putUser(user);
    emitUser(user);
    for (const id of store.projectIdsWithUser(user.id)) announceProject(store.project(id));
  };

  // ---- Account ----------------------------------------------------------------

  app.post('/warden/sign-in/magic-link', route((req, res) => {
    const b = body(req);
    const d = b.device;
    if (!isText(b.email) || !isObject(d) || !isText(d.name) || !DEVICE_TYPES.includes(d.type)) invalid();
    mailLink('sign-in', b.email.trim(), b.callbackUrl, {
      firstName: typeof b.firstName === 'string' ? b.firstName : null,
      lastName: typeof b.lastName === 'string' ? b.lastName : null,
      device: { name: d.name, type: d.type },
    });
    res.json({ success: true });
  }));

  // No identity provider is reachable from a local server.
  app.post('/warden/social/', route(() => refuse(403, 'unauthorized')));

  app.post('/warden/magic-link/verify', route((req, res) => {
    const link = takeLink(body(req).token, 'sign-in');
    let user = store.userByEmail(link.email);
    const now = nowIso();
    if (!user) {
      user = {
        id: newId('user'), firstName: link.firstName, lastName: link.lastName, email: link.email,
        emailVerified: true, image: null, createdAt: now, updatedAt: now, twoFactorEnabled: false,
        role: 'user', banned: false, banReason: null, banExpires: null,
      };
      store.putUser(user);
    }
    const session = {
      id: newId('session'), expiresAt: new Date(Date.now() + SESSION_LIFETIME_MS).toISOString(),
      token: secret(), createdAt: now, updatedAt: now, ipAddress: req.socket.remoteAddress ?? null,
      deviceName: link.device.name, deviceType: link.device.type, userId: user.id, impersonatedBy: null,
    };
    store.putSession(session);
    out.emit(`user:${user.id}`, 'session:save', session);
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
    if (!isText(b.email) || store.userByEmail(b.email.trim())) invalid();
    mailLink('change-email', b.email.trim(), b.callbackUrl, { userId: user.id });
    res.json(user);
  }));

  app.post('/warden/user/change-email/verify', route((req, res) => {
    const { user } = signedIn(req);
    const link = takeLink(body(req).token, 'change-email');
    if (link.userId !== user.id) refuse(403, 'unauthorized');
    if (store.userByEmail(link.email)) invalid();
    // Memberships follow the account: the app finds its member by e-mail.
    for (const id of store.projectIdsWithUser(user.id)) {
      const p = store.project(id);
      for (const m of p.members) if (m.userId === user.id) m.email = link.email;
      store.putProject(p);
    }
    user.email = link.email;
    touchUser(user);
    res.json(user);
  }));

  app.delete('/warden/user/delete-user', route((req, res) => {
    const { user } = signedIn(req);
    mailLink('delete-user', user.email, body(req).callbackUrl, { userId: user.id });
    res.json({ success: true });
  }));

  app.post('/warden/user/delete-user/verify', route((req, res) => {
    const { user } = signedIn(req);
    const link = takeLink(body(req).token, 'delete-user');
    if (link.userId !== user.id) refuse(403, 'unauthorized');
    for (const id of store.projectIdsWithUser(user.id)) {
      const p = store.project(id);
      const own = memberOf(p, user.id);
      p.members.splice(p.members.indexOf(own), 1);
      const rest = p.members.filter((m) => m.userId);
      if (rest.length === 0) {
        deleteProject(p);
        continue;
      }
      // A project never stays without an owner.
      if (owners(p).length === 0) rest[0].role = 'owner';
      store.putProject(p);
      removeFromRoom(p.id, user.id);
      announceProject(p);
    }
    store.deleteUser(user.id);  // its sessions go with it
    out.emit(`user:${user.id}`, 'auth:delete');
    out.disconnect(`user:${user.id}`);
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
    checkImage(b.image);
    const url = offerUpload(req, b.image.length, b.image.type, { userImage: user.id });
    return res.type('text/plain').send(url);
  }));

  app.get('/warden/session/current-session', route((req, res) => res.json(signedIn(req).session)));

  // Other devices' sessions carry a handle instead of their token (which is not
  // kept): enough to revoke them, useless as a bearer token.
  app.get('/warden/session/list-sessions', route((req, res) => {
    const { user, session } = signedIn(req);
    const own = store.sessionHash(session.token);
    res.json(store.sessionsOf(user.id, (hash) => (hash === own ? session.token : hash)));
  }));

  app.post('/warden/session/revoke-session', route((req, res) => {
    const { user } = signedIn(req);
    const token = body(req).token;
    if (!isText(token)) invalid();
    const target = [store.sessionHash(token), token].map(store.sessionByHash).find((s) => s && s.userId === user.id);
    if (!target) invalid();
    store.deleteSession(target.hash);
    // The revoked device signs out when it hears this.
    out.emit(`session:${target.id}`, 'auth:delete');
    out.disconnect(`session:${target.id}`);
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
    res.json(store.projectIdsOf(user).map((id) => projectJson(store.project(id))));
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
    store.putProject(project);
    announceProject(project);
    res.json(projectJson(project));
  }));

  app.patch('/projects/:projectId', route((req, res) => {
    const { user } = signedIn(req);
    const { project } = access(req.params.projectId, user, 'owner');
    project.name = projectName(req);
    project.updatedAt = nowIso();
    store.putProject(project);
    announceProject(project);
    res.json(projectJson(project));
  }));

  app.delete('/projects/:projectId', route((req, res) => {
    const { user } = signedIn(req);
    const { project } = access(req.params.projectId, user, 'owner');
    deleteProject(project);
    res.json(true);
  }));

  app.post('/projects/:projectId/image', route((req, res) => {
    const { user } = signedIn(req);
    const { project } = access(req.params.projectId, user, 'owner');
    const b = body(req);
    if (b.image === null || b.image === undefined) {
      project.image = null;
      project.updatedAt = nowIso();
      store.putProject(project);
      announceProject(project);
      return res.type('text/plain').send('');
    }
    checkImage(b.image);
    const url = offerUpload(req, b.image.length, b.image.type, { projectImage: project.id });
    return res.type('text/plain').send(url);
  }));

  app.post('/projects/:projectId/members/accept', route((req, res) => {
    const { user } = signedIn(req);
    const project = store.project(req.params.projectId);
    if (!project) refuse(404, 'project_not_found');
    const invite = project.members.find((m) => !m.userId && sameEmail(m.email, user.email));
    if (!invite || memberOf(project, user.id)) refuse(403, 'invitee_access_required');
    invite.userId = user.id;
    invite.updatedAt = nowIso();
    store.putProject(project);
    announceProject(project);
    res.json(projectJson(project));
  }));

  app.post('/projects/:projectId/members', route((req, res) => {
    const { user } = signedIn(req);
    const { project, member } = access(req.params.projectId, user, 'owner');
    const b = body(req);
    if (!Array.isArray(b.emails) || !b.emails.every(isText) || !ROLES.includes(b.role)) invalid();
    const now = nowIso();
    for (const raw of b.emails) {
      const email = raw.trim();
      if (project.members.some((m) => sameEmail(m.email, email))) continue;
      // The inviter is named by their member id in this project.
      project.members.push({
        id: newId('member'), email, userId: null, projectId: project.id, invitedById: member.id,
        role: b.role, createdAt: now, updatedAt: now,
      });
      mail(email, 'invitation', `${user.email} invites you to "${project.name}" as ${b.role}`, null);
    }
    store.putProject(project);
    announceProject(project);
    res.json(projectJson(project));
  }));

  app.patch('/projects/:projectId/members/:memberId', route((req, res) => {
    const { user } = signedIn(req);
    const { project } = access(req.params.projectId, user, 'owner');
    const role = body(req).role;
    if (!ROLES.includes(role)) invalid();
    const target = project.members.find((m) => m.id === req.params.memberId);
    if (!target) refuse(404, 'member_not_found');
    const all = owners(project);
    if (role !== 'owner' && all.length === 1 && all[0] === target) refuse(403, 'only_owner');
    target.role = role;
    target.updatedAt = nowIso();
    store.putProject(project);
    announceProject(project);
    res.json(projectJson(project));
  }));

  // The owner removes anybody; a member may leave, an invitee may decline.
  app.delete('/projects/:projectId/members/:memberId', route((req, res) => {
    const { user } = signedIn(req);
    const project = store.project(req.params.projectId);
    if (!project) refuse(404, 'project_not_found');
    const members = project.members;
    const own = memberOf(project, user.id);
    const target = members.find((m) => m.id === req.params.memberId);
    const isSelf = target && (target.userId === user.id || (!target.userId && sameEmail(target.email, user.email)));
    if (!own && !isSelf) refuse(404, 'project_not_found');
    if (!target) refuse(404, 'member_not_found');
    if (!isSelf && own.role !== 'owner') refuse(403, 'owner_access_required');
    const all = owners(project);
    if (all.length === 1 && all[0] === target) refuse(403, 'only_owner');
    const hearsNoMore = target.userId ?? store.userByEmail(target.email)?.id;
    members.splice(members.indexOf(target), 1);
    project.updatedAt = nowIso();
    store.putProject(project);
    announceProject(project, hearsNoMore ? [hearsNoMore] : []);
    if (target.userId) {
      removeFromRoom(project.id, target.userId);
      out.presence(project.id);
    }
    res.json(projectJson(project));
  }));

  // ---- Project data -----------------------------------------------------------

  app.get('/projects/:projectId/data', route((req, res) => {
    const { user } = signedIn(req);
    const { project } = access(req.params.projectId, user, 'read');
    res.json(data.projectDataJson(store, project.id));
  }));

  app.post('/projects/:projectId/data', route((req, res) => {
    const { user, session } = signedIn(req);
    const { project } = access(req.params.projectId, user, 'edit');
    const steps = bodyOf(req).json;
    const read = data.checkTransaction(store, project.id, steps);
    if (!read) invalid();
    const removed = data.applyTransaction(store, project.id, read);
    const room = `project:${project.id}`;
    out.emitExcept(room, `session:${session.id}`, 'projectData:transaction', steps);
    for (const id of removed) out.emit(room, 'asset:delete', id);
    res.json(steps);
  }));

  app.post('/projects/:projectId/data/asset', route((req, res) => {
    const { user } = signedIn(req);
    const { project } = access(req.params.projectId, user, 'edit');
    const b = body(req);
    if (typeof b.name !== 'string' || !isLength(b.length) || !isText(b.type) || !data.ASSET_TYPES.includes(b.assetType)) invalid();
    if (!isText(b.layoutId) || store.layoutOwner(b.layoutId) !== project.id) invalid();
    const id = newId('asset');
    const path = offerUpload(req, b.length, b.type,
      { asset: { id, name: b.name, type: b.assetType, layoutId: b.layoutId }, projectId: project.id });
    res.json({ id, path });
  }));

  // ---- Uploads: the addresses handed out above, used once, without a token ----

  // What an upload's bytes become once they are in; in the upload's transaction.
  function placeUpload(target, fileUrl) {
    if (target.userImage) {
      const u = store.user(target.userImage);
      if (!u) return;
      u.image = fileUrl;
      touchUser(u);
    } else if (target.projectImage) {
      const p = store.project(target.projectImage);
      if (!p) return;
      p.image = fileUrl;
      p.updatedAt = nowIso();
      store.putProject(p);
      announceProject(p);
    } else if (target.asset) {
      if (store.layoutOwner(target.asset.layoutId) !== target.projectId) return;
      const { id, name, type, layoutId } = target.asset;
      const asset = { id, name, path: fileUrl, type, layoutId };
      store.putRecord(target.projectId, 'asset', asset);
      out.emit(`project:${target.projectId}`, 'asset:save', asset);
    }
  }

  app.put('/uploads/:id', (req, res) => {
    const upload = store.upload(req.params.id);
    if (!upload) return res.status(404).type('text/plain').send('not_found');
    const bytes = bodyOf(req).raw;
    if (bytes.length !== upload.length) return res.status(400).type('text/plain').send('invalid_data');
    const fileId = crypto.randomBytes(16).toString('hex');
    try {
      store.writeFile(fileId, bytes);
    } catch (e) {
      fatalIfStoreFailed(store, e);
      throw e;
    }
    route((rq, reply) => {
      // Used once: a second PUT of the same address finds nothing.
      if (!store.upload(rq.params.id)) refuse(404, 'not_found');
      store.deleteUpload(rq.params.id);
      store.recordFile(fileId, upload.contentType, bytes.length);
      placeUpload(upload.target, `${originOf(rq)}/files/${fileId}`);
      reply.status(200).end();
    })(req, res);
    if (!store.file(fileId)) store.removeFile(fileId);
    return undefined;
  });

  // Uploads are served as files, never as pages of this origin.
  app.get('/files/:id', (req, res) => {
    const file = /^[0-9a-f]{32}$/.test(req.params.id) ? store.file(req.params.id) : null;
    if (!file) return res.status(404).type('text/plain').send('not_found');
    res.set('X-Content-Type-Options', 'nosniff');
    res.set('Content-Security-Policy', "default-src 'none'; style-src 'unsafe-inline'; sandbox");
    if (SERVED_TYPES.test(file.contentType)) res.type(file.contentType);
    else res.type('application/octet-stream').attachment(req.params.id);
    return res.sendFile(file.path, (err) => {
      if (err && !res.headersSent) res.status(404).type('text/plain').send('not_found');
    });
  });

  if (options.testControl) app.get('/__control/mails', (req, res) => res.json(mailer.mails));
  app.all('*', (req, res) => res.status(404).type('text/plain').send('not_found'));

  installSocket(io, recorder, store, { sessionOf, memberOf, announcePresence, testControl: options.testControl });
  return { mails: mailer.mails, sessionOf };
}

// A reply recorded by a route and sent once its transaction is committed.
function heldReply() {
  const calls = [];
  const reply = {};
  for (const m of ['status', 'type', 'set', 'json', 'send', 'end']) {
    reply[m] = (...args) => {
      calls.push([m, args]);
      return reply;
    };
  }
  reply.replay = (res) => {
    for (const [m, args] of calls) res[m](...args);
    if (calls.length === 0) res.end();
  };
  return reply;
}

// ---- Realtime -----------------------------------------------------------------

function installSocket(io, recorder, store, { sessionOf, memberOf, announcePresence, testControl }) {
  io.use((socket, next) => {
    if (testControl) recorder.recordEvent(socket, 'connect', []);
    const h = socket.handshake;
    const session = sessionOf(h.headers.authtoken ?? h.query.authtoken);
    if (!session) return next(new Error('unauthenticated'));
    socket.data.userId = session.userId;
    socket.data.sessionHash = store.sessionHash(session.token);
    socket.join([`user:${session.userId}`, `session:${session.id}`]);
    next();
  });

  io.on('connection', (socket) => {
    const userId = socket.data.userId;
    const joined = new Set();
    // A session revoked after the handshake ends what its socket may do.
    const live = () => store.sessionByHash(socket.data.sessionHash) !== null;
    // The member behind this socket in a project it joined, with the project, or null.
    const memberIn = (projectId) => {
      const project = joined.has(projectId) ? store.project(projectId) : undefined;
      const member = project && live() && memberOf(project, userId);
      return member ? { member, project } : null;
    };

    // Nothing too deep is looked at, recorded or relayed.
    socket.use((packet, next) => {
      if (withinDepth(packet)) next();
    });

    socket.onAny((event, ...args) => {
      const ack = typeof args[args.length - 1] === 'function' ? args.pop() : null;
      if (testControl) recorder.recordEvent(socket, event, args);
      if (ack) ack();
    });

    socket.on('join', (projectId) => {
      const project = typeof projectId === 'string' ? store.project(projectId) : undefined;
      if (!project || !live() || !memberOf(project, userId)) return;
      joined.add(projectId);
      socket.join(`project:${projectId}`);
      announcePresence(projectId);
    });

    // Edits and selections go to the others in the room, under the sender's real id.
    socket.on('realtime-change', (message) => {
      if (!isObject(message) || message.userId !== userId) return;
      const found = memberIn(message.projectId);
      if (!found || found.member.role === 'viewer') return;
      if (!data.checkTransaction(store, found.project.id, message.data)) return;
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
      if (testControl) recorder.recordEvent(socket, 'disconnect', [reason]);
      for (const projectId of joined) if (store.project(projectId)) announcePresence(projectId);
    });
  });
}

module.exports = { install, bearer };
