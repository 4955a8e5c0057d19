#pragma once
// Where a field's reports about one element go: onto the edit road through
// the form view model, live (local store and broadcast) while done is false,
// committed (store, server, broadcast, undo on refusal) when it is true. The
// change is put into the element's properties as the store holds them when it
// runs, so a late report lands on the element it was meant for and keeps the
// rest.

#include "atrium/editor/presentation_form_view_model.hpp"
#include "atrium/fields/field_frame.hpp"

#include <QCoro/QCoroTask>

#include <memory>
#include <string>

namespace atrium {

void launchEdit(QCoro::Task<bool>&& task);

template <typename T>
OnChanged<T> elementEdit(std::shared_ptr<PresentationFormViewModel> form, std::string elementId,
                         std::function<void(keystone::ElementProperties&, const T&)> put) {
    return [form = std::move(form), elementId = std::move(elementId), put = std::move(put)](const T& value, bool done) {
        launchEdit(form->saveElementProperties(
            elementId, [put, value](keystone::ElementProperties& p) { put(p, value); }, done));
    };
}

}  // namespace atrium
