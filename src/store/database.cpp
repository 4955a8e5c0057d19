/*
 * Runs database jobs on a worker thread per Database and sends their results back to the
 * application's thread. A job posted through Database waits in a locked queue, and the Worker runs
 * the queue in order on one connection, which it opens at the first job and closes as its thread
 * ends. A registry of weak pointers keyed by file path lets openers of one file share a Database.
 * Batches are assembled and checked before posting, then replayed as one job inside a single
 * transaction.
 */
#include "store/database.hpp"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QString>

#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>

namespace store {

// Read afresh on each call, and a variable set to an empty string counts as unset.
std::filesystem::path dataDirectory() {
    const QByteArray overridden = qgetenv("FRAMEWRIGHT_DATA_DIR");
    if (!overridden.isEmpty()) return std::filesystem::path(overridden.toStdString());
    return std::filesystem::path(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString());
}

std::unique_ptr<Connection> openForReading(const Schema& schema) {
    const auto file = dataDirectory() / (schema.name + ".sqlite");
    // The error_code overload makes a failed file lookup return false instead of throwing, so it
    // ends in null like a missing file.
    std::error_code missing;
    if (!std::filesystem::is_regular_file(file, missing)) return nullptr;
    try {
        auto connection = std::make_unique<Connection>(file, schema, Connection::ReadOnly{});
        // The read-only constructor leaves the file as it is, so the schema version has to be
        // compared here; a stale file is turned down rather than recreated.
        if (connection->sqlite().execAndGet("PRAGMA user_version;").getInt() != schema.version) return nullptr;
        return connection;
    } catch (const SQLite::Exception&) {
        return nullptr;
    }
}

// The thread that owns a database's connection and runs its jobs in order.
class Worker {
public:
    struct Job {
        std::function<void(Connection&)> work;
        std::function<void(std::exception_ptr)> failed;
    };

    Worker(const Schema& schema, std::filesystem::path file)
        : schema_(schema), file_(std::move(file)), thread_([this] { loop(); }) {}

    // Runs what is queued, then ends the thread.
    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    // Returns at once; both callbacks of the job later run on the worker thread, and anything
    // meant for the UI has to go through deliver().
    void post(Job job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        wake_.notify_one();
    }

private:
    void loop() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                // The loop ends only when the queue is empty, so jobs posted before stopping_ was
                // set still run. The job is moved out under the lock but run without it, so
                // posting never waits for SQL.
                wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                if (jobs_.empty()) break;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            // A failed opening fails this job only; the next job tries again,
            // so a passing problem (a folder not yet writable) does not leave
            // the store broken for the rest of the run.
            std::exception_ptr openError;
            if (!connection_) {
                try {
                    connection_ = std::make_unique<Connection>(file_, schema_);
                } catch (const std::exception& e) {
                    qWarning("store: cannot open %s: %s", file_.string().c_str(), e.what());
                    openError = std::current_exception();
                } catch (...) {
                    openError = std::current_exception();
                }
            }
            if (openError) job.failed(openError);
            else job.work(*connection_);
            // The job's captures may hold the last reference to this database
            // (through its caller's state); let them go on the UI thread, after
            // the result they delivered, never here, where ~Worker would join
            // the very thread it runs on.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [spent = std::make_shared<Job>(std::move(job))] {},
                Qt::QueuedConnection);
        }
        // Closes the connection on the thread that used it, before the join in the destructor
        // returns.
        connection_.reset();
    }

    // A reference, not a copy: the owner must keep the schema alive until the thread has been
    // joined.
    const Schema& schema_;
    std::filesystem::path file_;
    std::unique_ptr<Connection> connection_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::thread thread_;  // last: starts once everything above exists
};

namespace {
// Guards the map below, which Database::open and ~Database both change.
std::mutex registryMutex;
std::map<std::string, std::weak_ptr<Database>>& registry() {
    static std::map<std::string, std::weak_ptr<Database>> openers;
    return openers;
}
}  // namespace

// The lock is held from lookup to registration, so two simultaneous openers cannot each start a
// worker for one file. When a live Database is found, it keeps the schema it was opened with and
// the argument is dropped.
std::shared_ptr<Database> Database::open(Schema schema) {
    std::lock_guard lock(registryMutex);
    auto& openers = registry();
    // Shared by file, not by name: a database still held for another data
    // directory (work that outlives a switch of folder) is not this one.
    auto file = dataDirectory() / (schema.name + ".sqlite");
    // Taken before `file` is moved into the new Database.
    const std::string key = file.string();
    if (auto it = openers.find(key); it != openers.end())
        if (auto existing = it->second.lock()) return existing;
    auto db = std::make_shared<Database>(Key{}, std::move(schema), std::move(file));
    openers[key] = db;
    return db;
}

