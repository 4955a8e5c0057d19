#pragma once
// Opens the fields' forms as side sheets over the window of `anchor`: the
// type form, the plain list and record-value forms, and their unit forms
// (UnitListValueForm, UnitTypeValueForm), whose items and fields keep their
// bindings. The unit forms' fields read the context, so their sheet goes
// with it.

#include "atrium/fields/field_context.hpp"
#include "atrium/forms/layout_scope.hpp"

class QWidget;

namespace atrium {

void openFormsIn(FieldContext* context, LayoutScope scope, QWidget* anchor);

}  // namespace atrium
