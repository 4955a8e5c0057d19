/*
 * Opens the store with the application's schema and hands writes to the shared database as
 * batches.
 */
#include "atrium/store/atrium_database.hpp"

namespace atrium {

AtriumDatabase AtriumDatabase::open() { return AtriumDatabase(store::Database::open(atriumSchema())); }

// Goes straight to the database, without the deferred key check of batch().
QCoro::Task<sprig::Result<void>> AtriumDatabase::deleteData() const {
    store::Batch batch;
    batch.remove(users());
    batch.remove(projects());
    return db_->batch(std::move(batch));
}

QCoro::Task<sprig::Result<void>> AtriumDatabase::batch(store::Batch batch) const {
    batch.deferForeignKeys();
    return db_->batch(std::move(batch));
}

}  // namespace atrium