// The schema lives on the heap at a fixed address because the worker and submitted jobs refer to
// it. The worker comes last, once the schema and path it needs exist.
Database::Database(Key, Schema schema, std::filesystem::path file)
    : schema_(std::make_unique<const Schema>(std::move(schema))),
      file_(std::move(file)),
      worker_(std::make_unique<Worker>(*schema_, file_)) {}

// The worker is joined first, without the registry lock, so remaining jobs do not hold up other
// openers. By then a new Database may be registered under the same path, hence only an expired
// entry is erased.
Database::~Database() {
    worker_.reset();
    std::lock_guard lock(registryMutex);
    auto& openers = registry();
    if (auto it = openers.find(file_.string()); it != openers.end() && it->second.expired()) openers.erase(it);
}

void Database::post(std::function<void(Connection&)> work, std::function<void(std::exception_ptr)> failed) {
    worker_->post(Worker::Job{std::move(work), std::move(failed)});
}

// Queued even when called from the application's own thread, so `fn` never runs inside the caller;
// it needs a running event loop.
void Database::deliver(std::function<void()> fn) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}

// The table is captured by reference and must outlive the job, while the condition is moved in.
QCoro::Task<sprig::Result<int>> Database::remove(const TableBase& table, std::optional<Expr> where) {
    return run([&table, where = std::move(where)](Connection& c) { return c.remove(table, where); });
}

QCoro::Task<sprig::Result<void>> Database::batch(Batch batch) {
    return run([failure = std::move(batch.failure_), steps = std::move(batch.steps_),
                blocks = std::move(batch.blocks_), defer = batch.deferForeignKeys_](Connection& c) {
        if (failure) throw IntegrityError(*failure);  // refused while assembled: no SQL runs
        SQLite::Transaction transaction(c.sqlite());
        try {
            if (defer) c.sqlite().exec("PRAGMA defer_foreign_keys = ON;");  // ends with the transaction
            for (const auto& step : steps) Batch::run(step, blocks, c);
            // Inside the try because a commit can fail too, for instance on a deferred foreign
            // key; the recorded changes are then dropped as for a failed step.
            transaction.commit();
        } catch (...) {
            c.takeChanges();  // rolled back: nothing to announce
            throw;
        }
    });
}

// Slices are positions, so `blocks` must be the list they were made for. The final `true` skips
// the integrity check that check() made when the record was added.
void Batch::run(const Step& step, const std::vector<Block>& blocks, Connection& c) {
    const auto* write = std::get_if<Write>(&step);
    if (!write) return std::get<std::function<void(Connection&)>>(step)(c);
    const auto values = write->values.in(blocks);
    switch (write->kind) {
        case Write::Kind::Upsert: c.upsertValues(*write->table, values, write->rowid, true); break;
        case Write::Kind::UpsertWithUpdate:
            c.upsertWithUpdate(*write->table, values, write->rowid, write->update.in(blocks), true);
            break;
        case Write::Kind::Insert: c.insertValues(*write->table, values, write->rowid, true); break;
    }
}

Batch& Batch::remove(const TableBase& table, std::optional<Expr> where) {
    steps_.push_back([&table, where = std::move(where)](Connection& c) { c.remove(table, where); });
    return *this;
}

Batch& Batch::custom(std::function<void(Connection&)> step) {
    steps_.push_back(std::move(step));
    return *this;
}

// Opens a new block when the last one lacks room for the whole record, so a record never spans
// two. With a capacity of 4096 and records of 10 values, 409 records take 4090 places; the next
// finds 6 left and becomes slice {1, 0, 10}. A record larger than 4096 values gets a block of its
// own size.
Batch::Slice Batch::keep(std::vector<std::optional<SqlValue>>&& values) {
    constexpr std::size_t kBlockValues = 4096;
    if (values.empty()) return {};
    if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < values.size())
        blocks_.emplace_back().reserve(std::max(kBlockValues, values.size()));
    Block& block = blocks_.back();
    const Slice slice{blocks_.size() - 1, block.size(), values.size()};
    std::move(values.begin(), values.end(), std::back_inserter(block));
    return slice;
}

// Keeps the first refusal only. Later records are still added as steps, but Database::batch throws
// on the failure before running any.
void Batch::check(const TableBase& table, std::span<const std::optional<SqlValue>> values,
                  const std::optional<std::int64_t>& rowid, bool forInsert) {
    if (failure_) return;
    const auto issues = table.check(values, forInsert);
    if (!issues.empty()) failure_ = table.integrityMessage(values, rowid, issues);
}

}  // namespace store
