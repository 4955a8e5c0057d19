#pragma once
// The UI side of a database. Every database runs on a worker thread of its own
// that owns the one connection; the UI thread hands it jobs and awaits their
// results (QCoro). Openers of the same database name within the process share
// one Database and so one worker and connection. The file opens lazily, with
// the first job.
//
// Every write announces the tables it changed, with the tables its deletes
// reach through cascading foreign keys; watches re-run their query on such an
// announcement and emit only when the result differs from the last one.

#include "store/connection.hpp"
#include "store/table.hpp"

#include "sprig/result.hpp"
#include "sprig/stream.hpp"

#include <QCoreApplication>
#include <QMetaObject>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace store {

// FRAMEWRIGHT_DATA_DIR when set (tests), else the user's documents directory.
std::filesystem::path dataDirectory();

class Worker;

// A read-only connection to the stored file of `schema`, on the calling
// thread, for what must be known before a worker has opened the store: it
// creates and changes nothing. Null when there is no file, or it is of
// another schema version, or it cannot be read. `schema` must outlive it.
std::unique_ptr<Connection> openForReading(const Schema& schema);

// Writes that run in one transaction: all of them or none. Records are checked
// as they are added, so a refused record stops the batch before any SQL runs.
class Batch {
public:
    template <typename Row>
    Batch& upsert(const Table<Row>& table, Insert<Row> record) {
        check(table, record.values(), record.rowid(), true);
        steps_.emplace_back(Write{Write::Kind::Upsert, &table, keep(std::move(record.values_)), record.rowid(), {}});
        return *this;
    }
    template <typename Row>
    Batch& upsert(const Table<Row>& table, Insert<Row> record, Insert<Row> update) {
        check(table, record.values(), record.rowid(), true);
        check(table, update.values(), std::nullopt, false);
        steps_.emplace_back(Write{Write::Kind::UpsertWithUpdate, &table, keep(std::move(record.values_)),
                                  record.rowid(), keep(std::move(update.values_))});
        return *this;
    }
    template <typename Row>
    Batch& insert(const Table<Row>& table, Insert<Row> record) {
        check(table, record.values(), record.rowid(), true);
        steps_.emplace_back(Write{Write::Kind::Insert, &table, keep(std::move(record.values_)), record.rowid(), {}});
        return *this;
    }
    template <typename Row>
    Batch& update(const Table<Row>& table, Insert<Row> changes, std::optional<Expr> where) {
        check(table, changes.values(), changes.rowid(), false);
        steps_.emplace_back([&table, changes = std::move(changes), where = std::move(where)](Connection& c) {
            c.update(table, changes, where);
        });
        return *this;
    }
    Batch& remove(const TableBase& table, std::optional<Expr> where = std::nullopt);
    Batch& custom(std::function<void(Connection&)> step);
    // Foreign keys are checked when the batch commits, not at each write, so
    // records that refer to each other may come in any order.
    Batch& deferForeignKeys() {
        deferForeignKeys_ = true;
        return *this;
    }

    std::size_t size() const { return steps_.size(); }
    const std::optional<std::string>& failure() const { return failure_; }

private:
    friend class Database;
    // A record write kept as data, not as a closure, its values in the
    // batch's blocks: batches of thousands of rows are common, and a row then
    // costs no allocation of its own, nor a free of one on the UI thread.
    using Block = std::vector<std::optional<SqlValue>>;
    // Where a record's values are: by position, so that a copied batch reads its own.
    struct Slice {
        std::size_t block = 0;
        std::size_t start = 0;
        std::size_t size = 0;
        std::span<const std::optional<SqlValue>> in(const std::vector<Block>& blocks) const {
            if (size == 0) return {};
            return std::span(blocks[block]).subspan(start, size);
        }
    };
    struct Write {
        enum class Kind { Upsert, UpsertWithUpdate, Insert };
        Kind kind;
        const TableBase* table;
        Slice values;
        std::optional<std::int64_t> rowid;
        Slice update;
    };
    using Step = std::variant<Write, std::function<void(Connection&)>>;

    void check(const TableBase& table, std::span<const std::optional<SqlValue>> values,
               const std::optional<std::int64_t>& rowid, bool forInsert);
    // Moves a record's values to the end of the last block; a block never
    // grows past its reserve, so filling one moves nothing kept before.
    Slice keep(std::vector<std::optional<SqlValue>>&& values);
    static void run(const Step& step, const std::vector<Block>& blocks, Connection& c);

    std::vector<Step> steps_;
    std::vector<Block> blocks_;
    std::optional<std::string> failure_;
    bool deferForeignKeys_ = false;
};

