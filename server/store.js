'use strict';
// The stateful server's store: one SQLite file in WAL mode under the data
// folder (or an in-memory database when there is none), uploaded files beside
// it in files/. The schema lives here, under one version number.

const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');
const Database = require('better-sqlite3');

const SCHEMA_VERSION = 1;
const DATABASE_FILE = 'framewright.sqlite';

// Records are kept as the API sends them (JSON text); the columns beside them
// are what the routes look them up by. Secrets are kept as SHA-256 hashes only.
const SCHEMA = `
CREATE TABLE users (
  id TEXT PRIMARY KEY,
  email_key TEXT NOT NULL UNIQUE,
  record TEXT NOT NULL
);
CREATE TABLE sessions (
  token_hash TEXT PRIMARY KEY,
  id TEXT NOT NULL UNIQUE,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  expires_at INTEGER NOT NULL,
  record TEXT NOT NULL
);
CREATE INDEX sessions_by_user ON sessions(user_id);
CREATE TABLE links (
  secret_hash TEXT PRIMARY KEY,
  purpose TEXT NOT NULL,
  expires_at INTEGER NOT NULL,
  details TEXT NOT NULL
);
CREATE TABLE projects (
  id TEXT PRIMARY KEY,
  record TEXT NOT NULL
);
-- Members and invitations: an invitation is a member without a user yet.
CREATE TABLE members (
  id TEXT PRIMARY KEY,
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  user_id TEXT REFERENCES users(id) ON DELETE CASCADE,
  email_key TEXT NOT NULL,
  record TEXT NOT NULL
);
CREATE INDEX members_by_project ON members(project_id);
CREATE INDEX members_by_user ON members(user_id);
CREATE INDEX members_by_email ON members(email_key);
-- Project data: layouts and everything in them, one row per record. A layout
-- id belongs to one project; every other record to a layout of its project.
CREATE TABLE records (
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  id TEXT NOT NULL,
  layout_id TEXT NOT NULL,
  record TEXT NOT NULL,
  PRIMARY KEY (project_id, kind, id)
);
CREATE UNIQUE INDEX layout_ids ON records(id) WHERE kind = 'layout';
CREATE INDEX records_by_layout ON records(project_id, layout_id);
-- Upload addresses handed out and not used yet; what to do once the bytes arrive.
CREATE TABLE uploads (
  secret_hash TEXT PRIMARY KEY,
  length INTEGER NOT NULL,
  content_type TEXT NOT NULL,
  target TEXT NOT NULL
);
-- Uploaded files; their bytes are files/<id>.
CREATE TABLE files (
  id TEXT PRIMARY KEY,
  content_type TEXT NOT NULL,
  length INTEGER NOT NULL
);
`;

const hashOf = (secret) => crypto.createHash('sha256').update(secret, 'utf8').digest('hex');
const emailKey = (email) => email.toLowerCase();

class StoreError extends Error {}

// Everyone's projects and sessions are in the folder: the database, its
// journals and the uploaded files are readable by the server's user only, also
// when an earlier run (or another umask) made them wider. Files made later
// (the journals appear with the first write) follow the umask.
function ownerOnly(where, filesDir) {
  process.umask(0o077);
  fs.chmodSync(filesDir, 0o700);
  for (const name of [DATABASE_FILE, `${DATABASE_FILE}-wal`, `${DATABASE_FILE}-shm`]) {
    const file = path.join(where, name);
    if (fs.existsSync(file)) fs.chmodSync(file, 0o600);
  }
  for (const name of fs.readdirSync(filesDir)) fs.chmodSync(path.join(filesDir, name), 0o600);
}

