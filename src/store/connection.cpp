/*
 * Opens a SQLite file, brings it to the program's schema, and runs reads and writes over tables
 * described at run time. Opening first narrows access to the file, then compares the version
 * stored in it: an unreadable file is set aside, and one of another version is deleted and built
 * anew. Inserts and upserts check their values unless told that this is done, build SQL from the
 * columns present, bind in the same order and report the touched table. Prepared statements are
 * kept between calls and must be dropped before the database they belong to.
 */
#include "store/connection.hpp"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <sqlite3.h>

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Transaction.h>

#include <fcntl.h>
#include <unistd.h>

namespace store {

// Adds the changes that foreign keys set off, using a list of changes still to follow. If b
// cascades from a, and c is set to null by b, then a delete in a adds a delete in b and an update
// in c.
std::set<TableChange> Schema::expand(std::set<TableChange> changes) const {
    std::vector<TableChange> pending(changes.begin(), changes.end());
    while (!pending.empty()) {
        const TableChange change = pending.back();
        pending.pop_back();
        // An update reached through SetNull joins the result but leads no further.
        if (change.kind != Change::Delete) continue;
        for (const TableBase* table : tables) {
            for (const ColumnInfo& column : table->columns()) {
                if (!column.references || column.references->table != change.table) continue;
                std::optional<TableChange> reached;
                if (column.references->onDelete == OnDelete::Cascade) reached = TableChange{table->name(), Change::Delete};
                if (column.references->onDelete == OnDelete::SetNull) reached = TableChange{table->name(), Change::Update};
                // A change already in the set is not queued again, which ends the walk when tables
                // refer to each other in a circle.
                if (reached && changes.insert(*reached).second) pending.push_back(*reached);
            }
        }
    }
    return changes;
}

std::set<std::string> Schema::tableNames(const std::set<TableChange>& changes) const {
    std::set<std::string> names;
    for (const auto& c : changes) names.insert(c.table);
    return names;
}

namespace {

// The stores hold the user's projects and sealed sessions: only their owner
// may read them. SQLite makes new files readable by everyone and gives its
// journals the database file's mode, so the file is made here first, and an
// older file (or a journal left beside it) is narrowed.
void keepToOwner(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    // Errors here are passed over; a folder or file that could not be made shows up when the
    // database is opened.
    std::error_code ignored;
    std::vector<fs::path> made;  // the folders this creates, outermost last
    // The missing folders are listed before they are created, because afterwards new and old ones
    // look alike. Folders that already existed keep their permissions.
    for (fs::path dir = file.parent_path(); !dir.empty() && !fs::exists(dir, ignored); dir = dir.parent_path()) {
        made.push_back(dir);
        // The root is its own parent, so without this the walk could go on forever.
        if (dir == dir.parent_path()) break;
    }
    fs::create_directories(file.parent_path(), ignored);
    for (const fs::path& dir : made) fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ignored);
    // There is no O_TRUNC, so an existing database keeps its content; the mode 0600 applies only
    // to a file created here.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        fs::path path = file;
        path += suffix;
        if (fs::exists(path, ignored))
            fs::permissions(path, fs::perms::group_all | fs::perms::others_all, fs::perm_options::remove, ignored);
    }
}


// Text is bound without a copy, so SQLite reads the caller's string while the statement runs. The
// value must stay alive and unchanged until then, and the next use must bind again or clear before
// it steps.
void bindValue(SQLite::Statement& statement, int index, const SqlValue& value) {
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::nullptr_t>) statement.bind(index);
            else if constexpr (std::is_same_v<V, std::string>) statement.bindNoCopy(index, v);
            else statement.bind(index, v);
        },
        value);
}

void bindAll(SQLite::Statement& statement, const std::vector<SqlValue>& binds) {
    // SQLite numbers its parameters from 1.
    int index = 1;
    for (const SqlValue& value : binds) bindValue(statement, index++, value);
}

// Resets a cached statement when its use ends, also on an exception.
struct ResetGuard {
    SQLite::Statement& statement;
    ~ResetGuard() {
        // After a failed step, reset reports that same error again. Letting it leave the
        // destructor would end the program while the first exception is still on its way.
        try {
            statement.reset();
        } catch (...) {
        }
    }
};

bool isNotADatabase(const SQLite::Exception& e) {
    // Extended codes keep the primary code in their low byte: 267 & 0xff is 11, SQLITE_CORRUPT.
    const int code = e.getErrorCode() & 0xff;
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

void removeFile(const std::filesystem::path& file) {
    std::error_code ignored;
    // The journals go with the database, since SQLite could otherwise apply an old one to a new
    // file of the same name.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        std::filesystem::remove(file.string() + suffix, ignored);
}

}  // namespace