class Database : public std::enable_shared_from_this<Database> {
    struct Key {};

public:
    // The database of this name in the data directory, opening it unless an
    // opener in the process has that file open.
    static std::shared_ptr<Database> open(Schema schema);
    Database(Key, Schema schema, std::filesystem::path file);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const Schema& schema() const { return *schema_; }
    const std::filesystem::path& file() const { return file_; }

    // Runs `job` on the worker and calls `done` on the UI thread with its result.
    template <typename T>
    void submit(std::function<T(Connection&)> job, std::function<void(sprig::Result<T>)> done);

    // Awaits `job` on the worker. Its writes are announced before the caller resumes.
    template <typename F, typename R = std::invoke_result_t<F&, Connection&>>
    QCoro::Task<sprig::Result<R>> run(F job);

    template <typename Row>
    QCoro::Task<sprig::Result<std::vector<Row>>> select(Query<Row> query) {
        return run([query = std::move(query)](Connection& c) { return c.select(query); });
    }
    // None for no row; more than one row fails.
    template <typename Row>
    QCoro::Task<sprig::Result<std::optional<Row>>> selectSingle(Query<Row> query) {
        return run([query = std::move(query)](Connection& c) { return single(c.select(query)); });
    }
    // INSERT ... ON CONFLICT (key) DO UPDATE SET the present columns.
    template <typename Row>
    QCoro::Task<sprig::Result<void>> upsert(const Table<Row>& table, Insert<Row> record) {
        return run([&table, record = std::move(record)](Connection& c) { c.upsert(table, record); });
    }
    template <typename Row>
    QCoro::Task<sprig::Result<void>> upsert(const Table<Row>& table, Insert<Row> record, Insert<Row> update) {
        return run([&table, record = std::move(record), update = std::move(update)](Connection& c) {
            c.upsert(table, record, update);
        });
    }
    template <typename Row>
    QCoro::Task<sprig::Result<std::int64_t>> insert(const Table<Row>& table, Insert<Row> record) {
        return run([&table, record = std::move(record)](Connection& c) { return c.insert(table, record); });
    }
    template <typename Row>
    QCoro::Task<sprig::Result<int>> update(const Table<Row>& table, Insert<Row> changes, std::optional<Expr> where) {
        return run([&table, changes = std::move(changes), where = std::move(where)](Connection& c) {
            return c.update(table, changes, where);
        });
    }
    QCoro::Task<sprig::Result<int>> remove(const TableBase& table, std::optional<Expr> where = std::nullopt);
    QCoro::Task<sprig::Result<void>> batch(Batch batch);

    // Whether a watch passes on a run whose result equals the previous one.
    enum class Repeats { skip, deliver };

    // The result of `job` now and again after each write to one of `tables`,
    // whenever it differs from the previous result (or after every run, with
    // `Repeats::deliver`). Writes that come while a run is on the worker are
    // answered by one further run. A failed run is an error on the stream; the
    // next announcement runs it again.
    template <typename T>
    sprig::Stream<T> watchJob(std::vector<std::string> tables, std::function<T(Connection&)> job,
                              Repeats repeats = Repeats::skip);

    template <typename Row>
    sprig::Stream<std::vector<Row>> watch(Query<Row> query) {
        auto tables = query.tables();
        return watchJob<std::vector<Row>>(std::move(tables),
                                          [query = std::move(query)](Connection& c) { return c.select(query); });
    }
    template <typename Row>
    sprig::Stream<std::optional<Row>> watchSingle(Query<Row> query) {
        auto tables = query.tables();
        return watchJob<std::optional<Row>>(
            std::move(tables), [query = std::move(query)](Connection& c) { return single(c.select(query)); });
    }

    // The names of the tables each write changed, cascades included.
    sprig::Stream<std::set<std::string>> updates() const { return updates_.stream(); }

private:
    template <typename Row>
    static std::optional<Row> single(std::vector<Row> rows) {
        if (rows.size() > 1) throw std::runtime_error("Expected at most one row, got " + std::to_string(rows.size()));
        if (rows.empty()) return std::nullopt;
        return std::move(rows.front());
    }
    void post(std::function<void(Connection&)> work, std::function<void(std::exception_ptr)> failed);
    static void deliver(std::function<void()> fn);
    void announce(const std::set<std::string>& tables) {
        if (!tables.empty()) updates_.add(tables);
    }

    std::unique_ptr<const Schema> schema_;
    std::filesystem::path file_;
    sprig::Subject<std::set<std::string>> updates_;
    std::unique_ptr<Worker> worker_;
};

