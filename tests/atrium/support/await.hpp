#pragma once

#include <QCoro/QCoroTask>

#include <utility>

namespace atriumtest {

// Runs a coroutine to its end inside a test.
template <typename T>
T await(QCoro::Task<T>&& task) {
    return QCoro::waitFor(std::move(task));
}

}  // namespace atriumtest
