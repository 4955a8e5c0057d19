#include "atrium/fields/element_edit.hpp"

namespace atrium {

// The road reports refusals itself; nobody waits for the answer.
void launchEdit(QCoro::Task<bool>&& task) {
    [](QCoro::Task<bool> t) -> QCoro::Task<void> { co_await t; }(std::move(task));
}

}  // namespace atrium