// Opens the store in `dataDir`, or in memory with a temporary files folder
// (removed at exit) when `dataDir` is empty. Throws a StoreError naming the
// folder when it cannot be used.
function open(dataDir) {
  // The native module loads here, so a failed build is not blamed on the folder.
  new Database(':memory:').close();
  const where = dataDir ? path.resolve(dataDir) : null;
  let db;
  let filesDir;
  try {
    if (where) {
      filesDir = path.join(where, 'files');
      fs.mkdirSync(filesDir, { recursive: true, mode: 0o700 });
      ownerOnly(where, filesDir);
      db = new Database(path.join(where, DATABASE_FILE));
      // One server per folder: the lock is held from the first write until exit.
      db.pragma('locking_mode = EXCLUSIVE');
      if (db.pragma('journal_mode = WAL', { simple: true }) !== 'wal') throw new Error('WAL mode is not available');
      db.pragma('synchronous = FULL');
    } else {
      filesDir = fs.mkdtempSync(path.join(os.tmpdir(), 'framewright-server-'));
      process.on('exit', () => fs.rmSync(filesDir, { recursive: true, force: true }));
      db = new Database(':memory:');
    }
    db.pragma('foreign_keys = ON');
    const version = db.pragma('user_version', { simple: true });
    if (version > SCHEMA_VERSION) {
      throw new StoreError(`its database has schema version ${version}, newer than this server's ${SCHEMA_VERSION}; `
        + 'run a newer server on it');
    }
    db.transaction(() => {
      if (version === 0) db.exec(SCHEMA);
      db.pragma(`user_version = ${SCHEMA_VERSION}`);
    }).immediate();
    removeStrayFiles(db, filesDir);
  } catch (e) {
    if (db) db.close();
    throw new StoreError(`The data folder ${where ?? '(in memory)'} cannot be used: ${e.message}`);
  }
  return createStore(db, filesDir, where);
}

// A file written before a crash that kept its record from being committed.
function removeStrayFiles(db, filesDir) {
  const known = db.prepare('SELECT 1 FROM files WHERE id = ?').pluck();
  for (const name of fs.readdirSync(filesDir)) {
    if (name.endsWith('.part') || !known.get(name)) fs.rmSync(path.join(filesDir, name), { force: true });
  }
}