std::vector<SqlValue> readRow(SQLite::Statement& statement) {
    const int count = statement.getColumnCount();
    std::vector<SqlValue> values;
    values.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        SQLite::Column column = statement.getColumn(i);
        // The type is that of the stored value in this row, not the column's declared one. Text
        // and blobs both take the default branch and become strings.
        switch (column.getType()) {
            case SQLITE_INTEGER: values.emplace_back(column.getInt64()); break;
            case SQLITE_FLOAT: values.emplace_back(column.getDouble()); break;
            case SQLITE_NULL: values.emplace_back(nullptr); break;
            default: values.emplace_back(column.getString()); break;
        }
    }
    return values;
}

Connection::Connection(std::filesystem::path file, const Schema& schema) : file_(std::move(file)), schema_(schema) {
    try {
        openFile();
        bringToSchema();
    } catch (const SQLite::Exception& e) {
        // Other errors, such as a locked file, go to the caller, so a readable database is not set
        // aside because of them.
        if (!isNotADatabase(e)) throw;
        const auto aside = file_.string() + ".broken-" + std::to_string(QDateTime::currentMSecsSinceEpoch());
        qWarning("store: %s is not a readable database (%s); moved it to %s and started a new one",
                 file_.string().c_str(), e.what(), aside.c_str());
        // Statements are finalized before the connection they were prepared on is closed.
        forgetStatements();
        db_.reset();
        std::error_code renameError;
        std::filesystem::rename(file_, aside, renameError);
        // If the file cannot be renamed it is deleted, because the second opening has to start
        // from an empty place. An error in that second attempt reaches the caller.
        if (renameError) removeFile(file_);
        openFile();
        bringToSchema();
    }
}

Connection::Connection(std::filesystem::path file, const Schema& schema, ReadOnly)
    : file_(std::move(file)), schema_(schema) {
    // Neither creates the file nor touches its permissions or schema; a missing file throws.
    db_ = std::make_unique<SQLite::Database>(file_.string(), SQLite::OPEN_READONLY);
}

void Connection::forgetStatements() {
    // Both pointers lead into insertShapes_, so they are cleared together with it.
    lastShapeKey_ = nullptr;
    lastShape_ = nullptr;
    insertShapes_.clear();
    statements_.clear();
}

