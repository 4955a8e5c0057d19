#pragma once
// Opens the fields' forms as side sheets over the window of `anchor`: the
// list and record-value forms and the type form of the layout's data types.
// A list or record held as units opens when every part is a literal (each
// comes back as a literal unit); one holding bindings does not open, since
// the value forms have no place for them.

#include "atrium/fields/field_context.hpp"
#include "atrium/forms/layout_scope.hpp"

class QWidget;

namespace atrium {

void openFormsIn(FieldContext* context, LayoutScope scope, QWidget* anchor);

}  // namespace atrium