function createStore(db, filesDir, where) {
  const parse = (row) => (row ? JSON.parse(row.record) : undefined);
  const q = (sql) => db.prepare(sql);

  const s = {
    user: q('SELECT record FROM users WHERE id = ?'),
    userByEmail: q('SELECT record FROM users WHERE email_key = ?'),
    putUser: q(`INSERT INTO users (id, email_key, record) VALUES (?, ?, ?)
                ON CONFLICT(id) DO UPDATE SET email_key = excluded.email_key, record = excluded.record`),
    deleteUser: q('DELETE FROM users WHERE id = ?'),

    session: q('SELECT token_hash, expires_at, record FROM sessions WHERE token_hash = ?'),
    putSession: q('INSERT INTO sessions (token_hash, id, user_id, expires_at, record) VALUES (?, ?, ?, ?, ?)'),
    sessionsOf: q('SELECT token_hash, expires_at, record FROM sessions WHERE user_id = ? ORDER BY rowid'),
    deleteSession: q('DELETE FROM sessions WHERE token_hash = ?'),

    link: q('SELECT purpose, expires_at, details FROM links WHERE secret_hash = ?'),
    putLink: q('INSERT INTO links (secret_hash, purpose, expires_at, details) VALUES (?, ?, ?, ?)'),
    deleteLink: q('DELETE FROM links WHERE secret_hash = ?'),
    deleteExpiredLinks: q('DELETE FROM links WHERE expires_at <= ?'),

    project: q('SELECT record FROM projects WHERE id = ?'),
    putProject: q('INSERT INTO projects (id, record) VALUES (?, ?) ON CONFLICT(id) DO UPDATE SET record = excluded.record'),
    deleteProject: q('DELETE FROM projects WHERE id = ?'),
    members: q('SELECT record FROM members WHERE project_id = ? ORDER BY rowid'),
    putMember: q(`INSERT INTO members (id, project_id, user_id, email_key, record) VALUES (?, ?, ?, ?, ?)
                  ON CONFLICT(id) DO UPDATE SET user_id = excluded.user_id, email_key = excluded.email_key,
                  record = excluded.record`),
    dropMembers: q('DELETE FROM members WHERE project_id = ? AND id NOT IN (SELECT value FROM json_each(?))'),
    projectsOf: q(`SELECT p.id FROM projects p WHERE EXISTS (SELECT 1 FROM members m WHERE m.project_id = p.id
                   AND (m.user_id = ? OR (m.user_id IS NULL AND m.email_key = ?))) ORDER BY p.rowid`),
    projectsWithUser: q(`SELECT p.id FROM projects p WHERE EXISTS (SELECT 1 FROM members m WHERE m.project_id = p.id
                         AND m.user_id = ?) ORDER BY p.rowid`),

    records: q('SELECT kind, record FROM records WHERE project_id = ? ORDER BY rowid'),
    hasRecord: q('SELECT 1 FROM records WHERE project_id = ? AND kind = ? AND id = ?').pluck(),
    layoutOwner: q("SELECT project_id FROM records WHERE kind = 'layout' AND id = ?").pluck(),
    layoutsOf: q("SELECT id FROM records WHERE project_id = ? AND kind = 'layout'").pluck(),
    putRecord: q(`INSERT INTO records (project_id, kind, id, layout_id, record) VALUES (?, ?, ?, ?, ?)
                  ON CONFLICT(project_id, kind, id) DO UPDATE SET layout_id = excluded.layout_id, record = excluded.record`),
    deleteRecord: q('DELETE FROM records WHERE project_id = ? AND kind = ? AND id = ?'),
    deleteLayoutContent: q(`DELETE FROM records WHERE project_id = ? AND layout_id = ? AND kind != 'layout'
                            RETURNING kind, id`),

    upload: q('SELECT length, content_type, target FROM uploads WHERE secret_hash = ?'),
    putUpload: q('INSERT INTO uploads (secret_hash, length, content_type, target) VALUES (?, ?, ?, ?)'),
    deleteUpload: q('DELETE FROM uploads WHERE secret_hash = ?'),
    file: q('SELECT content_type, length FROM files WHERE id = ?'),
    putFile: q('INSERT INTO files (id, content_type, length) VALUES (?, ?, ?)'),
  };

  const sessionOut = (row, token) => ({ ...JSON.parse(row.record), token });

  return {
    db,
    where,
    filesDir,
    hashOf,
    // Runs `fn` in one write transaction: all of it is committed, or none.
    transaction: (fn) => db.transaction(fn).immediate(),
    close: () => db.close(),

    user: (id) => parse(s.user.get(id)),
    userByEmail: (email) => (typeof email === 'string' ? parse(s.userByEmail.get(emailKey(email))) : undefined),
    putUser: (u) => s.putUser.run(u.id, emailKey(u.email), JSON.stringify(u)),
    deleteUser: (id) => s.deleteUser.run(id),

    // The session of a bearer token, with that token in it; expired ones are gone.
    session(token) {
      const hash = hashOf(token);
      const row = s.session.get(hash);
      if (!row) return null;
      if (row.expires_at <= Date.now()) {
        s.deleteSession.run(hash);
        return null;
      }
      return sessionOut(row, token);
    },
    sessionHash: hashOf,
    putSession: (session) => {
      const { token, ...rest } = session;
      s.putSession.run(hashOf(token), session.id, session.userId, Date.parse(session.expiresAt),
        JSON.stringify({ ...rest, token: null }));
    },
    // A user's sessions; each carries `token` from `tokenOf(hash)`.
    sessionsOf: (userId, tokenOf) => s.sessionsOf.all(userId).filter((r) => r.expires_at > Date.now())
      .map((r) => sessionOut(r, tokenOf(r.token_hash))),
    sessionByHash: (hash) => {
      const row = s.session.get(hash);
      return row ? { hash, ...JSON.parse(row.record) } : null;
    },
    deleteSession: (hash) => s.deleteSession.run(hash),

    putLink: (secret, purpose, expiresAt, details) =>
      s.putLink.run(hashOf(secret), purpose, expiresAt, JSON.stringify(details)),
    // The link of a secret, removed as it is read; null when there is none.
    takeLink(secret) {
      const hash = hashOf(secret);
      const row = s.link.get(hash);
      if (!row) return null;
      s.deleteLink.run(hash);
      return { purpose: row.purpose, expires: row.expires_at, ...JSON.parse(row.details) };
    },
    deleteExpiredLinks: () => s.deleteExpiredLinks.run(Date.now()),

    // A project with its members (invitations included) in the order they came.
    project(id) {
      const p = parse(s.project.get(id));
      if (!p) return undefined;
      p.members = s.members.all(id).map(parse);
      return p;
    },
    putProject(p) {
      s.putProject.run(p.id, JSON.stringify({ ...p, members: [] }));
      for (const m of p.members) s.putMember.run(m.id, p.id, m.userId, emailKey(m.email), JSON.stringify(m));
      s.dropMembers.run(p.id, JSON.stringify(p.members.map((m) => m.id)));
    },
    deleteProject: (id) => s.deleteProject.run(id),
    projectIdsOf: (user) => s.projectsOf.pluck().all(user.id, emailKey(user.email)),
    projectIdsWithUser: (userId) => s.projectsWithUser.pluck().all(userId),

    records: (projectId) => s.records.all(projectId).map((r) => ({ kind: r.kind, record: JSON.parse(r.record) })),
    hasRecord: (projectId, kind, id) => s.hasRecord.get(projectId, kind, id) === 1,
    layoutOwner: (id) => s.layoutOwner.get(id),
    layoutsOf: (projectId) => s.layoutsOf.all(projectId),
    putRecord: (projectId, kind, record) =>
      s.putRecord.run(projectId, kind, record.id, kind === 'layout' ? record.id : record.layoutId, JSON.stringify(record)),
    deleteRecord: (projectId, kind, id) => s.deleteRecord.run(projectId, kind, id),
    deleteLayoutContent: (projectId, layoutId) => s.deleteLayoutContent.all(projectId, layoutId),

    putUpload: (secret, length, contentType, target) =>
      s.putUpload.run(hashOf(secret), length, contentType, JSON.stringify(target)),
    upload(secret) {
      const row = s.upload.get(hashOf(secret));
      return row ? { length: row.length, contentType: row.content_type, target: JSON.parse(row.target) } : null;
    },
    deleteUpload: (secret) => s.deleteUpload.run(hashOf(secret)),
    file: (id) => {
      const row = s.file.get(id);
      return row ? { contentType: row.content_type, length: row.length, path: path.join(filesDir, id) } : null;
    },
    // Puts the bytes on disk (synced, under their final name only once whole)
    // before the caller's transaction records them: a crash in between leaves
    // a file without a record, which the next start removes.
    writeFile(id, bytes) {
      const part = path.join(filesDir, `${id}.part`);
      const fd = fs.openSync(part, 'w', 0o600);
      try {
        fs.writeSync(fd, bytes);
        fs.fsyncSync(fd);
      } finally {
        fs.closeSync(fd);
      }
      fs.renameSync(part, path.join(filesDir, id));
      const dir = fs.openSync(filesDir, 'r');
      try { fs.fsyncSync(dir); } finally { fs.closeSync(dir); }
    },
    removeFile: (id) => fs.rmSync(path.join(filesDir, id), { force: true }),
    recordFile: (id, contentType, length) => s.putFile.run(id, contentType, length),
  };
}

module.exports = { open, StoreError, SCHEMA_VERSION, DATABASE_FILE };