void Connection::openFile() {
    keepToOwner(file_);
    db_ = std::make_unique<SQLite::Database>(file_.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // SQLite keeps this setting per connection, not in the file, so it is set at each opening.
    // Cascades depend on it.
    db_->exec("PRAGMA foreign_keys = ON;");
}

void Connection::bringToSchema() {
    // A new file has version 0, which stands for "no tables yet". With 3 in the file and 4 in the
    // schema, the file is deleted, opened again and treated as 0. The schema's own version must
    // therefore not be 0, or its create statements would run at each opening.
    int version = db_->execAndGet("PRAGMA user_version;").getInt();
    if (version != 0 && version != schema_.version) {
        qInfo("store: %s has schema version %d, not %d; recreating it", file_.string().c_str(), version,
              schema_.version);
        forgetStatements();
        db_.reset();
        removeFile(file_);
        openFile();
        version = 0;
    }
    if (version == 0 || !schema_.indexes.empty()) {
        // The version is written in the same transaction as the tables, so an interrupted creation
        // rolls back to 0 and the next opening starts over.
        SQLite::Transaction transaction(*db_);
        if (version == 0)
            for (const TableBase* table : schema_.tables) db_->exec(table->createSql());
        // Runs at each opening, also for a current file, so these statements must accept an index
        // that already exists.
        for (const std::string& index : schema_.indexes) db_->exec(index);
        if (version == 0) db_->exec("PRAGMA user_version = " + std::to_string(schema_.version) + ";");
        transaction.commit();
    }
}

// Statements are cached by their exact SQL text. Two uses of one text must not overlap, since the
// second would reset the first.
SQLite::Statement& Connection::prepare(const std::string& sql, const std::vector<SqlValue>& binds) {
    auto it = statements_.find(sql);
    if (it == statements_.end()) it = statements_.emplace(sql, std::make_unique<SQLite::Statement>(*db_, sql)).first;
    SQLite::Statement& statement = *it->second;
    // SQLite refuses to bind to a statement that is still being stepped, and clearing drops
    // pointers to texts of the previous use.
    statement.reset();
    statement.clearBindings();
    bindAll(statement, binds);
    return statement;
}

std::vector<std::vector<SqlValue>> Connection::rows(const std::string& sql, const std::vector<SqlValue>& binds) {
    SQLite::Statement& statement = prepare(sql, binds);
    // Rows are copied out before this resets the statement; left unreset, a read could keep its
    // lock on the database.
    ResetGuard guard{statement};
    std::vector<std::vector<SqlValue>> out;
    while (statement.executeStep()) out.push_back(readRow(statement));
    return out;
}

int Connection::execute(const std::string& sql, const std::vector<SqlValue>& binds) {
    SQLite::Statement& statement = prepare(sql, binds);
    ResetGuard guard{statement};
    return statement.exec();
}

std::int64_t Connection::lastInsertRowid() const { return db_->getLastInsertRowid(); }

void Connection::validate(const TableBase& table, std::span<const std::optional<SqlValue>> values,
                          const std::optional<std::int64_t>& rowid, bool forInsert) const {
    // Runs before any SQL, so a rejected record changes nothing.
    const auto issues = table.check(values, forInsert);
    if (!issues.empty()) throw IntegrityError(table.integrityMessage(values, rowid, issues));
}

Connection::InsertShape& Connection::insertShape(const TableBase& table,
                                                std::span<const std::optional<SqlValue>> values, bool withRowid,
                                                bool upsert) {
    const auto& columns = table.columns();
    const auto isPresent = [&](std::size_t i) { return i < values.size() && values[i].has_value(); };
    // Records of one shape often follow each other; comparing with the last key avoids building a
    // vector and searching the map. The pointers need map entries to stay in place when others are
    // added.
    if (lastShapeKey_) {
        const auto& [lastTable, lastPresent, lastWithRowid, lastUpsert] = *lastShapeKey_;
        bool same = lastTable == &table && lastWithRowid == withRowid && lastUpsert == upsert;
        for (std::size_t i = 0; same && i < columns.size(); ++i) same = lastPresent[i] == isPresent(i);
        if (same) return *lastShape_;
    }
    std::vector<bool> present(columns.size(), false);
    for (std::size_t i = 0; i < columns.size(); ++i) present[i] = isPresent(i);
    auto [it, added] = insertShapes_.try_emplace(ShapeKey{&table, std::move(present), withRowid, upsert});
    lastShapeKey_ = &it->first;
    lastShape_ = &it->second;
    if (!added) return it->second;
    std::string names;
    std::string marks;
    std::string updates;
    // Values may be shorter than the columns; those left over count as absent. An upsert of id,
    // the key, and name gives, quotes aside, INSERT INTO t (id, name) VALUES (?, ?) ON CONFLICT
    // (id) DO UPDATE SET name = excluded.name.
    for (std::size_t i = 0; i < columns.size() && i < values.size(); ++i) {
        if (!values[i]) continue;
        const std::string quoted = quoteIdentifier(columns[i].name);
        if (!names.empty()) {
            names += ", ";
            marks += ", ";
        }
        names += quoted;
        marks += "?";
        if (upsert && !columns[i].primaryKey) {
            if (!updates.empty()) updates += ", ";
            updates += quoted + " = excluded." + quoted;
        }
    }
    // The rowid takes the last mark, and bindRecord binds it last to match.
    if (withRowid) {
        if (!names.empty()) {
            names += ", ";
            marks += ", ";
        }
        names += "\"rowid\"";
        marks += "?";
        if (upsert) updates += std::string(updates.empty() ? "" : ", ") + "\"rowid\" = excluded.\"rowid\"";
    }
    std::string sql = "INSERT INTO " + table.quotedName() +
                      (names.empty() ? std::string(" DEFAULT VALUES") : " (" + names + ") VALUES (" + marks + ")");
    if (upsert) {
        std::string keys;
        for (std::size_t k : table.primaryKey()) keys += (keys.empty() ? "" : ", ") + quoteIdentifier(columns[k].name);
        // When only key columns are present there is nothing to update, so an existing row stays
        // as it is.
        sql += " ON CONFLICT (" + keys + ")" + (updates.empty() ? " DO NOTHING" : " DO UPDATE SET " + updates);
    }
    it->second.sql = sql + ";";
    return it->second;
}

SQLite::Statement& Connection::bindRecord(const TableBase& table, std::span<const std::optional<SqlValue>> values,
                                          const std::optional<std::int64_t>& rowid, bool upsert) {
    const bool withRowid = rowid.has_value() && table.hasRowid();
    InsertShape& shape = insertShape(table, values, withRowid, upsert);
    if (!shape.statement) shape.statement = std::make_unique<SQLite::Statement>(*db_, shape.sql);
    // Reset after its last use, and every parameter is bound here: no reset
    // and no clearing of bindings first.
    SQLite::Statement& statement = *shape.statement;
    // Follows the order of the marks in insertShape. A present value beyond the table's columns
    // would have no mark, so callers must not pass one.
    int index = 1;
    for (const auto& value : values)
        if (value) bindValue(statement, index++, *value);
    if (withRowid) statement.bind(index, *rowid);
    return statement;
}

void Connection::upsertValues(const TableBase& table, std::span<const std::optional<SqlValue>> values,
                              const std::optional<std::int64_t>& rowid, bool checked) {
    if (!checked) validate(table, values, rowid, true);
    SQLite::Statement& statement = bindRecord(table, values, rowid, true);
    ResetGuard guard{statement};
    // Nothing is reported when DO NOTHING left the row alone. A row that was updated is still
    // reported as an insert.
    if (statement.exec() > 0) touchedTable(table, Change::Insert);
}

void Connection::upsertWithUpdate(const TableBase& table, std::span<const std::optional<SqlValue>> values,
                                  const std::optional<std::int64_t>& rowid,
                                  std::span<const std::optional<SqlValue>> update, bool checked) {
    if (!checked) {
        validate(table, values, rowid, true);
        validate(table, update, std::nullopt, false);
    }
    const bool withRowid = rowid.has_value() && table.hasRowid();
    // Built without the upsert part, because this method adds its own conflict clause, whose new
    // values may differ from the inserted ones.
    std::string sql = insertSql(table, values, withRowid, false);
    sql.pop_back();  // the ";"
    std::string keys;
    for (std::size_t k : table.primaryKey()) keys += (keys.empty() ? "" : ", ") + quoteIdentifier(table.columns()[k].name);
    std::string sets;
    for (std::size_t i = 0; i < table.columns().size() && i < update.size(); ++i)
        if (update[i]) sets += (sets.empty() ? "" : ", ") + quoteIdentifier(table.columns()[i].name) + " = ?";
    sql += " ON CONFLICT (" + keys + ")" + (sets.empty() ? " DO NOTHING;" : " DO UPDATE SET " + sets + ";");
    SQLite::Statement& statement = prepare(sql);
    ResetGuard guard{statement};
    // Parameters run through the inserted values, the rowid, then the update: with two values, a
    // rowid and one update they are 1 and 2, 3, and 4.
    int index = 1;
    for (const auto& value : values)
        if (value) bindValue(statement, index++, *value);
    if (withRowid) statement.bind(index++, *rowid);
    for (const auto& value : update)
        if (value) bindValue(statement, index++, *value);
    if (statement.exec() > 0) touchedTable(table, Change::Insert);
}

std::int64_t Connection::insertValues(const TableBase& table, std::span<const std::optional<SqlValue>> values,
                                      const std::optional<std::int64_t>& rowid, bool checked) {
    if (!checked) validate(table, values, rowid, true);
    SQLite::Statement& statement = bindRecord(table, values, rowid, false);
    ResetGuard guard{statement};
    statement.exec();
    touchedTable(table, Change::Insert);
    // For a table without a rowid SQLite leaves this number alone, so it then belongs to an
    // earlier insert.
    return db_->getLastInsertRowid();
}

int Connection::updateValues(const TableBase& table, std::span<const std::optional<SqlValue>> values,
                             const std::optional<Expr>& where) {
    validate(table, values, std::nullopt, false);
    std::string sets;
    std::vector<SqlValue> binds;
    for (std::size_t i = 0; i < table.columns().size() && i < values.size(); ++i) {
        if (!values[i]) continue;
        sets += (sets.empty() ? "" : ", ") + quoteIdentifier(table.columns()[i].name) + " = ?";
        binds.push_back(*values[i]);
    }
    // An UPDATE with an empty SET is not valid SQL, so it counts as no change.
    if (sets.empty()) return 0;
    std::string sql = "UPDATE " + table.quotedName() + " SET " + sets;
    if (where) {
        sql += " WHERE " + where->sql;
        // The condition's values come after those of SET, as their marks do in the text.
        binds.insert(binds.end(), where->binds.begin(), where->binds.end());
    }
    const int changed = execute(sql + ";", binds);
    if (changed > 0) touchedTable(table, Change::Update);
    return changed;
}

// Without a condition this deletes all rows of the table. The count leaves out rows that foreign
// keys remove in other tables.
int Connection::remove(const TableBase& table, const std::optional<Expr>& where) {
    std::string sql = "DELETE FROM " + table.quotedName();
    if (where) sql += " WHERE " + where->sql;
    const int removed = execute(sql + ";", where ? where->binds : std::vector<SqlValue>{});
    if (removed > 0) touchedTable(table, Change::Delete);
    return removed;
}

}  // namespace store