template <typename T>
void Database::submit(std::function<T(Connection&)> job, std::function<void(sprig::Result<T>)> done) {
    std::weak_ptr<Database> weak = weak_from_this();
    const Schema* schema = schema_.get();
    auto doneShared = std::make_shared<std::function<void(sprig::Result<T>)>>(std::move(done));
    post(
        [job = std::move(job), doneShared, weak, schema](Connection& c) {
            std::optional<sprig::Result<T>> result;
            try {
                result.emplace(job(c));
            } catch (const std::exception& e) {
                result.emplace(sprig::fail(e.what()));
            }
            auto tables = schema->tableNames(schema->expand(c.takeChanges()));
            auto shared = std::make_shared<sprig::Result<T>>(std::move(*result));
            deliver([weak, doneShared, shared, tables = std::move(tables)] {
                if (auto db = weak.lock()) db->announce(tables);
                (*doneShared)(std::move(*shared));
            });
        },
        [doneShared](std::exception_ptr error) {
            // The file could not be opened: the job fails with that error.
            std::string message = "Cannot open the database";
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                message = e.what();
            } catch (...) {
            }
            deliver([doneShared, message] { (*doneShared)(sprig::fail(message)); });
        });
}

namespace detail {
// Kept as a named local of the awaiting coroutine: GCC 12 mishandles awaiter
// temporaries inside co_await expressions.
template <typename T>
class JobAwaiter {
public:
    JobAwaiter(Database* db, std::function<T(Connection&)> job)
        : db_(db), job_(std::move(job)), out_(std::make_shared<std::optional<sprig::Result<T>>>()) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        auto out = out_;
        db_->submit<T>(std::move(job_), [out, handle](sprig::Result<T> result) {
            *out = std::move(result);
            handle.resume();
        });
    }
    sprig::Result<T> await_resume() { return std::move(**out_); }

private:
    Database* db_;
    std::function<T(Connection&)> job_;
    std::shared_ptr<std::optional<sprig::Result<T>>> out_;
};
}  // namespace detail

template <typename F, typename R>
QCoro::Task<sprig::Result<R>> Database::run(F job) {
    auto keepAlive = shared_from_this();
    if constexpr (std::is_void_v<R>) {
        detail::JobAwaiter<bool> awaiter(this, [job = std::move(job)](Connection& c) mutable {
            job(c);
            return true;
        });
        sprig::Result<bool> result = co_await awaiter;
        if (!result) co_return sprig::Result<void>(std::unexpect, result.error());
        co_return sprig::Result<void>{};
    } else {
        detail::JobAwaiter<R> awaiter(this, std::function<R(Connection&)>(std::move(job)));
        sprig::Result<R> result = co_await awaiter;
        co_return result;
    }
}

template <typename T>
sprig::Stream<T> Database::watchJob(std::vector<std::string> tables, std::function<T(Connection&)> job,
                                    Repeats repeats) {
    std::weak_ptr<Database> weak = weak_from_this();
    return sprig::Stream<T>([weak, tables = std::move(tables), job = std::move(job), repeats](sprig::Observer<T> o) {
        auto db = weak.lock();
        if (!db) return sprig::Subscription{};
        struct State {
            sprig::Observer<T> observer;
            std::optional<T> last;
            bool running = false;
            bool dirty = false;
            bool ended = false;
        };
        auto state = std::make_shared<State>();
        state->observer = std::move(o);
        auto runOnce = std::make_shared<std::function<void()>>();
        std::weak_ptr<std::function<void()>> runWeak = runOnce;
        *runOnce = [weak, state, job, runWeak, repeats] {
            if (state->ended) return;
            if (state->running) {
                state->dirty = true;
                return;
            }
            auto db = weak.lock();
            if (!db) return;
            state->running = true;
            db->submit<T>(job, [state, runWeak, repeats](sprig::Result<T> result) {
                state->running = false;
                if (state->ended) return;
                if (!result) {
                    state->last.reset();
                    state->observer.onError(result.error());
                } else if (repeats == Repeats::deliver) {
                    state->observer.onNext(*result);
                } else if (!state->last || !(*state->last == *result)) {
                    state->last = *result;
                    state->observer.onNext(*result);
                }
                if (state->dirty) {
                    state->dirty = false;
                    if (auto again = runWeak.lock()) (*again)();
                }
            });
        };
        auto updates = std::make_shared<sprig::Subscription>(
            db->updates().subscribe([tables, runOnce](const std::set<std::string>& changed) {
                for (const auto& t : tables)
                    if (changed.contains(t)) return (*runOnce)();
            }));
        (*runOnce)();
        return sprig::Subscription([state, updates, runOnce] {
            state->ended = true;
            updates->reset();
        });
    });
}

}  // namespace store
