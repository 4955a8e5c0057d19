#pragma once
// Typed SQLite layer: one worker thread per database, table descriptions,
// prepared statements, change notifications and watches.

#include "store/connection.hpp"
#include "store/database.hpp"
#include "store/table.hpp"
#include "store/value.hpp"
