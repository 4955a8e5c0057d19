#pragma once
// What a tile of the insert panel carries while it is dragged: the element
// kind to create where it is dropped.

#include "keystone/elements/element_type.hpp"

#include <QMetaType>

namespace atrium {

struct InsertKind {
    keystone::ElementType type = keystone::ElementType::container;
};

}  // namespace atrium

Q_DECLARE_METATYPE(atrium::InsertKind)
